// The statement layouts of G-code (RS274, ISO 6983) for a milling control:
// the same tool path as the CL file, in millimetres, absolute, in the XY
// plane, feeds per minute. The writers of cl_statements.h call these when
// `state.profile` is `OutputProfile::gcode`; each line ends as
// `state.lineEnd` says, and `state.gcode` keeps what the control has been
// told so far.
#pragma once

#include <string_view>

#include "cl/cl_statements.h"

struct ConverterState;

/// Largest distance (mm) of an arc's start or end point from its circle for
/// which it is written as G2/G3; a control refuses an arc whose radii differ
/// by a few hundredths of a millimetre.
inline constexpr double gcodeArcFit = 0.02;

/// "(NAME converted by up2cl)" and "G21 G90 G17 G94".
void writeGcodeHeader(ConverterState& state, std::string_view partProgram);

/// "(start point Xx Yy Zz)" and "G0 Xx Yy Zz".
void writeGcodeStart(ConverterState& state, double x, double y, double z);

/// "Ff" when a positive feed differs from the last F written. A zero feed
/// leaves no feed in force (the moves after it are rapid, G0, until the next
/// positive feed); a negative one is left out with a comment.
void writeGcodeFeed(ConverterState& state, double feed);

/// "G1 Xx Yy Zz", or "G0 Xx Yy Zz (no feed in force)" while no feed is in
/// force; the first such move of a run is also told on the console.
void writeGcodeLine(ConverterState& state, double x, double y, double z);

/// "G2" (clockwise) or "G3" to the block's end point with its Z (a helix
/// when Z changes) and I, J from the point last written to the centre. An arc
/// whose start or end lies farther than `gcodeArcFit` from its circle, whose
/// radius is not above it, or whose ends coincide, is written as a G1 to its
/// end point with a comment naming the line; with no feed in force as a G0.
void writeGcodeArc(ConverterState& state, double xc, double yc, bool clockwise, double radius);

/// "G4 Pt (…)" with the time as the block gives it, or a comment for a
/// negative time.
void writeGcodeDwell(ConverterState& state, double time);

/// "(line N: … left out: BLOCK)".
void writeGcodeRefusal(ConverterState& state, RefusedBlock why);

/// "M2": the end of the program.
void writeGcodeEnd(ConverterState& state);
