// The centre about which a circular block is drawn in every form that carries
// the arc's geometry (CIRCLE/, GOTO points along the circle, and any later
// export of arcs), so that all of them draw one and the same arc.
#pragma once

#include <optional>

/// How far the end point of a circular block may lie off its circle and still
/// count as on it (mm): two units of the program's words, so that the rounded
/// end points of true one-quadrant arcs always count as on their circle.
inline constexpr double arcEndSlack = 0.02;

/// The circle of a circular block.
struct ArcCircle {
  double cx, cy;  ///< centre, mm
  double radius;  ///< mm
  bool clockwise;
};

/// A circular block in the XY plane as `chooseArcCentre` needs it (mm).
struct ArcBlockGeometry {
  double startX, startY;    ///< the start point
  double endX, endY;        ///< the end point
  double a, b;              ///< the unsigned I and J
  double legacyX, legacyY;  ///< the centre the one-quadrant rules give
  bool clockwise;
};

/// Which centre `chooseArcCentre` took.
enum class ArcFit {
  legacy,      ///< the end point lies on the legacy circle: the arc keeps to one quadrant
  signChoice,  ///< it does not, but on the circle of another sign choice of I and J
  none,        ///< it lies on none of them: the legacy circle, the end point off it
};

struct ArcCentreChoice {
  ArcCircle circle;          ///< the circle to draw; its radius is always √(a² + b²)
  ArcFit fit;                ///< which centre this is
  double legacyEndDistance;  ///< the end point's distance from the legacy centre (0 when `fit` is legacy)
};

/// The centre the block meant, for every standard arc form. The legacy centre
/// when the end point's distance from it differs from the radius by at most
/// `arcEndSlack`. Otherwise the centre among the four sign choices
/// (start ± a, start ± b) for which the end point lies within `arcEndSlack` of
/// the circle; when two fit, the one whose sweep from the start point to the
/// end point in the block's sense (`arcSweep`) is shorter. When none fits, the
/// legacy centre, with `fit` saying so: the form then leaves the arc's circle
/// for the end point as it always did. The ARCSLP form keeps the legacy rules
/// whatever this says; it only uses `fit` and `legacyEndDistance` to warn.
ArcCentreChoice chooseArcCentre(const ArcBlockGeometry& block);

/// Where the distance √(dx² + dy²) lies against `length`, told by the
/// square alone: `unknown` when the squares lie too close to tell (the sum of
/// squares is within a few units in the last place, `std::hypot` within one),
/// or the length is too small or too large for them; `std::hypot` then tells.
enum class LengthOrder { shorter, longer, unknown };
inline LengthOrder compareLength(double dx, double dy, double length) {
  // A relative margin on the squares far above their rounding and hypot's,
  // for lengths far from underflow and overflow.
  constexpr double margin = 1e-9;
  constexpr double least = 1e-3, greatest = 1e100;
  if (!(length >= least && length <= greatest)) {
    return LengthOrder::unknown;
  }
  double squares = dx * dx + dy * dy;  // an overflow is longer, as hypot's length is
  double bound = length * length;
  if (squares < bound * (1.0 - margin)) {
    return LengthOrder::shorter;
  }
  if (squares > bound * (1.0 + margin)) {
    return LengthOrder::longer;
  }
  return LengthOrder::unknown;  // also a nan
}

/// Whether the distance √(dx² + dy²) lies within `slack` of `radius` (as
/// `std::fabs(std::hypot(dx, dy) - radius) <= slack` says), when
/// `compareLength` tells it; none when only `std::hypot` can. The common
/// arcs need no square root.
inline std::optional<bool> withinOfRadius(double dx, double dy, double radius, double slack) {
  LengthOrder inner = compareLength(dx, dy, radius - slack);
  LengthOrder outer = compareLength(dx, dy, radius + slack);
  if (inner == LengthOrder::shorter || outer == LengthOrder::longer) {
    return false;
  }
  if (inner == LengthOrder::longer && outer == LengthOrder::shorter) {
    return true;
  }
  return std::nullopt;
}

/// The sweep (radians, 0 up to a full turn 2π, never reached) from the angle
/// `start` to the angle `end` in the given sense.
double arcSweep(double start, double end, bool clockwise);
