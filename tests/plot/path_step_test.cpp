// The geometry of the picture's steps: the shortcuts it takes where the
// library's value is known give that value, bit for bit.
#include "plot/path_step.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

bool sameDouble(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

TEST(PathStep, RoundingIsHalfAwayFromZeroExactly) {
  const double inf = std::numeric_limits<double>::infinity();
  // What each rounds to, written out: a C library that adds a half and
  // takes the floor (the Windows one does) rounds the largest double below
  // a half up to 1, where the digits the picture draws say 0.
  struct Case {
    double x, rounded;
  };
  const Case cases[] = {{0.0, 0.0},
                        {-0.0, -0.0},
                        {0.3, 0.0},
                        {-0.3, -0.0},
                        {0.5, 1.0},
                        {-0.5, -1.0},
                        {1.5, 2.0},
                        {-2.5, -3.0},
                        {0.49999999999999994, 0.0},
                        {-0.49999999999999994, -0.0},
                        {std::nextafter(0.5, 1.0), 1.0},
                        {std::nextafter(-1.5, 0.0), -1.0},
                        {1e-310, 0.0},
                        {-1e-310, -0.0},
                        {4503599627370495.5, 4503599627370496.0},  // the last half below 2^52
                        {-4503599627370495.5, -4503599627370496.0},
                        {4503599627370497.0, 4503599627370497.0},
                        {9007199254740993.0, 9007199254740993.0},
                        {1e300, 1e300},
                        {inf, inf},
                        {-inf, -inf},
                        {123456789012.5, 123456789013.0},
                        {-98765.49999999999, -98765.0}};
  for (const Case& c : cases) {
    EXPECT_TRUE(sameDouble(roundHalfAway(c.x), c.rounded)) << c.x;
  }
  EXPECT_TRUE(std::isnan(roundHalfAway(std::numeric_limits<double>::quiet_NaN())));
  // The numbers of moves as the picture rounds them, against the library:
  // coordinates in units of the last decimal, near halves too.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-2e5, 2e5);
  for (int i = 0; i < 200000; ++i) {
    double x = coordinate(random) * 100.0;
    double half = std::floor(x) + 0.5;
    for (double v : {x, half, std::nextafter(half, 0.0), std::nextafter(half, inf), x / 1e6, x * 1e6}) {
      ASSERT_TRUE(sameDouble(roundHalfAway(v), std::round(v))) << v;
    }
  }
}

TEST(PathStep, AnArcsEndsAndLengthAsTheLibraryTellsThem) {
  // Points near the rounding slack of the circle, on both sides of it, and
  // far from it; radii from none to huge, a few negative (as a CL file may
  // write one); flat arcs and helices.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int apart = 0;
  for (int i = 0; i < 100000; ++i) {
    double radius = i % 7 == 0 ? 0.0 : std::pow(10.0, 4.0 * unit(random) + 1.0);
    if (i % 11 == 0) radius = -radius;
    double slack = 0.025 + 0.0002 * std::fabs(radius);
    double reach = slack * (i % 3 == 0 ? 1.0 + 1e-12 * unit(random) : 1.0 + unit(random));
    double angle = 3.2 * unit(random);
    Point3 a{unit(random) * 100.0, unit(random) * 100.0, 0.0};
    Point3 b{a.x + reach * std::cos(angle), a.y + reach * std::sin(angle), 0.0};
    bool expected = std::hypot(b.x - a.x, b.y - a.y) > slack;
    ASSERT_EQ(apartOnCircle(a, b, radius), expected) << i;
    apart += expected ? 1 : 0;

    PathStep step;
    step.kind = StepKind::arc;
    step.from = a;
    step.to = b;
    step.to.z = i % 2 == 0 ? 0.0 : unit(random);
    step.arc = {a.x, a.y - radius, radius, 90.0, 300.0 * unit(random), false};
    StepEnds ends = stepEnds(step);
    double along = std::fabs(clRadians(step.arc.sweep)) * radius;
    double length = std::hypot(along, step.to.z - step.from.z);
    if (ends.beginOff) length += std::hypot(ends.begin.x - a.x, ends.begin.y - a.y);
    if (ends.endOff) length += std::hypot(step.to.x - ends.end.x, step.to.y - ends.end.y);
    ASSERT_TRUE(sameDouble(arcStepLength(step), length)) << i;
  }
  EXPECT_GT(apart, 30000);  // both answers were asked for
  EXPECT_LT(apart, 70000);
}

TEST(PathStep, NumbersTheSquaresCannotTellAreLeftToTheLibrary) {
  // Lengths whose squares overflow or underflow, infinities and nans, huge
  // and infinite radii, arcs of a nan sweep or an infinite rise.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double offsets[] = {0.0, -0.0, 1e-170, 0.02, 0.025, 0.03, 1e155, -1e160, 1e308, inf, -inf, nan};
  const double radii[] = {0.0, -5.0, 1e5, 1e104, 1e300, inf, nan};
  for (double dx : offsets) {
    for (double dy : offsets) {
      for (double radius : radii) {
        double slack = 0.025 + 0.0002 * std::fabs(radius);
        Point3 a{1.0, -2.0, 0.0};
        Point3 b{a.x + dx, a.y + dy, 0.0};
        EXPECT_EQ(apartOnCircle(a, b, radius), std::hypot(b.x - a.x, b.y - a.y) > slack)
            << dx << " " << dy << " " << radius;
      }
    }
  }
  for (double sweep : {90.0, -0.0, 1e308, inf, nan}) {
    for (double rise : {0.0, -0.0, 1.0, inf, nan}) {
      for (double radius : radii) {
        PathStep step;
        step.kind = StepKind::arc;
        step.to.z = rise;
        step.arc = {0.0, 0.0, radius, 0.0, sweep, false};
        StepEnds ends = stepEnds(step);
        double length = std::hypot(std::fabs(clRadians(sweep)) * radius, rise);
        if (ends.beginOff) length += std::hypot(ends.begin.x, ends.begin.y);
        if (ends.endOff) length += std::hypot(step.to.x - ends.end.x, step.to.y - ends.end.y);
        EXPECT_TRUE(sameDouble(arcStepLength(step), length)) << sweep << " " << rise << " " << radius;
      }
    }
  }
}

}  // namespace
