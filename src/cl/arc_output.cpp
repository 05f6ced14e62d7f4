#include "cl/arc_output.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "cl/block_messages.h"
#include "cl/cl_statements.h"
#include "state/converter_state.h"

namespace {

// Distances from a circle come out of sums of products of hundredths, which
// binary arithmetic cannot hold exactly: a miss of exactly `arcEndSlack` must
// still count as on the circle.
constexpr double slackMargin = 1e-9;
// Ends closer than this coincide once written with the two decimals of the
// legacy layout: a move about a centre between them would be a full circle.
constexpr double sameEnds = 0.005;
// A half circle's sweep comes out a few units in the last place above or
// below pi: only an arc clearly longer is split.
constexpr double halfTurnMargin = 1e-9;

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

/// Whether the turn from direction (sx, sy) to (ex, ey) in the given sense
/// is clearly less than a half turn, told by the sign of their cross product
/// alone: the angles are needed only for the arcs this leaves in doubt.
bool clearlyUnderHalfTurn(double sx, double sy, double ex, double ey, bool clockwise) {
  constexpr double leastSine = 1e-6;  // far above the angles' rounding
  double cross = sx * ey - sy * ex;
  if (clockwise) {
    cross = -cross;
  }
  double lengths = (sx * sx + sy * sy) * (ex * ex + ey * ey);
  return cross > 0.0 && cross * cross > leastSine * leastSine * lengths && lengths < 1e300;
}

}  // namespace

void writeArcAsCircle(ConverterState& state, const ArcCircle& circle, bool endOnCircle) {
  const WrittenPoint& from = state.written;
  if (circle.radius <= state.arcTolerance) {
    if (endOnCircle) {
      warnAboutBlock(state, noteArcTinyRadius, {circle.radius, state.arcTolerance});
    }
    state.move.kind = MoveKind::linear;  // what every reader of the output does
    writeStraightArc(state, StraightArc::tinyRadius);
    writeGoto(state, state.curX, state.curY, state.curZ);
    return;
  }
  double sx = from.x - circle.cx;
  double sy = from.y - circle.cy;
  constexpr double startSlack = arcEndSlack + slackMargin;
  std::optional<bool> startOnCircle = endOnCircle ? withinOfRadius(sx, sy, circle.radius, startSlack) : false;
  if (!startOnCircle.has_value()) {
    startOnCircle = std::fabs(std::hypot(sx, sy) - circle.radius) <= startSlack;
  }
  if (!*startOnCircle) {
    if (endOnCircle) {
      warnAboutBlock(state, noteArcStartOffCircle, {std::hypot(sx, sy), circle.radius});
    }
    state.move.kind = MoveKind::linear;
    writeStraightArc(state, StraightArc::offCircle);
    writeGoto(state, state.curX, state.curY, state.curZ);
    return;
  }
  double ex = state.curX - from.x;
  double ey = state.curY - from.y;
  LengthOrder ends = compareLength(ex, ey, sameEnds);
  if (ends == LengthOrder::shorter || (ends == LengthOrder::unknown && std::hypot(ex, ey) < sameEnds)) {
    warnAboutBlock(state, noteArcEndsMeet);
    state.move.kind = MoveKind::linear;
    writeStraightArc(state, StraightArc::endsMeet);
    writeGoto(state, state.curX, state.curY, state.curZ);
    return;
  }
  CircleMove move{circle.cx,   circle.cy,  circle.radius, circle.clockwise,
                  state.prevZ, state.curX, state.curY,    state.curZ};
  if (!clearlyUnderHalfTurn(from.x - circle.cx, from.y - circle.cy, state.curX - circle.cx,
                            state.curY - circle.cy, circle.clockwise)) {
    double start = std::atan2(from.y - circle.cy, from.x - circle.cx);
    double sweep =
        arcSweep(start, std::atan2(state.curY - circle.cy, state.curX - circle.cx), circle.clockwise);
    if (sweep > std::numbers::pi + halfTurnMargin) {
      double middle = start + (circle.clockwise ? -sweep : sweep) / 2.0;
      double middleZ = (state.prevZ + state.curZ) / 2.0;
      CircleMove first = move;
      first.x = circle.cx + circle.radius * std::cos(middle);
      first.y = circle.cy + circle.radius * std::sin(middle);
      first.z = middleZ;
      writeCircleMove(state, first);
      move.startZ = middleZ;
    }
  }
  writeCircleMove(state, move);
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
