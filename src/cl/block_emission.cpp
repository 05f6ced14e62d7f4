#include "cl/block_emission.h"

#include "cl/arc_move.h"
#include "cl/block_messages.h"
#include "cl/block_texts.h"
#include "cl/cl_statements.h"
#include "cl/feed_codes.h"
#include "state/converter_state.h"

namespace {

void moveStartToEnd(ConverterState& state) {
  state.prevX = state.curX;
  state.prevY = state.curY;
  state.prevZ = state.curZ;
}

void warnCircleOutsideXy(ConverterState& state, std::string_view warning) {
  state.outsideXyPlane = true;
  beginBlockMessage(state);
  sayWithName(*state.console, warning, state.outputPath);
  writeRefusedBlock(state, RefusedBlock::outsideXy);
}

}  // namespace

void writeLinearMove(ConverterState& state) {
  writeGoto(state, state.curX, state.curY, state.curZ);
}

void emitBlock(ConverterState& state) {
  if (state.block.invalidNumber) {
    state.block.notes |= noteInvalidNumber;
    reportRefusedBlock(state, blockTexts::invalidNumber);
    writeRefusedBlock(state, RefusedBlock::invalidNumber);
    return;
  }
  if (state.block.feedPresent) {
    writeFeedrate(state, static_cast<double>(state.block.feedWord));
    state.block.feedPresent = false;
  }
  if (state.block.dwell == 4) {
    writeDwell(state, static_cast<double>(state.block.xWord));  // X is its time
    return;                                                     // no motion: the start point stays
  }
  if (state.block.xAbsent && state.block.yAbsent && state.block.zAbsent) {
    return;
  }
  if (state.motionMode == 1) {
    writeLinearMove(state);
    moveStartToEnd(state);
    return;
  }
  switch (state.plane) {
    case 17: writeArcMove(state); break;
    case 18:
      state.block.notes |= notePlaneXz;
      warnCircleOutsideXy(state, blockTexts::planeXzWarning);
      break;
    case 19:
      state.block.notes |= notePlaneYz;
      warnCircleOutsideXy(state, blockTexts::planeYzWarning);
      break;
    default: break;
  }
  state.iOffset = 0.0;
  state.jOffset = 0.0;
  moveStartToEnd(state);
}
