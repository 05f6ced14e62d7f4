#include "cl/arc_centre.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// The forms that use this centre carry geometry, not the legacy angle
// fields, so they work with the true π.
constexpr double fullTurn = 2.0 * std::numbers::pi;

// The end point's distance and the radius come out of sums of products of
// hundredths, which binary arithmetic cannot hold exactly: a difference of
// exactly two units must not warn for want of its last bit.
constexpr double slackMargin = 1e-9;

double endMiss(const ArcBlockGeometry& block, double cx, double cy, double radius) {
  return std::fabs(std::hypot(block.endX - cx, block.endY - cy) - radius);
}

double sweepAbout(const ArcBlockGeometry& block, double cx, double cy) {
  double start = std::atan2(block.startY - cy, block.startX - cx);
  double end = std::atan2(block.endY - cy, block.endX - cx);
  return arcSweep(start, end, block.clockwise);
}

}  // namespace

double arcSweep(double start, double end, bool clockwise) {
  double sweep = clockwise ? start - end : end - start;
  return sweep < 0.0 ? sweep + fullTurn : sweep;
}

ArcCentreChoice chooseArcCentre(const ArcBlockGeometry& block) {
  double radius = std::sqrt(block.a * block.a + block.b * block.b);
  ArcCentreChoice choice{{block.legacyX, block.legacyY, radius, block.clockwise}, ArcFit::legacy, 0.0};
  constexpr double limit = arcEndSlack + slackMargin;
  double dx = block.endX - block.legacyX;
  double dy = block.endY - block.legacyY;
  std::optional<bool> fits = withinOfRadius(dx, dy, radius, limit);
  if (fits == true) {
    return choice;
  }
  choice.legacyEndDistance = std::hypot(dx, dy);
  if (!fits.has_value() && !(std::fabs(choice.legacyEndDistance - radius) > limit)) {
    choice.legacyEndDistance = 0.0;
    return choice;  // also a radius or position too large for a finite distance
  }
  choice.fit = ArcFit::none;
  const std::array<double, 2> xs = {block.startX + block.a, block.startX - block.a};
  const std::array<double, 2> ys = {block.startY + block.b, block.startY - block.b};
  double shortest = 0.0;
  for (double cx : xs) {
    for (double cy : ys) {
      if (!(endMiss(block, cx, cy, radius) <= limit)) {
        continue;
      }
      double sweep = sweepAbout(block, cx, cy);
      if (choice.fit == ArcFit::none || sweep < shortest) {
        choice.circle.cx = cx;
        choice.circle.cy = cy;
        choice.fit = ArcFit::signChoice;
        shortest = sweep;
      }
    }
  }
  return choice;
}
