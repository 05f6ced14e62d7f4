// The second pass of a large picture with its two views drawn at once: the
// plan by the caller, the side view by a thread beside it, their elements
// written (by a third, while the next round is drawn) in the order one pass
// drawing both would write them.
#pragma once

#include "io/text_sink.h"
#include "plot/path_summary.h"
#include "plot/step_spill.h"
#include "plot/svg_drawing.h"
#include "plot/svg_layout.h"

/// Draws every group that `spill` holds (from where it stands) into both
/// views of `drawing` and writes their elements to `out`, byte for byte as
/// `drawStep` over the groups in order would (each group coloured by its
/// `groupDepth`, titled with its line and text). The groups are read in
/// rounds of a fixed number; each round is drawn in both views at once, each
/// view into memory of its own with a mark of the step and phase each of
/// its bytes belongs to, and the two are then written out in the order of
/// those marks while the next round is read and drawn. A spill of one
/// round, or no thread, draws both views here. Memory stays at two rounds'
/// worth. False when the spill could not be read
/// whole (`spill.failed`).
bool drawSpilledViews(StepSpill& spill, PlotDrawing& drawing, TextSink& out, const PlotLayout& layout,
                      const PathSummary& summary);
