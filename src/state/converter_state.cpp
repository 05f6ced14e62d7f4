#include "state/converter_state.h"

void resetBlockFields(ConverterState& state) {
  state.xAbsent = state.yAbsent = state.zAbsent = false;
  state.xWord = state.yWord = state.zWord = 0.0f;
  state.iWord = state.jWord = 0.0f;
  state.feedPresent = false;
  state.feedWord = 0.0f;
  state.dwell = 0;
  state.invalidNumber = false;
}

void setStartPoint(ConverterState& state, float x, float y, float z) {
  state.startX = x;
  state.startY = y;
  state.startZ = z;
  state.curX = state.prevX = static_cast<double>(x);
  state.curY = state.prevY = static_cast<double>(y);
  state.curZ = state.prevZ = static_cast<double>(z);
}
