#include "plot/svg_grid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "plot/plot_messages.h"
#include "plot/svg_elements.h"

namespace {

// Grid spacing, in pixels.
constexpr double labelledSpacing = 64.0;  // least distance of labelled grid lines
constexpr double sideLabelledSpacing = 20.0;
constexpr double minorSpacing = 8.0;  // least distance of unlabelled grid lines
constexpr double rowSpacing = 15.0;   // least distance of two row labels: 11 px high, and a gap
constexpr double labelGap = 14.0;     // least room between two column labels
constexpr double digitWidth = 7.0;    // a character of a tick label at 11 px, at most (DejaVu Sans, Arial)

// Labels around a frame, in pixels.
constexpr double tickGap = 6.0;            // from the frame's left edge to the end of a row's label
constexpr double tickBaseline = 4.0;       // a row's label baseline below its line: centred on it
constexpr double columnLabelBelow = 15.0;  // a column's label baseline below the frame
constexpr double axisNameBelow = 30.0;     // the X axis's name below the frame, beneath the labels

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
/// finer when fewer than two labels would fall within [low, high], but never
/// so fine that two row labels, one above the other, run together.
GridStep labelledStep(double spacing, double scale, double low, double high) {
  GridStep grid = gridStepOf(spacing / scale);
  GridRange range = gridRangeOf(low, high, grid.step);
  if (range.last - range.first < 1) {
    grid = gridStepOf(std::max(spacing / 2.5, rowSpacing) / scale);
  }
  return grid;
}

std::string gridLabel(long long k, const GridStep& grid) {
  std::string label;
  appendNumber(label, static_cast<double>(k) * grid.step, grid.decimals);
  return label;
}

/// The labelled step of the plan's grid, shared by the side view's X: fine
/// enough for two labels along the shorter side, and coarse enough that the
/// widest label along X fits between two columns (far from the origin a
/// label has many digits).
GridStep planGrid(const PlotLayout& layout) {
  const Extents& shown = layout.shown;
  bool narrowX = shown.max.x - shown.min.x < shown.max.y - shown.min.y;
  GridStep grid = narrowX ? labelledStep(labelledSpacing, layout.scale, shown.min.x, shown.max.x)
                          : labelledStep(labelledSpacing, layout.scale, shown.min.y, shown.max.y);
  for (int attempt = 0; attempt < 4; ++attempt) {
    GridRange columns = gridRangeOf(shown.min.x, shown.max.x, grid.step);
    std::size_t widest =
        std::max(gridLabel(columns.first, grid).size(), gridLabel(columns.last, grid).size());
    double needed = static_cast<double>(widest) * digitWidth + labelGap;
    double spacing = grid.step * layout.scale;
    if (needed <= spacing) break;
    grid = gridStepOf(grid.step * needed / spacing * (1.0 + 1e-6));
  }
  return grid;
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

}  // namespace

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
    writeText(out, x, bottom + columnLabelBelow, "tick mid", gridLabel(k, grid));
  }
  for (long long k = rows.first; k <= rows.last; ++k) {
    writeText(out, layout.planLeft - tickGap, rowOf(static_cast<double>(k) * grid.step) + tickBaseline,
              "tick end", gridLabel(k, grid));
  }
  writeText(out, layout.planLeft, top - titleAbove, "title", plotMessages::planView);
  writeText(out, layout.planLeft + layout.planWidth, bottom + axisNameBelow, "axis end", plotMessages::xAxis);
  writeText(out, layout.planLeft - tickGap, top - titleAbove, "axis end", plotMessages::yAxis);
}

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
    writeText(out, layout.planLeft - tickGap, rowOf(static_cast<double>(k) * levels.step) + tickBaseline,
              "tick end", gridLabel(k, levels));
  }
  // The side view has its own X labels, at the plan's step: on a tall part
  // the plan's are far above.
  GridRange xs = gridRangeOf(layout.shown.min.x, layout.shown.max.x, columns.step);
  for (long long k = xs.first; k <= xs.last; ++k) {
    double x = planPixel(layout, static_cast<double>(k) * columns.step, 0.0).x;
    writeText(out, x, bottom + columnLabelBelow, "tick mid", gridLabel(k, columns));
  }
  writeText(out, layout.planLeft + layout.planWidth, bottom + axisNameBelow, "axis end", plotMessages::xAxis);
  writeText(out, layout.planLeft, top - titleAbove, "title", plotMessages::sideView);
  writeText(out, layout.planLeft - tickGap, top - titleAbove, "axis end", plotMessages::zAxis);
}
