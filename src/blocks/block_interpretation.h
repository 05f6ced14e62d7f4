// Turning one block of the part program into changes of the converter state.
#pragma once

#include <string_view>

struct ConverterState;

/// Reads the block's words into `state`, with the per-block fields at their
/// reset values. In this order: X, Y and Z as increments (input units times
/// `unitScale`) that move the current position, I and J as centre offsets, F
/// raw as a feed code, then every G word from left to right (G1/G2/G3 motion,
/// G17/G18/G19 plane, G4 dwell, whose X increment is taken back out of
/// `curX`; other numbers do nothing). A block with a number too large for
/// single precision changes nothing but `invalidNumber`. Writes nothing.
void interpretBlock(ConverterState& state, std::string_view block);
