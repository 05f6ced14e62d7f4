// The tool path drawn into the backplot's two views, step by step, coloured
// by Z level, with its start and end marks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/text_sink.h"
#include "plot/path_calls.h"
#include "plot/path_step.h"
#include "plot/path_summary.h"
#include "plot/svg_layout.h"
#include "plot/svg_path.h"

/// The CSS class of the path at a Z level (0 the highest).
std::string_view levelClass(std::size_t level);

/// The colour of a level: the levels in use spread over the whole range of
/// colours, from blue (highest) to purple (deepest).
std::string_view levelColour(const PathSummary& summary, std::size_t level);

/// The CSS class of the dashed pieces where an arc's file points miss its circle.
inline constexpr std::string_view offCircleClass = "off";

/// The two views' paths while the second pass goes on, with direction arrows.
struct PlotDrawing {
  // Each in cache lines of its own: the two may be drawn by two threads.
  alignas(64) PathBuilder plan;
  alignas(64) PathBuilder side;
  PathCalls calls;  ///< `drawStep`'s, made at once
};

/// The two views of the picture.
enum class PlotView { plan, side };

/// A step is drawn in three phases per view: 0 the dashed piece to where an
/// arc's circle begins, 1 the move, 2 the dashed piece from where its circle
/// ends to the file's end point. `drawStep` draws the plan's phase 0, the
/// side's, the plan's phase 1 and so on; a view drawn apart writes what the
/// same phases write, in the same order.
inline constexpr int stepPhases = 3;

/// Whether `recordStepPhase` records anything in `phase` of `step` (whose
/// ends are `ends`): the move in phase 1, the dashed pieces before and
/// after it only where an arc's file points miss its circle; nothing for a
/// feed or a problem.
bool phaseDraws(const PathStep& step, const StepEnds& ends, int phase);

/// Records the calls of one phase of one step in one view on its path, as
/// `drawStep` makes them, the step being of the level whose class is
/// `levelStyle` (`stepStyle`); `ends` are the step's (`stepEnds`). Made
/// by `mergeViewCalls`.
void recordStepPhase(PathCalls& calls, PlotView view, const PlotLayout& layout, const PathStep& step,
                     const StepEnds& ends, std::string_view levelStyle, const MoveSource& source, int phase);

/// The class of the steps of a group whose depth is `depth`.
std::string_view stepStyle(const PathSummary& summary, double depth);

/// Makes the calls recorded for a view (`PathCalls`) on its path's merging,
/// which hands its pieces on to `pieces`.
void mergeViewCalls(const PathCalls& calls, PathMerger& merger, PathPieces& pieces);

/// Draws one step of the second pass into both views, coloured by the level
/// of `depth` (the depth of its block: `PathSummary::levels`), its pieces
/// titled with `source`.
void drawStep(PlotDrawing& drawing, TextSink& out, const PlotLayout& layout, const PathSummary& summary,
              const PathStep& step, double depth, const MoveSource& source);

/// Closes both views' paths.
void finishDrawing(PlotDrawing& drawing, TextSink& out);

/// The start mark (a disc) and the end mark (a square) in both views.
void writeMarks(TextSink& out, const PlotLayout& layout, const PathSummary& summary);
