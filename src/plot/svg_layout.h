// Where everything goes on the backplot page: the plan and side views'
// frames, the title block, the scales, and the measures shared by the parts
// of the page.
#pragma once

#include "plot/path_summary.h"
#include "plot/svg_path.h"

/// Distance of the lines of text in the title block and legend, in pixels.
inline constexpr double lineHeight = 19.0;
/// Radius of the start mark (and half the side of the end mark), in pixels.
inline constexpr double markRadius = 5.0;
/// A view's title (and the file name level with the plan's) stands this
/// far above the view's frame, in pixels.
inline constexpr double titleAbove = 10.0;

/// Where everything goes on the page. The plan view shows X and Y at one
/// scale with Y up; the side view beneath it shares the plan's X axis and
/// shows Z at the same scale when that fits in its height, compressed when
/// not (its Z ticks are labelled either way).
struct PlotLayout {
  Extents shown;          ///< the path's extents with a margin around them
  double scale = 1.0;     ///< pixels per mm in the plan and along X of the side view
  double zScale = 1.0;    ///< pixels per mm along Z of the side view
  double planLeft = 0.0;  ///< frame of the plan view in pixels
  double planTop = 0.0;
  double planWidth = 0.0;
  double planHeight = 0.0;
  double sideTop = 0.0;  ///< frame of the side view (same left and width)
  double sideHeight = 0.0;
  double blockLeft = 0.0;  ///< left edge of the title block
  double width = 0.0;      ///< the whole page
  double height = 0.0;
};

PlotLayout layoutFor(const PathSummary& summary);

PixelPoint planPixel(const PlotLayout& layout, double x, double y);
PixelPoint sidePixel(const PlotLayout& layout, double x, double z);
