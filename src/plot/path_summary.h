// What the first pass over a CL file learns: extents, counts, length, the Z
// levels for the colours and the feeds. Fixed in size whatever the file.
#pragma once

#include <array>
#include <cstddef>

#include "plot/conversion_notes.h"
#include "plot/path_step.h"

/// Most Z levels told apart by colour; more distinct depths are shown as
/// this many bands of equal height.
inline constexpr std::size_t maxZLevels = 8;

/// Most feeds named in the title block.
inline constexpr std::size_t maxListedFeeds = 8;

/// A box in space; empty until a point is taken in.
struct Extents {
  Point3 min;
  Point3 max;
  bool empty = true;
};

void includePoint(Extents& box, const Point3& p);

struct PathSummary {
  Extents extents;                          ///< every point the path passes, arcs included
  long long moves = 0;                      ///< linear and circular moves
  long long arcs = 0;                       ///< circular moves
  long long offCircleArcs = 0;              ///< arcs whose GOTO/ is not where their circle ends
  long long guessedArcs = 0;                ///< arcs whose sweep the file leaves open (`sweepGuessed`)
  long long problems = 0;                   ///< lines that could not be drawn
  long long clampedSteps = 0;               ///< steps drawn with a number taken at ±maxClNumber
  double length = 0.0;                      ///< path length in mm, in space
  bool hasStart = false;                    ///< `start` is known
  Point3 start;                             ///< the first position (FROM/)
  Point3 end;                               ///< the last position
  std::array<double, maxZLevels> levels{};  ///< distinct move depths, highest first
  std::size_t levelCount = 0;               ///< entries of `levels` in use
  bool banded = false;                      ///< more depths than `maxZLevels`: bands
  double lowestDepth = 0.0;                 ///< range of move depths (valid with moves)
  double highestDepth = 0.0;
  std::array<double, maxListedFeeds> feeds{};  ///< feeds in the order they first appear
  std::size_t feedCount = 0;
  bool moreFeeds = false;  ///< further feeds than `maxListedFeeds`
  ConversionNotes notes;   ///< from the conversion, not from the file
};

/// The depth by which a move is coloured: its deepest Z, where it cuts.
double moveDepth(const PathStep& step);

/// The plan-view extents of an arc step: its ends and the points where the
/// circle is widest within the sweep.
void includeArc(Extents& box, const PathStep& step);

/// The same, `begin` and `end` being the arc's `arcBegin` and `arcEnd`.
void includeArcBetween(Extents& box, const PathStep& step, const Point3& begin, const Point3& end);

/// Takes one step of the path into the summary; a move is coloured by
/// `depth`, the deepest Z of the moves of its block (`groupDepth`), so that
/// an arc written as one statement or as chords gets the same level.
void addStep(PathSummary& summary, const PathStep& step, double depth);

/// The same, `ends` being the step's (`stepEnds`), worked out once for
/// whatever else the step goes to.
void addStep(PathSummary& summary, const PathStep& step, const StepEnds& ends, double depth);

/// A step that stands alone: coloured by its own depth.
inline void addStep(PathSummary& summary, const PathStep& step) {
  addStep(summary, step, moveDepth(step));
}

/// The colour depth of moves that belong together (one block of the part
/// program): the deepest Z that any of them reaches; 0 without moves.
double groupDepth(const PathStep* steps, std::size_t count);

/// True when two passes over a CL file learnt the same: every field equal
/// (a NaN length equal to a NaN length).
bool sameSummary(const PathSummary& a, const PathSummary& b);

/// True when `step` lies within what `summary` learnt: its points (for an
/// arc, its widest points) within the extents and its depth one of the
/// levels (within the bands), `depth` as for `addStep`. Every step of the pass that made the summary
/// fits; a step of a later pass that does not comes from a file that has
/// changed, and drawing it would leave the picture's layout.
bool fitsSummary(const PathSummary& summary, const PathStep& step, double depth);

/// Number of colour levels: distinct depths, or `maxZLevels` bands.
std::size_t zLevelCount(const PathSummary& summary);

/// The colour level of a depth, 0 for the highest; a depth the summary does
/// not know (NaN, outside the bands) gives a level in use all the same.
std::size_t zLevelOf(const PathSummary& summary, double depth);

/// The Z range a level stands for (one value when the depths are distinct).
/// Bands divide the move depths' range evenly; the top band reaches up to
/// the path's highest Z and the bottom one down to its lowest, so that the
/// bands name the Z range of the extents.
struct ZRange {
  double low;
  double high;
};
ZRange zLevelRange(const PathSummary& summary, std::size_t level);
