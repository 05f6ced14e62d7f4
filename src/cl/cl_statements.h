// The statements of the output, in the form the run asks for
// (`state.profile`): the statements of the tool path are the same in every
// form, their text is not. Each writer hands its statement to the form's own
// writer (statement_form.h); the layouts below are those of the legacy form,
// the apt form and G-code.
#pragma once

#include <string_view>

#include "cl/statement_form.h"

struct ConverterState;

/// The first lines: "2 3 ##" (legacy); "PARTNO/NAME" and "UNITS/MM" (apt),
/// NAME being `partProgram` without folders and extension; G-code: a comment
/// naming `partProgram` and "G21 G90 G17 G94".
void writeHeader(ConverterState& state, std::string_view partProgram);

/// The start point: "      FROM/x,y,z" (legacy), "FROM/x,y,z" (apt); G-code:
/// a comment with the point and a G0 move to it.
void writeFrom(ConverterState& state, double x, double y, double z);

/// A feed in mm/min: "      FEDRAT/f" with one decimal (legacy),
/// "FEDRAT/f,MMPM" (apt); G-code: an F word when the feed changes.
/// False when the form leaves the feed out (apt and G-code: an invalid code,
/// and in apt a zero feed too) and the feed in force stays.
bool writeFedrat(ConverterState& state, double feed);

/// A linear move to an absolute position: "      GOTO/x,y,z" (legacy),
/// "GOTO/x,y,z" (apt), "G1 Xx Yy Zz" (G-code).
void writeGoto(ConverterState& state, double x, double y, double z);

/// A move along a circle to `move`'s end point: "      CIRCLE/xc,yc,zc,0.00,0.00,k,r"
/// with zc the Z where it starts, k 1.00 counter-clockwise and -1.00
/// clockwise, then a GOTO to the end point (legacy); the same without blanks
/// and with four decimals (apt); G2 or G3 with I and J (G-code, see
/// gcode_statements.h).
void writeCircleMove(ConverterState& state, const CircleMove& move);

/// The note before the straight move that an arc is written as: nothing in
/// the legacy form, "PPRINT/" naming the line and `why` (apt), a comment
/// naming the line, `why` and the block (G-code).
void writeStraightArc(ConverterState& state, StraightArc why);

/// A dwell of `time` as the block gives it: nothing in a CL file, G4 in G-code.
void writeDwell(ConverterState& state, double time);

/// A block converted to nothing: nothing in a CL file, a comment naming the
/// block and its line in G-code.
void writeRefusedBlock(ConverterState& state, RefusedBlock why);

/// "      FINI" with no line end (legacy), "FINI" and the line end (apt), M2
/// (G-code).
void writeFini(ConverterState& state);
