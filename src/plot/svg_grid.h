// The backplot's grids and axes: round millimetre steps, their lines, the
// origin lines, the views' frames and their labels.
#pragma once

#include "io/text_sink.h"
#include "plot/svg_layout.h"

/// The plan's grid (a finer unlabelled one beneath it where the scale
/// allows), its origin lines, frame, tick labels, title and axis names.
void writePlanGrid(TextSink& out, const PlotLayout& layout);

/// The side view's grid (X as in the plan, Z on its own step), frame,
/// labels and title.
void writeSideGrid(TextSink& out, const PlotLayout& layout);
