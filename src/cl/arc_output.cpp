#include "cl/arc_output.h"

#include <cmath>
#include <numbers>

#include "cl/cl_statements.h"
#include "state/converter_state.h"

namespace {

/// How many chords of equal angle keep within `tolerance` of the circle.
long chordCount(double sweep, double radius, double tolerance) {
  if (tolerance >= radius) {
    return sweep <= std::numbers::pi ? 1 : 2;  // the sagitta of a chord is at most the radius
  }
  double maxChordAngle = 2.0 * std::acos(1.0 - tolerance / radius);
  double count = std::ceil(sweep / maxChordAngle);
  if (!(count < static_cast<double>(maxArcPoints))) {
    return maxArcPoints;
  }
  return count < 1.0 ? 1 : static_cast<long>(count);
}

}  // namespace

void writeArcAsCircle(ConverterState& state, const ArcCircle& circle) {
  writeCircleMove(state, circle.cx, circle.cy, circle.clockwise, circle.radius);
}

void writeArcAsLines(ConverterState& state, const ArcCircle& circle) {
  double startX = state.prevX - circle.cx, startY = state.prevY - circle.cy;
  double endX = state.curX - circle.cx, endY = state.curY - circle.cy;
  bool definedAngles = circle.radius > 0.0 && (endX != 0.0 || endY != 0.0);
  if (definedAngles) {
    double start = std::atan2(startY, startX);
    double sweep = arcSweep(start, std::atan2(endY, endX), circle.clockwise);
    long chords = chordCount(sweep, circle.radius, state.arcTolerance);
    state.move.arc.chords = chords;
    double step = (circle.clockwise ? -sweep : sweep) / static_cast<double>(chords);
    double rise = state.curZ - state.prevZ;
    for (long i = 1; i < chords; ++i) {
      double angle = start + step * static_cast<double>(i);
      double fraction = static_cast<double>(i) / static_cast<double>(chords);
      writeGoto(state, circle.cx + circle.radius * std::cos(angle),
                circle.cy + circle.radius * std::sin(angle), state.prevZ + rise * fraction);
    }
  } else {
    state.move.kind = MoveKind::linear;  // the end point alone
  }
  writeGoto(state, state.curX, state.curY, state.curZ);
}
