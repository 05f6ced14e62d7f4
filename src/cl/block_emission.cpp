#include "cl/block_emission.h"

#include "cl/arc_move.h"
#include "cl/block_messages.h"
#include "cl/cl_statements.h"
#include "cl/feed_codes.h"
#include "state/converter_state.h"

namespace {

void moveStartToEnd(ConverterState& state) {
  state.prevX = state.curX;
  state.prevY = state.curY;
  state.prevZ = state.curZ;
}

/// Records the block's move from the start point to `end` (the start
/// itself for a block after which the tool has not moved).
void recordMove(ConverterState& state, MoveKind kind, bool moved) {
  BlockMove& move = state.move;
  if (!move.wanted) {
    return;
  }
  move.kind = kind;
  move.startX = state.prevX;
  move.startY = state.prevY;
  move.startZ = state.prevZ;
  move.endX = moved ? state.curX : state.prevX;
  move.endY = moved ? state.curY : state.prevY;
  move.endZ = moved ? state.curZ : state.prevZ;
  move.line = state.blockLine;
}

void warnCircleOutsideXy(ConverterState& state, BlockNote plane) {
  reportBlockError(state, plane);
  writeRefusedBlock(state, RefusedBlock::outsideXy);
}

/// The block's statements, and its move as far as they make it.
void emitStatements(ConverterState& state) {
  if (state.block.invalidNumber) {
    reportBlockError(state, noteInvalidNumber);
    writeRefusedBlock(state, RefusedBlock::invalidNumber);
    recordMove(state, MoveKind::refused, false);
    return;
  }
  if (state.block.feedPresent) {
    writeFeedrate(state, static_cast<double>(state.block.feedWord));
    state.block.feedPresent = false;
  }
  if (state.block.dwell == 4) {
    writeDwell(state, static_cast<double>(state.block.xWord));  // X is its time
    recordMove(state, MoveKind::dwell, false);
    state.move.dwellTime = static_cast<double>(state.block.xWord);
    return;  // no motion: the start point stays
  }
  if (state.block.xAbsent && state.block.yAbsent && state.block.zAbsent) {
    recordMove(state, MoveKind::none, false);
    return;
  }
  if (state.motionMode == 1) {
    recordMove(state, MoveKind::linear, true);
    writeLinearMove(state);
    moveStartToEnd(state);
    return;
  }
  // The circle's writer records its move (an arc, or what the form makes of it).
  recordMove(state,
             state.plane == 17                        ? MoveKind::arc
             : state.plane == 18 || state.plane == 19 ? MoveKind::refused
                                                      : MoveKind::none,
             true);
  switch (state.plane) {
    case 17: writeArcMove(state); break;
    case 18: warnCircleOutsideXy(state, notePlaneXz); break;
    case 19: warnCircleOutsideXy(state, notePlaneYz); break;
    default: break;
  }
  state.iOffset = 0.0;
  state.jOffset = 0.0;
  moveStartToEnd(state);
}

}  // namespace

void writeLinearMove(ConverterState& state) {
  writeGoto(state, state.curX, state.curY, state.curZ);
}

void emitBlock(ConverterState& state) {
  state.move.feedChanged = false;
  emitStatements(state);
  if (state.move.wanted) {
    state.move.notes = state.block.notes;
  }
}
