#include "plot/svg_layout.h"

#include <algorithm>
#include <string>

#include "plot/svg_elements.h"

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
constexpr double bottomMargin = 40.0;  // the side view's X labels and axis name
constexpr double blockGap = 48.0;
constexpr double blockWidth = 330.0;
constexpr double blockLines = 24.0;  // the title block's height in lines of text

// Row labels left of the frames: a character's width at most, and the room
// from a label's end to the frame and from the page's edge to its start.
constexpr double labelCharWidth = 7.0;
constexpr double labelRoom = 6.0 + 4.0;

// Margin around the path, as a share of its larger plan extent.
constexpr double marginShare = 0.04;
constexpr double leastMargin = 0.5;   // mm
constexpr double emptySpan = 10.0;    // mm shown when the path has no extent at all
constexpr double zMarginShare = 0.1;  // of the Z extent, above and below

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
  widen(shown.min.z, shown.max.z, std::max(zMarginShare * zSpan, leastMargin), 0.0);

  // Far from the origin the rows' labels have many digits: the frames move
  // right to keep them on the page (a label has at most two decimals).
  std::size_t widest = 0;
  for (double value : {shown.min.y, shown.max.y, shown.min.z, shown.max.z}) {
    std::string label;
    appendNumber(label, value, 2);
    widest = std::max(widest, label.size());
  }
  layout.planLeft = std::max(leftMargin, static_cast<double>(widest) * labelCharWidth + labelRoom);
  layout.planTop = topMargin;
  layout.planWidth = (shown.max.x - shown.min.x) * layout.scale;
  layout.planHeight = (shown.max.y - shown.min.y) * layout.scale;
  double zShown = shown.max.z - shown.min.z;
  layout.sideHeight = std::clamp(zShown * layout.scale, sideMinHeight, sideMaxHeight);
  layout.zScale = layout.sideHeight / zShown;
  layout.sideTop = layout.planTop + layout.planHeight + sideGap;
  layout.blockLeft = layout.planLeft + layout.planWidth + blockGap;
  layout.width = layout.blockLeft + blockWidth;
  constexpr double blockHeight = blockLines * lineHeight;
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
