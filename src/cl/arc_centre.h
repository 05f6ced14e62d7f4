// The centre about which a circular block is drawn in every form that carries
// the arc's geometry (CIRCLE/, GOTO points along the circle, and any later
// export of arcs), so that all of them draw one and the same arc.
#pragma once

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
  double legacyEndDistance;  ///< the end point's distance from the legacy centre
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

/// The sweep (radians, 0 up to a full turn 2π, never reached) from the angle
/// `start` to the angle `end` in the given sense.
double arcSweep(double start, double end, bool clockwise);
