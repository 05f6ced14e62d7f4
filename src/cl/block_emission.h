// Which statements a block produces, in the run's output form, and the
// linear move.
#pragma once

struct ConverterState;

/// Writes the statements of the block that `interpretBlock` left in `state`:
/// its feed first, then nothing for a dwell or a block without axis words, a
/// GOTO for a linear move, an arc for a circle in the XY plane, a console
/// warning for a circle in the XZ or YZ plane. The end point then becomes the
/// start point of the next block, except after a block that wrote no motion.
/// A block refused for an invalid number is reported and writes no motion
/// (`writeRefusedBlock`: nothing in a CL file, a comment in G-code).
/// Records in `state.move` the move the written statements mean.
void emitBlock(ConverterState& state);

/// A linear move to the current position (`writeGoto`: GOTO/ in a CL file,
/// G1 or G0 in G-code).
void writeLinearMove(ConverterState& state);
