// The second pass of a large picture as a pipeline of rounds: a round's
// groups read, the calls each view makes on its path recorded (a thread a
// view), those calls made on the views' paths (a thread a view), and their
// elements written in the order one pass drawing both views would write
// them, each round a step behind the one before.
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
/// made them, and played (`playViewCalls`) a round later into memory of its
/// own; both views' bytes are then written out in the order of those marks
/// while the next rounds are read, recorded and played. A spill of one
/// round, or no thread, draws both views here. Memory stays at a few
/// rounds' worth. False when the spill could not be read whole
/// (`spill.failed`).
bool drawSpilledViews(StepSpill& spill, PlotDrawing& drawing, TextSink& out, const PlotLayout& layout,
                      const PathSummary& summary);
