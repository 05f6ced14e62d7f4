// The backplot's title block: the file's name, the path's counts, length,
// ranges and feeds, and the legend of colours and marks.
#pragma once

#include <string_view>

#include "io/text_sink.h"
#include "plot/path_summary.h"
#include "plot/svg_layout.h"

/// Widens the page when a line of the title block for `fileName` (a long
/// file name, large feeds) would run past its right edge, and heightens it
/// when the block's last line would fall below its bottom edge.
void fitTitleBlock(PlotLayout& layout, const PathSummary& summary, std::string_view fileName);

/// The title block for `fileName` right of the plan view, with the legend
/// beneath it; returns the baseline of its last line.
double writeTitleBlock(TextSink& out, const PlotLayout& layout, const PathSummary& summary,
                       std::string_view fileName);
