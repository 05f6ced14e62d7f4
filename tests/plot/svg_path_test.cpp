// Path data: merging of line pieces within a quarter pixel, arcs, styles,
// and the numbers and texts written into the SVG.
#include "plot/svg_path.h"

#include <gtest/gtest.h>

#include <charconv>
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
    path.arrows = true;
    path.mergeRuns = merged == 1;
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
  const Case cases[] = {
      {3, "3"},      {12.5, "12.5"}, {-0.04, "0"},    {-1.26, "-1.3"}, {1e7, "10000000"},
      {0.25, "0.2"}, {0.35, "0.3"},  {-0.05, "-0.1"}, {0.95, "0.9"},   {1e17, "100000000000000000"}};
  for (const Case& c : cases) {
    std::string text;
    appendPixels(text, c.value);
    EXPECT_EQ(text, c.text) << c.value;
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

}  // namespace
