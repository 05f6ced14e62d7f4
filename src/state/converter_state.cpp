/*
 * Clears the block's words in one assignment, and seeds the current, previous and written
 * positions from one single-precision point.
 */
#include "state/converter_state.h"

void resetBlockFields(ConverterState& state) {
  state.block = {};
}

void setStartPoint(ConverterState& state, float x, float y, float z) {
  state.curX = state.prevX = static_cast<double>(x);
  state.curY = state.prevY = static_cast<double>(y);
  state.curZ = state.prevZ = static_cast<double>(z);
  state.written = {state.curX, state.curY, state.curZ};
}
