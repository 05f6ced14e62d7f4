// The backplot picture: layout of the plan and side views, grid, the path
// step by step, markers, legend and title block.
#pragma once

#include <string>
#include <string_view>

#include "io/text_sink.h"
#include "plot/path_step.h"
#include "plot/path_summary.h"
#include "plot/svg_path.h"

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

/// Appends text for an XML attribute or element: & < > " ' escaped, and a
/// control character or a byte that is not part of valid UTF-8 (a file name
/// in another encoding) shown as '?', so that the document stays well-formed.
void appendXmlText(std::string& out, std::string_view text);

/// The document head, styles, frames, grids and their labels.
void writePageStart(TextSink& out, const PlotLayout& layout, const PathSummary& summary);

/// The two views' paths while the second pass goes on.
struct PlotDrawing {
  PathBuilder plan;
  PathBuilder side;
};

/// Draws one step of the second pass into both views.
void drawStep(PlotDrawing& drawing, TextSink& out, const PlotLayout& layout, const PathSummary& summary,
              const PathStep& step);

/// Closes the paths and writes the start and end marks, the legend, the
/// title block for `fileName` and the end of the document.
void writePageEnd(TextSink& out, PlotDrawing& drawing, const PlotLayout& layout, const PathSummary& summary,
                  std::string_view fileName);
