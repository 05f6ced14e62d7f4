// The tool path of a CL file as the backplot sees it: one step at a time,
// with the geometry of circular steps.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "state/block_move.h"

struct Point3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

/// A piece of a circle in the XY plane. Angles are degrees counter-clockwise
/// from +X, converted with the CL writer's half turn `legacyHalfTurn`.
struct ArcShape {
  double centreX = 0.0;
  double centreY = 0.0;
  double radius = 0.0;
  double startAngle = 0.0;    ///< where the piece begins on the circle
  double sweep = 0.0;         ///< signed: positive counter-clockwise; at most a full turn
  bool sweepGuessed = false;  ///< the file's angles say nothing of it: taken from the end point
};

enum class StepKind {
  start,    ///< FROM/ (or a first GOTO/ with no FROM/ before it): `to` is the position
  line,     ///< a linear move `from` → `to`
  arc,      ///< a circular move `from` → `to` along `arc`
  feed,     ///< FEDRAT/: `feed`
  problem,  ///< a line that cannot be drawn: `problem` says why
};

/// One step of the path. `line` is the CL line of the statement (for an arc,
/// the line of its end point).
struct PathStep {
  StepKind kind = StepKind::problem;
  long long line = 0;
  Point3 from;
  Point3 to;
  ArcShape arc;
  double feed = 0.0;
  std::string_view problem;
  bool clamped = false;  ///< a number of the statement lay beyond ±maxClNumber and was taken at that limit
};

/// Degrees → radians with the CL writer's half turn (its degrees are
/// 180·rad/`legacyHalfTurn`).
double clRadians(double degrees);

/// Radians → degrees, the CL writer's way.
double clDegrees(double radians);

/// The point of the arc's circle at `angle` degrees.
Point3 circlePoint(const ArcShape& arc, double angle, double z);

/// The circle point where the arc begins / ends.
Point3 arcBegin(const ArcShape& arc, double z);
Point3 arcEnd(const ArcShape& arc, double z);

/// True when `a` and `b` differ in the plan by more than the CL file's two
/// decimals explain for a circle of `radius` (rounded coordinates, radius and
/// angles): the file's end point is then not where its circle ends.
bool apartOnCircle(const Point3& a, const Point3& b, double radius);

/// The circular move `from` → `to` of "ARCSLP/START,a,ENDARC,b,RADIUS,r": the
/// centre lies at from − r·(cos a, sin a) and the piece runs from a to b in
/// the written sense. Equal angles say nothing about the sweep: the legacy
/// rules write them for half circles. The piece then ends in the direction
/// of `to` from the centre (`sweepGuessed`), and is a full turn when `to` is
/// the start point (within the file's rounding). Radius 0 gives no piece at
/// all.
ArcShape arcOfArcslp(const Point3& from, double startAngle, double endAngle, double radius, bool clockwise,
                     const Point3& to);

/// The circular move `from` → `to` of "CIRCLE/xc,yc,zc,0,0,±1,r": from the
/// direction of `from` to that of `to` about the centre in the given sense
/// (none when the directions agree); a full turn when `to` is written as
/// `from`.
ArcShape arcOfCircle(const Point3& from, double centreX, double centreY, double radius, bool clockwise,
                     const Point3& to);

/// Where an arc step's circle begins and ends, and whether the file's start
/// and end points miss it (`apartOnCircle`): worked out once for a step, for
/// its summary and both views. Nothing for other steps.
struct StepEnds {
  Point3 begin;
  Point3 end;
  bool beginOff = false;
  bool endOff = false;
};
StepEnds stepEnds(const PathStep& step);

/// Length of the move in space: the helix over the arc (Z changing evenly
/// from `from` to `to`) plus the straight pieces by which the file's start
/// and end points miss the circle, if they do.
double arcStepLength(const PathStep& step);

/// The same, `ends` being the arc's (`stepEnds`).
double arcStepLength(const PathStep& step, const StepEnds& ends);

/// `x` rounded to a whole number, halves away from zero, -0 kept (a NaN
/// comes back as it is): `std::round(x)` bit for bit for every number where
/// the C library rounds exactly (glibc), in a few instructions where it is a
/// call. The picture rounds every number of every move with it, and rounds
/// alike on every system.
inline double roundHalfAway(double x) {
  constexpr double integral = 4503599627370496.0;  // 2^52: from here on every double is whole
  if (!(std::fabs(x) < integral)) {
    return x;  // whole already, infinite or nan
  }
  auto whole = static_cast<double>(static_cast<std::int64_t>(x));  // toward zero, exactly
  double part = x - whole;                                         // exactly
  if (part >= 0.5) {
    whole += 1.0;
  } else if (part <= -0.5) {
    whole -= 1.0;
  }
  return std::copysign(whole, x);  // -0.3 rounds to -0
}

/// The steps of a block's move as its statements write it, its numbers
/// rounded as the form writes them (`scale` = 10^decimals) and drawn at
/// ±maxClNumber beyond: a feed step when the block set one, then its line
/// or arc (an arc written as chords is the arc they follow). Appended to
/// `steps`; nothing for a block without motion.
void appendMoveSteps(const BlockMove& move, double scale, std::vector<PathStep>& steps);

/// The start point as a step, rounded as `appendMoveSteps` rounds.
PathStep startStep(double x, double y, double z, double scale);

/// Largest magnitude of a number the picture uses (mm, degrees). A picture
/// of a path a thousand kilometres away still resolves its hundredths of a
/// millimetre and counts its grid lines in 64 bits. The converter writes
/// larger coordinates from huge words of a part program (up to the single
/// precision range); the picture draws a larger one at this limit, and its
/// step says so (`PathStep::clamped`).
inline constexpr double maxClNumber = 1e9;
