#include "plot/svg_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "plot/plot_messages.h"

namespace {

// The page, in pixels.
constexpr double planMaxWidth = 760.0;
constexpr double planMaxHeight = 620.0;
constexpr double planMinWidth = 260.0;
constexpr double planMinHeight = 180.0;
constexpr double leftMargin = 72.0;
constexpr double topMargin = 44.0;
constexpr double sideGap = 64.0;  // plan frame to side frame: X labels and the side view's title
constexpr double sideMinHeight = 48.0;
constexpr double sideMaxHeight = 180.0;
constexpr double bottomMargin = 40.0;
constexpr double blockGap = 48.0;
constexpr double blockWidth = 330.0;
constexpr double lineHeight = 19.0;
constexpr double labelledSpacing = 64.0;  // least distance of labelled grid lines
constexpr double sideLabelledSpacing = 20.0;
constexpr double minorSpacing = 8.0;  // least distance of unlabelled grid lines
constexpr double markRadius = 5.0;

// Margin around the path, as a share of its larger plan extent.
constexpr double marginShare = 0.04;
constexpr double leastMargin = 0.5;  // mm
constexpr double emptySpan = 10.0;   // mm shown when the path has no extent at all

// The colours of the Z levels, from the highest (blue) to the deepest
// (purple); the middle one is a strong orange, since with three levels
// (travel, surface, depth) it is the one drawn most.
constexpr std::array<std::string_view, maxZLevels> levelColours = {
    "#1f4e9e", "#1b8fc9", "#00a087", "#2e9e3a", "#e07b00", "#d62728", "#a6195f", "#5e1a7a"};
constexpr std::array<std::string_view, maxZLevels> levelClasses = {"z0", "z1", "z2", "z3",
                                                                   "z4", "z5", "z6", "z7"};
constexpr std::string_view offCircleClass = "off";

void appendNumber(std::string& text, double value, int decimals) {
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string_view digits(buffer, error == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
  // A value that rounds to zero is shown without its minus sign.
  if (digits.find_first_not_of("-0.") == std::string_view::npos && !digits.empty() && digits[0] == '-') {
    digits.remove_prefix(1);
  }
  text.append(digits);
}

/// Appends ` name="value"` for a coordinate in pixels.
void appendAttribute(std::string& text, std::string_view name, double value) {
  text.push_back(' ');
  text.append(name);
  text.append("=\"");
  appendPixels(text, value);
  text.push_back('"');
}

/// A text element; `content` is escaped here.
void writeText(TextSink& out, double x, double y, std::string_view cssClass, std::string_view content) {
  std::string element = "<text";
  appendAttribute(element, "x", x);
  appendAttribute(element, "y", y);
  if (!cssClass.empty()) {
    element.append(" class=\"");
    element.append(cssClass);
    element.push_back('"');
  }
  element.push_back('>');
  appendXmlText(element, content);
  element.append("</text>\n");
  writeSink(out, element);
}

/// A grid step of 1, 2 or 5 times a power of ten, the smallest at least
/// `least` mm, and the decimals its labels need.
struct GridStep {
  double step;
  int decimals;
};

GridStep gridStepOf(double least) {
  int exponent = static_cast<int>(std::floor(std::log10(least)));
  double power = std::pow(10.0, exponent);
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (double multiple : {1.0, 2.0, 5.0}) {
      double step = multiple * power;
      if (step >= least * (1.0 - 1e-9)) {
        return {step, std::max(0, -exponent)};
      }
    }
    power *= 10.0;
    ++exponent;
  }
  return {power, std::max(0, -exponent)};
}

/// Grid values k·step within [low, high]. Far from the origin k passes 2^31
/// (maxClNumber over the finest step, 0.02 mm), beyond a 32-bit long.
struct GridRange {
  long long first;
  long long last;
};

GridRange gridRangeOf(double low, double high, double step) {
  return {static_cast<long long>(std::ceil(low / step - 1e-9)),
          static_cast<long long>(std::floor(high / step + 1e-9))};
}

void appendVertical(std::string& d, double x, double top, double bottom) {
  d.push_back('M');
  appendPixels(d, x);
  d.push_back(' ');
  appendPixels(d, top);
  d.push_back('V');
  appendPixels(d, bottom);
}

void appendHorizontal(std::string& d, const PlotLayout& layout, double y) {
  d.push_back('M');
  appendPixels(d, layout.planLeft);
  d.push_back(' ');
  appendPixels(d, y);
  d.push_back('H');
  appendPixels(d, layout.planLeft + layout.planWidth);
}

/// The grid step for labels at least `spacing` pixels apart at `scale`, made
/// finer when fewer than two labels would fall within [low, high].
GridStep labelledStep(double spacing, double scale, double low, double high) {
  GridStep grid = gridStepOf(spacing / scale);
  GridRange range = gridRangeOf(low, high, grid.step);
  if (range.last - range.first < 1) {
    grid = gridStepOf(spacing / scale / 2.5);
  }
  return grid;
}

/// The labelled step of the plan's grid, shared by the side view's X: fine
/// enough for two labels along the shorter side.
GridStep planGrid(const PlotLayout& layout) {
  const Extents& shown = layout.shown;
  bool narrowX = shown.max.x - shown.min.x < shown.max.y - shown.min.y;
  return narrowX ? labelledStep(labelledSpacing, layout.scale, shown.min.x, shown.max.x)
                 : labelledStep(labelledSpacing, layout.scale, shown.min.y, shown.max.y);
}

/// Vertical lines at multiples of `step` mm along X, from `top` to `bottom`.
void appendVerticals(std::string& d, const PlotLayout& layout, double step, double top, double bottom) {
  GridRange range = gridRangeOf(layout.shown.min.x, layout.shown.max.x, step);
  for (long long k = range.first; k <= range.last; ++k) {
    appendVertical(d, planPixel(layout, static_cast<double>(k) * step, 0.0).x, top, bottom);
  }
}

/// Horizontal lines across the frame at the rows `rowOf(k·step)`.
template <typename RowOf>
void appendHorizontals(std::string& d, const PlotLayout& layout, GridRange range, double step, RowOf rowOf) {
  for (long long k = range.first; k <= range.last; ++k) {
    appendHorizontal(d, layout, rowOf(static_cast<double>(k) * step));
  }
}

void writePathElement(TextSink& out, std::string_view cssClass, const std::string& d) {
  if (d.empty()) return;
  std::string element = "<path class=\"";
  element.append(cssClass);
  element.append("\" d=\"");
  element.append(d);
  element.append("\"/>\n");
  writeSink(out, element);
}

void writeFrame(TextSink& out, double left, double top, double width, double height) {
  std::string element = "<rect class=\"frame\"";
  appendAttribute(element, "x", left);
  appendAttribute(element, "y", top);
  appendAttribute(element, "width", width);
  appendAttribute(element, "height", height);
  element.append("/>\n");
  writeSink(out, element);
}

std::string gridLabel(long long k, const GridStep& grid) {
  std::string label;
  appendNumber(label, static_cast<double>(k) * grid.step, grid.decimals);
  return label;
}

/// The plan's grid, its origin lines, frame and tick labels.
void writePlanGrid(TextSink& out, const PlotLayout& layout) {
  GridStep grid = planGrid(layout);
  double top = layout.planTop;
  double bottom = layout.planTop + layout.planHeight;
  auto rowOf = [&layout](double y) { return planPixel(layout, 0.0, y).y; };
  GridRange rows = gridRangeOf(layout.shown.min.y, layout.shown.max.y, grid.step);
  std::string d;
  // The finest round step that keeps its lines apart and divides the
  // labelled step: one millimetre where the scale allows.
  double minor = gridStepOf(minorSpacing / layout.scale).step;
  double divisions = grid.step / minor;
  if (divisions > 1.5 && std::fabs(divisions - std::round(divisions)) < 1e-6) {
    appendVerticals(d, layout, minor, top, bottom);
    appendHorizontals(d, layout, gridRangeOf(layout.shown.min.y, layout.shown.max.y, minor), minor, rowOf);
    writePathElement(out, "minor", d);
    d.clear();
  }
  appendVerticals(d, layout, grid.step, top, bottom);
  appendHorizontals(d, layout, rows, grid.step, rowOf);
  writePathElement(out, "major", d);
  d.clear();
  // The lines X = 0 and Y = 0 through the program's origin.
  if (layout.shown.min.x <= 0.0 && layout.shown.max.x >= 0.0) {
    appendVertical(d, planPixel(layout, 0.0, 0.0).x, top, bottom);
  }
  if (layout.shown.min.y <= 0.0 && layout.shown.max.y >= 0.0) appendHorizontal(d, layout, rowOf(0.0));
  writePathElement(out, "origin", d);
  writeFrame(out, layout.planLeft, top, layout.planWidth, layout.planHeight);

  GridRange columns = gridRangeOf(layout.shown.min.x, layout.shown.max.x, grid.step);
  for (long long k = columns.first; k <= columns.last; ++k) {
    double x = planPixel(layout, static_cast<double>(k) * grid.step, 0.0).x;
    writeText(out, x, bottom + 15.0, "tick mid", gridLabel(k, grid));
  }
  for (long long k = rows.first; k <= rows.last; ++k) {
    writeText(out, layout.planLeft - 6.0, rowOf(static_cast<double>(k) * grid.step) + 4.0, "tick end",
              gridLabel(k, grid));
  }
  writeText(out, layout.planLeft, top - 10.0, "title", plotMessages::planView);
  writeText(out, layout.planLeft + layout.planWidth, bottom + 30.0, "axis end", plotMessages::xAxis);
  writeText(out, layout.planLeft - 6.0, top - 10.0, "axis end", plotMessages::yAxis);
}

/// The side view's grid (X as in the plan, Z on its own step), frame and labels.
void writeSideGrid(TextSink& out, const PlotLayout& layout) {
  GridStep columns = planGrid(layout);
  GridStep levels = labelledStep(sideLabelledSpacing, layout.zScale, layout.shown.min.z, layout.shown.max.z);
  double top = layout.sideTop;
  double bottom = layout.sideTop + layout.sideHeight;
  auto rowOf = [&layout](double z) { return sidePixel(layout, 0.0, z).y; };
  GridRange rows = gridRangeOf(layout.shown.min.z, layout.shown.max.z, levels.step);
  std::string d;
  appendVerticals(d, layout, columns.step, top, bottom);
  appendHorizontals(d, layout, rows, levels.step, rowOf);
  writePathElement(out, "major", d);
  d.clear();
  if (layout.shown.min.z <= 0.0 && layout.shown.max.z >= 0.0) appendHorizontal(d, layout, rowOf(0.0));
  writePathElement(out, "origin", d);
  writeFrame(out, layout.planLeft, top, layout.planWidth, layout.sideHeight);
  for (long long k = rows.first; k <= rows.last; ++k) {
    writeText(out, layout.planLeft - 6.0, rowOf(static_cast<double>(k) * levels.step) + 4.0, "tick end",
              gridLabel(k, levels));
  }
  writeText(out, layout.planLeft, top - 10.0, "title", plotMessages::sideView);
  writeText(out, layout.planLeft - 6.0, top - 10.0, "axis end", plotMessages::zAxis);
}

std::string_view levelClass(const PathSummary& summary, double depth) {
  return levelClasses[zLevelOf(summary, depth)];
}

/// The colour of a level: the levels in use spread over the whole range.
std::string_view levelColour(const PathSummary& summary, std::size_t level) {
  std::size_t count = zLevelCount(summary);
  if (count <= 1) return levelColours[0];
  return levelColours[(level * (levelColours.size() - 1) + (count - 1) / 2) / (count - 1)];
}

void writeStyles(TextSink& out, const PathSummary& summary) {
  std::string css =
      "<style>\n"
      "text{font-family:'DejaVu Sans',Arial,sans-serif;font-size:12px;fill:#222}\n"
      ".title{font-size:14px;font-weight:bold}.name{font-size:15px;font-weight:bold}\n"
      ".mid{text-anchor:middle}.end{text-anchor:end}.tick{fill:#555;font-size:11px}.warn{fill:#b00020}\n"
      ".frame{fill:none;stroke:#777;stroke-width:1}\n"
      ".minor,.major,.origin{fill:none;stroke-width:0.6}.minor{stroke:#eee}.major{stroke:#ccc}"
      ".origin{stroke:#888;stroke-width:0.8}\n"
      "path.off,path.z0,path.z1,path.z2,path.z3,path.z4,path.z5,path.z6,path.z7"
      "{fill:none;stroke-width:1.3;stroke-linejoin:round;stroke-linecap:round}\n"
      "path.off{stroke:#e000e0;stroke-dasharray:4 3}\n";
  for (std::size_t level = 0; level < zLevelCount(summary); ++level) {
    css.append(".");
    css.append(levelClasses[level]);
    css.append("{stroke:");
    css.append(levelColour(summary, level));
    css.append("}");
  }
  css.append(
      "\n.start{fill:#2ca02c;stroke:#145214;stroke-width:1.2}"
      ".finish{fill:none;stroke:#222;stroke-width:1.6}\n"
      "</style>\n");
  writeSink(out, css);
}

PixelPoint planOf(const PlotLayout& layout, const Point3& p) {
  return planPixel(layout, p.x, p.y);
}

PixelPoint sideOf(const PlotLayout& layout, const Point3& p) {
  return sidePixel(layout, p.x, p.z);
}

/// The arc in the plan: SVG arcs of at most a half turn each (a longer arc
/// in two equal halves), or a line when the arc is so flat that a line stays
/// within the merge tolerance.
void drawPlanArc(PlotDrawing& drawing, TextSink& out, const PlotLayout& layout, std::string_view style,
                 const PathStep& step, PixelPoint target) {
  const ArcShape& arc = step.arc;
  PixelArc piece;
  piece.centre = planPixel(layout, arc.centreX, arc.centreY);
  piece.radius = arc.radius * layout.scale;
  piece.turn = std::fabs(clRadians(arc.sweep));
  piece.clockwiseOnScreen = arc.sweep < 0.0;  // Y up in the CL file, down on the screen
  piece.end = target;
  if (arc.radius == 0.0 || arc.sweep == 0.0) {
    return;
  }
  if (piece.turn > std::numbers::pi) {
    PixelArc half = piece;
    half.turn = piece.turn / 2.0;
    half.end = planOf(layout, circlePoint(arc, arc.startAngle + arc.sweep / 2.0, step.to.z));
    pathArc(drawing.plan, out, style, half);
    piece.turn -= half.turn;
    pathArc(drawing.plan, out, style, piece);
  } else if (piece.radius * (1.0 - std::cos(piece.turn / 2.0)) <= mergeTolerance) {
    pathLine(drawing.plan, out, style, target);
  } else {
    pathArc(drawing.plan, out, style, piece);
  }
}

/// How many straight pieces draw the arc in the side view within tolerance.
int sidePieces(const PlotLayout& layout, const ArcShape& arc) {
  constexpr int mostPieces = 720;
  double pixelRadius = arc.radius * layout.scale;
  double turn = std::fabs(clRadians(arc.sweep));
  if (pixelRadius <= mergeTolerance || turn == 0.0) return 1;
  double pieceTurn = 2.0 * std::acos(1.0 - mergeTolerance / pixelRadius);
  return static_cast<int>(std::clamp(std::ceil(turn / pieceTurn), 1.0, static_cast<double>(mostPieces)));
}

/// The arc in the side view: the helix projected onto XZ, piece by piece.
void drawSideArc(PlotDrawing& drawing, TextSink& out, const PlotLayout& layout, std::string_view style,
                 const PathStep& step, bool endOnCircle) {
  const ArcShape& arc = step.arc;
  int pieces = sidePieces(layout, arc);
  for (int i = 1; i <= pieces; ++i) {
    double share = static_cast<double>(i) / static_cast<double>(pieces);
    double z = step.from.z + (step.to.z - step.from.z) * share;
    Point3 p = i == pieces && endOnCircle ? step.to : circlePoint(arc, arc.startAngle + arc.sweep * share, z);
    pathLine(drawing.side, out, style, sideOf(layout, p));
  }
}

/// A circular move: the arc, and dashed straight pieces where the file's
/// start or end point misses the circle.
void drawArcStep(PlotDrawing& drawing, TextSink& out, const PlotLayout& layout, std::string_view style,
                 const PathStep& step) {
  const ArcShape& arc = step.arc;
  if (arc.sweepGuessed) {
    style = offCircleClass;  // the arc is a guess: a reader of the file may well draw another
  }
  Point3 begin = arcBegin(arc, step.from.z);
  Point3 end = arcEnd(arc, step.to.z);
  bool beginOff = apartOnCircle(step.from, begin, arc.radius);
  bool endOff = apartOnCircle(end, step.to, arc.radius);
  if (beginOff) {
    pathLine(drawing.plan, out, offCircleClass, planOf(layout, begin));
    pathLine(drawing.side, out, offCircleClass, sideOf(layout, begin));
  }
  drawPlanArc(drawing, out, layout, style, step, planOf(layout, endOff ? end : step.to));
  drawSideArc(drawing, out, layout, style, step, !endOff);
  if (endOff) {
    pathLine(drawing.plan, out, offCircleClass, planOf(layout, step.to));
    pathLine(drawing.side, out, offCircleClass, sideOf(layout, step.to));
  }
}

/// A jump keeps the style the path has, so that no element is closed for it.
std::string_view jumpStyle(const PathBuilder& path) {
  return path.style.empty() ? levelClasses[0] : std::string_view(path.style);
}

void writeMarks(TextSink& out, const PlotLayout& layout, const PathSummary& summary) {
  if (!summary.hasStart) return;
  std::string marks;
  for (PixelPoint p : {planOf(layout, summary.start), sideOf(layout, summary.start)}) {
    marks.append("<circle class=\"start\"");
    appendAttribute(marks, "cx", p.x);
    appendAttribute(marks, "cy", p.y);
    appendAttribute(marks, "r", markRadius);
    marks.append("/>\n");
  }
  for (PixelPoint p : {planOf(layout, summary.end), sideOf(layout, summary.end)}) {
    marks.append("<rect class=\"finish\"");
    appendAttribute(marks, "x", p.x - markRadius);
    appendAttribute(marks, "y", p.y - markRadius);
    appendAttribute(marks, "width", 2.0 * markRadius);
    appendAttribute(marks, "height", 2.0 * markRadius);
    marks.append("/>\n");
  }
  writeSink(out, marks);
}

std::string rangeText(std::string_view axis, double low, double high) {
  std::string text(axis);
  text.append(": ");
  appendNumber(text, low, 2);
  text.append(" … ");
  appendNumber(text, high, 2);
  text.append(plotMessages::millimetres);
  return text;
}

std::string feedsText(const PathSummary& summary) {
  std::string text(plotMessages::feedsLabel);
  if (summary.feedCount == 0) text.append(plotMessages::noFeeds);
  for (std::size_t i = 0; i < summary.feedCount; ++i) {
    if (i > 0) text.append(", ");
    appendNumber(text, summary.feeds[i], 1);
  }
  if (summary.moreFeeds) text.append(", …");
  return text;
}

std::string countText(std::string_view label, long long count) {
  std::string text(label);
  text.append(std::to_string(count));
  return text;
}

/// A short sample of a line style, then its label.
void writeLegendEntry(TextSink& out, double x, double y, std::string_view cssClass, std::string_view label) {
  std::string d = "M";
  appendPixels(d, x);
  d.push_back(' ');
  appendPixels(d, y - 4.0);
  d.append("h28");
  writePathElement(out, cssClass, d);
  writeText(out, x + 36.0, y, cssClass == offCircleClass ? "warn" : "", label);
}

std::string levelText(const PathSummary& summary, std::size_t level) {
  ZRange range = zLevelRange(summary, level);
  std::string text = "Z ";
  appendNumber(text, range.high, 2);
  if (summary.banded) {
    text.append(" … ");
    appendNumber(text, range.low, 2);
  }
  return text;
}

void writeLegend(TextSink& out, double x, double y, const PathSummary& summary) {
  writeText(out, x, y, "title", plotMessages::levelsLabel);
  for (std::size_t level = 0; level < zLevelCount(summary); ++level) {
    y += lineHeight;
    writeLegendEntry(out, x, y, levelClasses[level], levelText(summary, level));
  }
  if (summary.offCircleArcs > 0) {
    y += lineHeight;
    writeLegendEntry(out, x, y, offCircleClass,
                     countText(plotMessages::offCircleMark, summary.offCircleArcs));
  }
  if (summary.guessedArcs > 0) {
    y += lineHeight;
    writeLegendEntry(out, x, y, offCircleClass, countText(plotMessages::guessedArcMark, summary.guessedArcs));
  }
  y += lineHeight * 1.4;
  std::string marks = "<circle class=\"start\"";
  appendAttribute(marks, "cx", x + 14.0);
  appendAttribute(marks, "cy", y - 4.0);
  appendAttribute(marks, "r", markRadius);
  marks.append("/>\n<rect class=\"finish\"");
  appendAttribute(marks, "x", x + 9.0);
  appendAttribute(marks, "y", y + lineHeight - 9.0);
  appendAttribute(marks, "width", 2.0 * markRadius);
  appendAttribute(marks, "height", 2.0 * markRadius);
  marks.append("/>\n");
  writeSink(out, marks);
  writeText(out, x + 36.0, y, "", plotMessages::startMark);
  y += lineHeight;
  writeText(out, x + 36.0, y, "", plotMessages::endMark);
}

void writeTitleBlock(TextSink& out, const PlotLayout& layout, const PathSummary& summary,
                     std::string_view fileName) {
  double x = layout.blockLeft;
  double y = layout.planTop;
  writeText(out, x, y - 10.0, "name", std::string(plotMessages::fileLabel).append(fileName));
  const ConversionNotes& notes = summary.notes;
  if (notes.outsideXyPlane) {
    writeText(out, x, y += lineHeight, "name warn", plotMessages::unusableFile);
    writeText(out, x, y += lineHeight, "warn", plotMessages::unusableReason);
  }
  if (notes.known) {
    writeText(out, x, y += lineHeight, notes.warnings > 0 ? "warn" : "",
              countText(plotMessages::warningsLabel, notes.warnings));
  }
  std::string moves = countText(plotMessages::movesLabel, summary.moves);
  moves.append(countText(plotMessages::arcsLabel, summary.arcs));
  writeText(out, x, y += lineHeight, "", moves);
  std::string length(plotMessages::lengthLabel);
  appendNumber(length, summary.length, 2);
  length.append(plotMessages::millimetres);
  writeText(out, x, y += lineHeight, "", length);
  const Extents& e = summary.extents;
  if (!e.empty) {
    writeText(out, x, y += lineHeight, "", rangeText("X", e.min.x, e.max.x));
    writeText(out, x, y += lineHeight, "", rangeText("Y", e.min.y, e.max.y));
    writeText(out, x, y += lineHeight, "", rangeText("Z", e.min.z, e.max.z));
  }
  writeText(out, x, y += lineHeight, "", feedsText(summary));
  if (summary.problems > 0) {
    writeText(out, x, y += lineHeight, "warn", countText(plotMessages::problemsLabel, summary.problems));
  }
  writeLegend(out, x, y + lineHeight * 2.0, summary);
}

/// The shown range along one axis: the path's with `margin` on both sides,
/// widened about its middle to at least `least`.
void widen(double& low, double& high, double margin, double least) {
  low -= margin;
  high += margin;
  if (high - low < least) {
    double middle = 0.5 * (low + high);
    low = middle - least / 2.0;
    high = middle + least / 2.0;
  }
}

}  // namespace

PlotLayout layoutFor(const PathSummary& summary) {
  PlotLayout layout;
  Extents& shown = layout.shown;
  shown = summary.extents;
  if (shown.empty) {
    shown = Extents{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, false};
  }
  double span = std::max(shown.max.x - shown.min.x, shown.max.y - shown.min.y);
  if (span == 0.0) {
    // A single point in the plan (or only Z moves): a small square around it.
    widen(shown.min.x, shown.max.x, 0.0, emptySpan);
    widen(shown.min.y, shown.max.y, 0.0, emptySpan);
    span = emptySpan;
  }
  double margin = std::max(marginShare * span, leastMargin);
  widen(shown.min.x, shown.max.x, margin, 0.0);
  widen(shown.min.y, shown.max.y, margin, 0.0);
  layout.scale =
      std::min(planMaxWidth / (shown.max.x - shown.min.x), planMaxHeight / (shown.max.y - shown.min.y));
  // A narrow part still gets a frame wide and high enough for its labels.
  widen(shown.min.x, shown.max.x, 0.0, planMinWidth / layout.scale);
  widen(shown.min.y, shown.max.y, 0.0, planMinHeight / layout.scale);
  double zSpan = shown.max.z - shown.min.z;
  widen(shown.min.z, shown.max.z, std::max(0.1 * zSpan, leastMargin), 0.0);

  layout.planLeft = leftMargin;
  layout.planTop = topMargin;
  layout.planWidth = (shown.max.x - shown.min.x) * layout.scale;
  layout.planHeight = (shown.max.y - shown.min.y) * layout.scale;
  double zShown = shown.max.z - shown.min.z;
  layout.sideHeight = std::clamp(zShown * layout.scale, sideMinHeight, sideMaxHeight);
  layout.zScale = layout.sideHeight / zShown;
  layout.sideTop = layout.planTop + layout.planHeight + sideGap;
  layout.blockLeft = layout.planLeft + layout.planWidth + blockGap;
  layout.width = layout.blockLeft + blockWidth;
  constexpr double blockHeight = 24.0 * lineHeight;
  layout.height = std::max(layout.sideTop + layout.sideHeight + bottomMargin, layout.planTop + blockHeight);
  return layout;
}

PixelPoint planPixel(const PlotLayout& layout, double x, double y) {
  return {layout.planLeft + (x - layout.shown.min.x) * layout.scale,
          layout.planTop + (layout.shown.max.y - y) * layout.scale};
}

PixelPoint sidePixel(const PlotLayout& layout, double x, double z) {
  return {layout.planLeft + (x - layout.shown.min.x) * layout.scale,
          layout.sideTop + (layout.shown.max.z - z) * layout.zScale};
}

void appendXmlText(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&':
        out.append("&amp;");
        ++i;
        continue;
      case '<':
        out.append("&lt;");
        ++i;
        continue;
      case '>':
        out.append("&gt;");
        ++i;
        continue;
      case '"':
        out.append("&quot;");
        ++i;
        continue;
      case '\'':
        out.append("&apos;");
        ++i;
        continue;
      default: break;
    }
    if (c < 0x80) {
      out.push_back(c < 0x20 && c != '\t' ? '?' : static_cast<char>(c));
      ++i;
      continue;
    }
    // A UTF-8 sequence: a lead byte 0xC2..0xF4, its continuation bytes, and
    // no overlong form or surrogate (checked through the second byte).
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    bool valid = c >= 0xC2 && c <= 0xF4 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (valid) {
      unsigned char second = static_cast<unsigned char>(text[i + 1]);
      valid = !(c == 0xE0 && second < 0xA0) && !(c == 0xED && second >= 0xA0) &&
              !(c == 0xF0 && second < 0x90) && !(c == 0xF4 && second >= 0x90);
    }
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out.push_back('?');
      ++i;
    }
  }
}

void writePageStart(TextSink& out, const PlotLayout& layout, const PathSummary& summary) {
  std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  appendAttribute(head, "width", layout.width);
  appendAttribute(head, "height", layout.height);
  head.append(" viewBox=\"0 0 ");
  appendPixels(head, layout.width);
  head.push_back(' ');
  appendPixels(head, layout.height);
  head.append("\">\n");
  writeSink(out, head);
  writeStyles(out, summary);
  std::string background = "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  writeSink(out, background);
  writePlanGrid(out, layout);
  writeSideGrid(out, layout);
}

void drawStep(PlotDrawing& drawing, TextSink& out, const PlotLayout& layout, const PathSummary& summary,
              const PathStep& step) {
  switch (step.kind) {
    case StepKind::start:
      pathMove(drawing.plan, out, jumpStyle(drawing.plan), planOf(layout, step.to));
      pathMove(drawing.side, out, jumpStyle(drawing.side), sideOf(layout, step.to));
      break;
    case StepKind::line: {
      std::string_view style = levelClass(summary, moveDepth(step));
      pathLine(drawing.plan, out, style, planOf(layout, step.to));
      pathLine(drawing.side, out, style, sideOf(layout, step.to));
      break;
    }
    case StepKind::arc: drawArcStep(drawing, out, layout, levelClass(summary, moveDepth(step)), step); break;
    case StepKind::feed:
    case StepKind::problem: break;
  }
}

void writePageEnd(TextSink& out, PlotDrawing& drawing, const PlotLayout& layout, const PathSummary& summary,
                  std::string_view fileName) {
  finishPath(drawing.plan, out);
  finishPath(drawing.side, out);
  writeMarks(out, layout, summary);
  writeTitleBlock(out, layout, summary, fileName);
  writeSink(out, "</svg>\n");
}
