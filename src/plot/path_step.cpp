#include "plot/path_step.h"

#include <cmath>

#include "cl/arc_centre.h"
#include "cl/arc_move.h"

namespace {

// The CL writer's angles only come back right with its half turn, `legacyHalfTurn`.
constexpr double fullTurnDegrees = 360.0;

// Two decimals: each written coordinate and the radius may be 0.005 mm off,
// each angle 0.005°, which moves a circle point by radius × 0.0000873.
constexpr double roundingSlack = 0.025;
constexpr double angleSlackPerMm = 0.0002;

// Directions closer than this (degrees) are one direction: atan2 of
// proportional vectors may differ in the last bit.
constexpr double sameDirection = 1e-9;

/// `angle` brought into [0, 360).
double normalised(double angle) {
  double a = std::fmod(angle, fullTurnDegrees);
  return a < 0.0 ? a + fullTurnDegrees : a;
}

/// The sweep from `startAngle` to `endAngle` in the given sense, less than a
/// full turn in magnitude; equal angles give 0.
double sweepTo(double startAngle, double endAngle, bool clockwise) {
  double ccw = normalised(endAngle - startAngle);
  if (ccw < sameDirection || ccw > fullTurnDegrees - sameDirection) {
    return 0.0;
  }
  return clockwise ? ccw - fullTurnDegrees : ccw;
}

double fullTurn(bool clockwise) {
  return clockwise ? -fullTurnDegrees : fullTurnDegrees;
}

double directionFrom(double centreX, double centreY, const Point3& p) {
  return clDegrees(std::atan2(p.y - centreY, p.x - centreX));
}

double planDistance(const Point3& a, const Point3& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

double clRadians(double degrees) {
  return degrees * legacyHalfTurn / 180.0;
}

double clDegrees(double radians) {
  return 180.0 * radians / legacyHalfTurn;
}

Point3 circlePoint(const ArcShape& arc, double angle, double z) {
  double a = clRadians(angle);
  return {arc.centreX + arc.radius * std::cos(a), arc.centreY + arc.radius * std::sin(a), z};
}

Point3 arcBegin(const ArcShape& arc, double z) {
  return circlePoint(arc, arc.startAngle, z);
}

Point3 arcEnd(const ArcShape& arc, double z) {
  return circlePoint(arc, arc.startAngle + arc.sweep, z);
}

bool apartOnCircle(const Point3& a, const Point3& b, double radius) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  double slack = roundingSlack + angleSlackPerMm * std::fabs(radius);
  switch (compareLength(dx, dy, slack)) {  // the usual arc: told without a square root
    case LengthOrder::longer: return true;
    case LengthOrder::shorter: return false;
    case LengthOrder::unknown: break;
  }
  return std::hypot(dx, dy) > slack;
}

ArcShape arcOfArcslp(const Point3& from, double startAngle, double endAngle, double radius, bool clockwise,
                     const Point3& to) {
  ArcShape arc;
  double a = clRadians(startAngle);
  arc.centreX = from.x - radius * std::cos(a);
  arc.centreY = from.y - radius * std::sin(a);
  arc.radius = radius;
  arc.startAngle = startAngle;
  if (radius == 0.0) {
    return arc;  // no circle: only the straight piece to `to` remains
  }
  if (normalised(startAngle) != normalised(endAngle)) {
    arc.sweep = sweepTo(startAngle, endAngle, clockwise);
  } else if (apartOnCircle(from, to, radius)) {
    arc.sweep = sweepTo(startAngle, directionFrom(arc.centreX, arc.centreY, to), clockwise);
    arc.sweepGuessed = true;
  } else {
    arc.sweep = fullTurn(clockwise);
  }
  return arc;
}

ArcShape arcOfCircle(const Point3& from, double centreX, double centreY, double radius, bool clockwise,
                     const Point3& to) {
  ArcShape arc{centreX, centreY, radius, directionFrom(centreX, centreY, from), 0.0};
  if (radius == 0.0) {
    return arc;
  }
  // The end point of a full turn is written with the very digits of its start.
  bool closed = from.x == to.x && from.y == to.y;
  arc.sweep =
      closed ? fullTurn(clockwise) : sweepTo(arc.startAngle, directionFrom(centreX, centreY, to), clockwise);
  return arc;
}

StepEnds stepEnds(const PathStep& step) {
  StepEnds ends;
  if (step.kind == StepKind::arc) {
    ends.begin = arcBegin(step.arc, step.from.z);
    ends.end = arcEnd(step.arc, step.to.z);
    ends.beginOff = apartOnCircle(step.from, ends.begin, step.arc.radius);
    ends.endOff = apartOnCircle(ends.end, step.to, step.arc.radius);
  }
  return ends;
}

double arcStepLength(const PathStep& step) {
  return arcStepLength(step, stepEnds(step));
}

double arcStepLength(const PathStep& step, const StepEnds& ends) {
  const ArcShape& arc = step.arc;
  double along = std::fabs(clRadians(arc.sweep)) * arc.radius;
  double rise = step.to.z - step.from.z;
  // A flat arc, the usual one, is as long as its way along the circle:
  // hypot(x, ±0) is |x| exactly.
  double length = rise == 0.0 && !std::isnan(along) ? std::fabs(along) : std::hypot(along, rise);
  if (ends.beginOff) length += planDistance(step.from, ends.begin);
  if (ends.endOff) length += planDistance(ends.end, step.to);
  return length;
}

namespace {

/// A number of a move as the form writes it, within what the picture draws.
double asWritten(double value, double scale, bool& clamped) {
  if (!(std::fabs(value) <= maxClNumber)) {
    clamped = true;
    return std::isnan(value) ? 0.0 : std::copysign(maxClNumber, value);
  }
  return roundHalfAway(value * scale) / scale;
}

}  // namespace

void appendMoveSteps(const BlockMove& move, double scale, std::vector<PathStep>& steps) {
  // Each step is made where it stays, from a blank one: one made aside and
  // copied in is read back in wider pieces than it was just written in,
  // which waits for the writes to land, and a step made empty in place is
  // cleared by a slow string instruction (for every block of a picture).
  static const PathStep blank;
  if (move.feedChanged) {
    PathStep& feed = steps.emplace_back(blank);
    feed.kind = StepKind::feed;
    feed.line = move.line;
    feed.feed = move.feed;
  }
  if (move.kind != MoveKind::linear && move.kind != MoveKind::arc) {
    return;
  }
  PathStep& step = steps.emplace_back(blank);
  step.kind = move.kind == MoveKind::arc ? StepKind::arc : StepKind::line;
  step.line = move.line;
  bool before = false;  // counted with the move that went there
  step.from = {asWritten(move.startX, scale, before), asWritten(move.startY, scale, before),
               asWritten(move.startZ, scale, before)};
  step.to = {asWritten(move.endX, scale, step.clamped), asWritten(move.endY, scale, step.clamped),
             asWritten(move.endZ, scale, step.clamped)};
  if (move.kind == MoveKind::arc) {
    step.arc.centreX = asWritten(move.arc.centreX, scale, step.clamped);
    step.arc.centreY = asWritten(move.arc.centreY, scale, step.clamped);
    step.arc.radius = asWritten(move.arc.radius, scale, step.clamped);
    step.arc.startAngle = move.arc.startAngle;
    step.arc.sweep = move.arc.sweep;
  }
}

PathStep startStep(double x, double y, double z, double scale) {
  PathStep step;
  step.kind = StepKind::start;
  step.to = {asWritten(x, scale, step.clamped), asWritten(y, scale, step.clamped),
             asWritten(z, scale, step.clamped)};
  return step;
}
