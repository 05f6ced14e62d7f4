// Path data: merging of line pieces within a quarter pixel, arcs, styles,
// and the numbers and texts written into the SVG.
#include "plot/svg_path.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "plot/svg_elements.h"

namespace {

/// The elements written for a path that starts at 0,0 and runs through `points`.
std::string drawn(const std::vector<PixelPoint>& points) {
  TextSink out;
  PathBuilder path;
  pathMove(path, out, "z0", {0, 0});
  for (PixelPoint p : points) pathLine(path, out, "z0", p);
  finishPath(path, out);
  return takeSinkText(out);
}

std::string element(const std::string& data) {
  return "<path class=\"z0\" d=\"" + data + "\"/>\n";
}

TEST(SvgPath, LinePiecesMergeWithinAQuarterPixel) {
  struct Case {
    std::vector<PixelPoint> points;
    std::string data;
  };
  // clang-format off
  const Case cases[] = {
      {{{1, 0}, {2, 0}, {3, 0}}, "M0 0 3 0"},
      {{{1, 0.1}, {2, -0.1}, {3, 0}}, "M0 0 3 0"},           // wobbles within tolerance
      {{{10, 0}, {20, 1}, {30, 3}}, "M0 0 10 0 20 1 30 3"},  // a bend of a pixel is kept
      {{{1, 0}, {2, 0}, {2, 1}, {2, 2}}, "M0 0 2 0 2 2"},    // a corner
      {{{5, 0}, {1, 0}}, "M0 0 5 0 1 0"},                    // turning back on the same line
      {{{0.1, 0.1}, {0.2, 0}}, "M0 0"},                      // all within tolerance of the start
      {{{100, 0}, {200, 0.4}, {300, 1}, {400, 1.5}}, "M0 0 200 0.4 400 1.5"},  // slow drift is caught
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string expected = c.data == "M0 0" ? "" : element(c.data);
    EXPECT_EQ(drawn(c.points), expected) << c.data;
  }
}

TEST(SvgPath, ArcsStyleChangesAndJumps) {
  constexpr double quarter = 1.5707963267948966;
  TextSink out;
  PathBuilder path;
  pathMove(path, out, "z0", {0, 0});
  pathLine(path, out, "z0", {10, 0});
  pathArc(path, out, "z0", {{10, 5}, 5, quarter, true, {15, 5}});
  pathArc(path, out, "z0", {{10, 5}, 5, quarter, true, {10, 10}});  // joined: a half turn
  pathArc(path, out, "z0", {{10, 5}, 5, quarter, true, {5, 5}});    // a new A past the half turn
  pathArc(path, out, "z0", {{0, 5}, 5, quarter, false, {0, 0}});    // another circle
  pathLine(path, out, "z0", {0, 10});
  pathLine(path, out, "z1", {0, 20});
  pathMove(path, out, "z1", {5, 5});
  pathLine(path, out, "z1", {6, 5});
  finishPath(path, out);
  EXPECT_EQ(sinkText(out),
            "<path class=\"z0\" d=\"M0 0 10 0A5 5 0 0 1 10 10A5 5 0 0 1 5 5A5 5 0 0 0 0 0L0 10\"/>\n"
            "<path class=\"z1\" d=\"M0 10 0 20M5 5 6 5\"/>\n");
}

TEST(SvgPath, TitlesPerMoveOrPerMergedRunOfAStyle) {
  // A small picture: an element and a title for each move. A large one:
  // the moves of one style in one element, titled with the first and last,
  // its arrowheads in one element after it.
  const MoveSource moves[] = {{1, "N1X1000"}, {2, "N2Y1000"}, {3, "N3X-1000"}, {4, "N4Y-1000"}};
  const PixelPoint corners[] = {{400, 0}, {400, 400}, {0, 400}, {0, 800}};
  std::string drawn[2];
  for (int merged = 0; merged < 2; ++merged) {
    TextSink out;
    PathBuilder path;
    path.writer.arrows = true;
    path.writer.mergeRuns = merged == 1;
    pathMove(path, out, "z0", {0, 0});
    for (int k = 0; k < 3; ++k) pathLine(path, out, "z0", corners[k], moves[k]);
    pathLine(path, out, "z1", corners[3], moves[3]);
    finishPath(path, out);
    drawn[merged] = takeSinkText(out);
  }
  EXPECT_EQ(drawn[0],
            "<path class=\"z0\" d=\"M0 0 400 0\"><title>строка 1: N1X1000</title></path>\n"
            "<path class=\"a z0\" d=\"M205 4L196 0 198 4 196 8Z\"/>\n"
            "<path class=\"z0\" d=\"M400 0 400 400\"><title>строка 2: N2Y1000</title></path>\n"
            "<path class=\"a z0\" d=\"M396 205L400 196 396 198 392 196Z\"/>\n"
            "<path class=\"z0\" d=\"M400 400 0 400\"><title>строка 3: N3X-1000</title></path>\n"
            "<path class=\"a z0\" d=\"M195 396L204 400 202 396 204 392Z\"/>\n"
            "<path class=\"z1\" d=\"M0 400 0 800\"><title>строка 4: N4Y-1000</title></path>\n"
            "<path class=\"a z1\" d=\"M-4 605L0 596 -4 598 -8 596Z\"/>\n");
  EXPECT_EQ(drawn[1],
            "<path class=\"z0\" d=\"M0 0 400 0 400 400 0 400\"><title>строки 1–3: N1X1000 … "
            "N3X-1000</title></path>\n"
            "<path class=\"a z0\" d=\"M205 4L196 0 198 4 196 8ZM396 205L400 196 396 198 392 196ZM195 "
            "396L204 400 202 396 204 392Z\"/>\n"
            "<path class=\"z1\" d=\"M0 400 0 800\"><title>строка 4: N4Y-1000</title></path>\n"
            "<path class=\"a z1\" d=\"M-4 605L0 596 -4 598 -8 596Z\"/>\n");
}

TEST(SvgText, PixelNumbers) {
  struct Case {
    double value;
    std::string_view text;
  };
  // Half tenths as the exact binary value rounds them (0.25 is exact: to
  // even; 0.35 lies below its half tenth).
  const Case cases[] = {{3, "3"},
                        {12.5, "12.5"},
                        {-0.04, "0"},
                        {-1.26, "-1.3"},
                        {1e7, "10000000"},
                        {0.25, "0.2"},
                        {0.35, "0.3"},
                        {-0.05, "-0.1"},
                        {0.95, "0.9"},
                        {1e17, "100000000000000000"},
                        {-12345678901.2, "-12345678901.2"},
                        {98765432109876.5, "98765432109876.5"}};  // beyond 32 bits
  for (const Case& c : cases) {
    std::string text;
    appendPixels(text, c.value);
    EXPECT_EQ(text, c.text) << c.value;
  }
  // Pairs, the quick way and the exact one side by side, after text.
  for (const Case& x : cases) {
    for (const Case& y : cases) {
      std::string text = "M";
      appendPixelPair(text, x.value, y.value);
      EXPECT_EQ(text, "M" + std::string(x.text) + " " + std::string(y.text)) << x.value << " " << y.value;
    }
  }
  // The quick way through integers agrees with the exact conversion.
  for (int i = 0; i < 200000; ++i) {
    double value =
        (static_cast<double>((i * 7919) % 200003) - 100000.0) / 97.0 + static_cast<double>(i % 13) * 1e-7;
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1).ptr;
    std::string exact(buffer, end);
    if (exact.ends_with(".0")) exact.resize(exact.size() - 2);
    if (exact == "-0") exact = "0";
    std::string text;
    appendPixels(text, value);
    ASSERT_EQ(text, exact) << value;
  }
}

TEST(SvgText, FileNamesStayWellFormed) {
  struct Case {
    std::string_view name;
    std::string_view text;
  };
  // clang-format off
  const Case cases[] = {
      {"A&B<1>\"'.dat", "A&amp;B&lt;1&gt;&quot;&apos;.dat"},
      {"ДЕТАЛЬ.dat", "ДЕТАЛЬ.dat"},
      {"\xc4\xc5\xd4.dat", "???.dat"},  // KOI8-R, not UTF-8
      {"a\x01\tb", "a?\tb"},
      {"\xe0\x80\xaf \xed\xa0\x80 \xf4\x90\x80\x80", "??? ??? ????"},  // overlong, surrogate, beyond U+10FFFF
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string text;
    appendXmlText(text, c.name);
    EXPECT_EQ(text, c.text) << c.name;
  }
}

/// A sleeve's quick test against the exact one: for sleeves begun at every
/// scale (a point just beyond a tolerance away to a million pixels, at
/// picture coordinates whose subtraction rounds), some narrowed by further
/// points, and candidates all around them and right at their edges, a point
/// the quick test rejects is one the exact test rejects. `leaves` is the
/// quick test checked; returns how often it decided, and the first case
/// where it was wrong (empty when none).
struct SleeveTally {
  long decided = 0;
  long mismatches = 0;
  std::string example;
};

template <typename Quick>
SleeveTally compareSleeveTests(Quick leaves) {
  SleeveTally tally;
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  auto uniform = [&state] {  // [0, 1), xorshift: the same cases on every platform
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) * 0x1p-53;
  };
  const double scales[] = {0.2501, 0.4999, 0.5, 0.5000001, 0.7, 1.0, 3.0, 10.0, 90.0, 1000.0, 1e5, 1e6, 2e6};
  for (int i = 0; i < 400000; ++i) {
    PixelPoint anchor{i % 3 == 0 ? 0.0 : 1500.0 * uniform() - 300.0, i % 3 == 0 ? 0.0 : 900.0 * uniform()};
    double d0 = scales[static_cast<std::size_t>(i) % std::size(scales)] * (1.0 + 0.01 * uniform());
    double t0 = 2.0 * std::numbers::pi * uniform();
    PathBuilder path;
    TextSink out;
    pathMove(path, out, "z0", anchor);
    pathLine(path, out, "z0", {anchor.x + d0 * std::cos(t0), anchor.y + d0 * std::sin(t0)});
    for (int k = i % 4; k > 0 && path.merger.hasPending; --k) {  // narrowed by points on or near its line
      double along = d0 * (1.0 + 3.0 * uniform());
      double off = (uniform() - 0.5) * 0.6 * mergeTolerance;
      pathLine(path, out, "z0",
               {anchor.x + along * std::cos(t0) - off * std::sin(t0),
                anchor.y + along * std::sin(t0) + off * std::cos(t0)});
    }
    if (!path.merger.hasPending) continue;
    // The candidate: at the edge of the widest sleeve this one can be, or
    // anywhere, at a distance near a tolerance or farther.
    double spread = std::asin(mergeTolerance / path.merger.sleeveStartDistance);
    double first = std::atan2(path.merger.sleeveStart.y, path.merger.sleeveStart.x);
    double edge = (1.0 + (uniform() - 0.5) * (i % 2 == 0 ? 1e-4 : 1e-9)) * spread;
    double angle = i % 5 == 0 ? 2.0 * std::numbers::pi * uniform() : first + (uniform() < 0.5 ? -edge : edge);
    double distance = i % 7 == 0 ? mergeTolerance * (1.0 + 1e-6 * (uniform() - 0.5))
                                 : path.merger.sleeveStartDistance * (0.5 + 3.0 * uniform());
    PixelPoint p{path.merger.anchor.x + distance * std::cos(angle),
                 path.merger.anchor.y + distance * std::sin(angle)};
    if (!leaves(path.merger.sleeveStart, path.merger.sleeveStartDistance,
                PixelPoint{p.x - path.merger.anchor.x, p.y - path.merger.anchor.y})) {
      continue;
    }
    ++tally.decided;
    PathMerger exact = path.merger;
    if (extendsSleeveExactly(exact, p)) {
      if (tally.mismatches++ == 0) {
        tally.example = "anchor " + std::to_string(path.merger.anchor.x) + "," +
                        std::to_string(path.merger.anchor.y) + " first distance " +
                        std::to_string(path.merger.sleeveStartDistance) + " point " + std::to_string(p.x) +
                        "," + std::to_string(p.y);
      }
    }
  }
  return tally;
}

TEST(SvgPath, QuickSleeveTestRejectsOnlyWhatTheExactOneRejects) {
  SleeveTally tally = compareSleeveTests(leavesSleeveAtOnce);
  EXPECT_GT(tally.decided, 50000);  // a good share of the cases: the quick test is tried, not skipped
  EXPECT_EQ(tally.mismatches, 0) << tally.example;
}

// The comparison is worth something only if it catches a quick test that
// cuts the sleeve's edge finer than the angles' rounding allows.
TEST(SvgPath, SleeveComparisonFindsAQuickTestWithoutItsMargin) {
  auto withoutMargin = [](PixelPoint start, double startDistance, PixelPoint offset) {
    constexpr double tolerance2 = mergeTolerance * mergeTolerance;
    double squared = offset.x * offset.x + offset.y * offset.y;
    double dot = offset.x * start.x + offset.y * start.y;
    double cross = offset.x * start.y - offset.y * start.x;
    return startDistance >= 2.0 * mergeTolerance && squared > tolerance2 &&
           (dot <= 0.0 || cross * cross > (1.0 - 1e-7) * tolerance2 * squared);
  };
  EXPECT_GT(compareSleeveTests(withoutMargin).mismatches, 0);
}

}  // namespace

namespace {

bool sameDouble(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The merging's shortcuts give what the library gives, bit for bit: on a
// pixel row (either zero, either way, at every scale and at the edges of
// the doubles) and off it, and angles about the half turn.
TEST(SvgPath, ShortcutsOfTheLibraryGiveItsValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {0.0,    -0.0,   1.0,    -1.0, 0.25, -0.25, 1e-310, -1e-310, 1e300,
                           -1e300, 123.45, -987.6, inf,  -inf, nan,   3e-5,   -7.5e5,  1.0 / 3.0};
  for (double dx : values) {
    for (double dy : values) {
      EXPECT_TRUE(sameDouble(pixelDistance(dx, dy), std::hypot(dx, dy))) << dx << " " << dy;
      EXPECT_TRUE(sameDouble(pixelDirection(dy, dx), std::atan2(dy, dx))) << dx << " " << dy;
    }
  }
  const double pi = std::numbers::pi;
  const double angles[] = {0.0,
                           -0.0,
                           pi,
                           -pi,
                           std::nextafter(pi, 4.0),
                           std::nextafter(-pi, -4.0),
                           std::nextafter(pi, 0.0),
                           2.0 * pi,
                           -3.0 * pi,
                           1.5,
                           -3.1,
                           7.0,
                           100.0,
                           inf,
                           nan};
  for (double angle : angles) {
    EXPECT_TRUE(sameDouble(wrappedAngle(angle), std::remainder(angle, 2.0 * pi))) << angle;
  }
}

}  // namespace
