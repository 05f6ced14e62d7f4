// Circular moves as every output form can write them: a move about the
// centre (CIRCLE/ in a CL file, G2/G3 in G-code), or linear moves along the
// circle. The form's own writers (cl_statements.h) give them their layout.
#pragma once

#include "cl/arc_centre.h"

struct ConverterState;

// Both take their circle from `chooseArcCentre`.

/// The move about the centre to the block's end point (`writeCircleMove`):
/// CIRCLE/ with the centre, the Z at the arc's start and the radius, then a
/// GOTO to the end point; G2 or G3 in G-code. An arc of more than a half turn
/// is written as two moves about the same centre, split at its middle (Z
/// halfway), since some readers draw it the other way round.
///
/// One rule, the same in every form, for an arc that cannot be written so: a
/// radius not above `state.arcTolerance`, an end point off the circle
/// (`endOnCircle` false; the block was warned about), the point the output is
/// at (`state.written`) farther than `arcEndSlack` from the circle, or ends
/// that coincide once written. Such an arc is a note (`writeStraightArc`)
/// and a straight move (`writeGoto`) to its end point, and a warning unless it
/// was warned about already.
void writeArcAsCircle(ConverterState& state, const ArcCircle& circle, bool endOnCircle);

/// Linear moves (`writeGoto`) along the circle from the start point's angle
/// to the end point's angle about the centre, in the block's sense of rotation, so
/// that no chord departs from the circle by more than `state.arcTolerance`
/// (at most `maxArcPoints` points); Z goes linearly from the start Z to the
/// end Z; the last point is exactly the block's end point. An arc without
/// angles (zero radius, end point on the centre) writes the end point alone.
void writeArcAsLines(ConverterState& state, const ArcCircle& circle);

/// Bound on the points of one arc, so that a giant radius cannot make the
/// CL file endless.
inline constexpr long maxArcPoints = 100000;
