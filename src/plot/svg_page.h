// The backplot picture as one SVG document: its head and styles, the views'
// grids, the path drawn step by step between them, then the marks and the
// title block. The parts live in svg_layout (where things go), svg_grid
// (grids and axes), svg_drawing (the path) and svg_title_block.
#pragma once

#include <string_view>

#include "io/text_sink.h"
#include "plot/path_summary.h"
#include "plot/svg_drawing.h"
#include "plot/svg_layout.h"

/// The document head with its title (`fileName`), styles, frames, grids
/// and their labels.
void writePageStart(TextSink& out, const PlotLayout& layout, const PathSummary& summary,
                    std::string_view fileName);

/// Closes the paths and writes the start and end marks, the legend, the
/// title block for `fileName` and the end of the document.
void writePageEnd(TextSink& out, PlotDrawing& drawing, const PlotLayout& layout, const PathSummary& summary,
                  std::string_view fileName);
