// The second pass of a large picture as a pipeline of rounds of groups:
// each round is read, the calls each view makes on its path recorded, merged
// into pieces, the pieces written into the views' elements, and both views'
// bytes written out in the order one pass drawing both views would write
// them; each stage a thread of its own that goes from round to round as
// soon as the round it needs and the memory it writes into are there.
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
/// rounds of a fixed number. Each view's calls on its path are recorded
/// from a round (`recordStepPhase`), marked with the step and phase that
/// made them, merged (`mergeViewCalls`) and written into memory of the
/// view's own (`writePathPieces`); both views' bytes are then written out
/// in the order of those marks. A spill of one round, or no thread, draws
/// both views here, as does `withThreads` false. Memory stays at a few
/// rounds' worth. False when the spill could not be read whole
/// (`spill.failed`).
bool drawSpilledViews(StepSpill& spill, PlotDrawing& drawing, TextSink& out, const PlotLayout& layout,
                      const PathSummary& summary, bool withThreads = true);
