// Circular moves in the forms that standard CL readers understand: a CIRCLE/
// statement, or GOTO points along the circle.
#pragma once

#include "cl/arc_centre.h"

struct ConverterState;

// Both forms take their circle from `chooseArcCentre`.

/// "      CIRCLE/" with the centre, the Z at the arc's start and the radius,
/// then a six-blank GOTO to the block's end point.
void writeArcAsCircle(ConverterState& state, const ArcCircle& circle);

/// Six-blank GOTO points along the circle from the start point's angle to the
/// end point's angle about the centre, in the block's sense of rotation, so
/// that no chord departs from the circle by more than `state.arcTolerance`
/// (at most `maxArcPoints` points); Z goes linearly from the start Z to the
/// end Z; the last point is exactly the block's end point. An arc without
/// angles (zero radius, end point on the centre) writes the end point alone.
void writeArcAsLines(ConverterState& state, const ArcCircle& circle);

/// Bound on the points of one arc, so that a giant radius cannot make the
/// CL file endless.
inline constexpr long maxArcPoints = 100000;
