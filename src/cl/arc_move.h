// Circular moves in the XY plane: the ARCSLP statement and its end point.
#pragma once

struct ConverterState;

/// The half turn of the ARCSLP angles, exactly as the controls these programs
/// were written for used it (never a more precise pi): degrees in the CL file
/// are (180 × radians) ÷ legacyHalfTurn, and a reader of the file must
/// convert back with the same value.
inline constexpr double legacyHalfTurn = 3.14159265;

/// Writes the circular block in `state` as "ARCSLP/START,a,ENDARC,b,RADIUS,r"
/// with ",CLW" or ",CCLW", then a TAB-indented GOTO to the end point. The arc
/// is read as lying within one quadrant of its circle: I and J are unsigned
/// distances from the start point to the centre, and the quadrant follows from
/// the sense of rotation and the signs of the X and Y increments. Angles are
/// degrees counter-clockwise from +X, computed with `legacyHalfTurn`. With `state.arcOutput` other than
/// `ArcOutput::arcslp` the arc is written as CIRCLE/ or as GOTO points instead (see arc_output.h), about the
/// centre `chooseArcCentre` takes. An arc whose end point misses the legacy circle by more than
/// `arcEndSlack` (it leaves its quadrant) is converted all the same and warned about (`warnAboutBlock`). A
/// block without X or Y travel is refused as a full circle: two console messages, no motion written
/// (`writeRefusedBlock`). Changes no field of `state` but its warnings and `state.move` (for an arc: the
/// circle, angles and sweeps as written, and whether they depart from the block's own move); only its
/// streams are written.
void writeArcMove(ConverterState& state);
