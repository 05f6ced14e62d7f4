/*
 * Sums up a path step by step and sorts its moves into Z levels. `addStep` folds each step into
 * the extents, length, counts, feeds and depths, and expects the steps in path order, since the
 * first start and the last position are kept. Depths are listed from the highest down while they
 * fit, and after that the span from lowest to highest is cut into equal bands. A level's number
 * can therefore change with each added move, and the level functions give final answers only after
 * the last step.
 */
#include "plot/path_summary.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double quarterTurnDegrees = 90.0;

/// Notes a move depth: the distinct depths while they are few, then bands.
void addDepth(PathSummary& summary, double depth) {
  // `addStep` has counted this move already, so 1 means the first depth, which sets both limits.
  if (summary.moves == 1) {
    summary.lowestDepth = depth;
    summary.highestDepth = depth;
  }
  summary.lowestDepth = std::min(summary.lowestDepth, depth);
  summary.highestDepth = std::max(summary.highestDepth, depth);
  if (summary.banded) {
    return;
  }
  auto used = summary.levels.begin() + static_cast<std::ptrdiff_t>(summary.levelCount);
  // The list runs downwards, so this is the depth itself or the place to insert it: -1 goes into
  // 5, 0, -3 before the -3.
  auto place = std::find_if(summary.levels.begin(), used, [depth](double z) { return z <= depth; });
  if (place != used && *place == depth) {
    return;
  }
  // Reached only by a depth not yet listed: a repeated one never turns a full list into bands. The
  // check also keeps the shift below within the array.
  if (summary.levelCount == maxZLevels) {
    summary.banded = true;
    return;
  }
  std::copy_backward(place, used, used + 1);
  *place = depth;
  ++summary.levelCount;
}

void addFeed(PathSummary& summary, double feed) {
  auto used = summary.feeds.begin() + static_cast<std::ptrdiff_t>(summary.feedCount);
  // Looked up before the list is checked for room, so that a listed feed set again does not raise
  // `moreFeeds`.
  if (std::find(summary.feeds.begin(), used, feed) != used) {
    return;
  }
  if (summary.feedCount == maxListedFeeds) {
    summary.moreFeeds = true;
    return;
  }
  *used = feed;
  ++summary.feedCount;
}

bool samePoint(const Point3& a, const Point3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Two NaN lengths count as the same, which == alone would deny.
bool sameNumber(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

bool within(const Extents& box, const Point3& p) {
  return !box.empty && p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y &&
         p.z >= box.min.z && p.z <= box.max.z;
}

/// A depth that the summary's levels (or bands) hold.
bool knownDepth(const PathSummary& summary, double depth) {
  if (summary.moves == 0) {
    return false;
  }
  // A depth between the limits falls into a band and moves none of them.
  if (summary.banded) {
    return depth >= summary.lowestDepth && depth <= summary.highestDepth;
  }
  auto used = summary.levels.begin() + static_cast<std::ptrdiff_t>(summary.levelCount);
  return std::find(summary.levels.begin(), used, depth) != used;
}

double spaceDistance(const Point3& a, const Point3& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

}  // namespace

void includePoint(Extents& box, const Point3& p) {
  if (box.empty) {
    box.min = p;
    box.max = p;
    box.empty = false;
    return;
  }
  box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
  box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
}

double moveDepth(const PathStep& step) {
  return std::min(step.from.z, step.to.z);
}

void includeArc(Extents& box, const PathStep& step) {
  includeArcBetween(box, step, arcBegin(step.arc, step.from.z), arcEnd(step.arc, step.to.z));
}

void includeArcBetween(Extents& box, const PathStep& step, const Point3& begin, const Point3& end) {
  const ArcShape& arc = step.arc;
  // The file's points and the circle's ends may differ; with all four in the box, the straight
  // pieces joining them are inside too.
  includePoint(box, step.from);
  includePoint(box, step.to);
  includePoint(box, begin);
  includePoint(box, end);
  // The widest points of the circle are at multiples of a right angle.
  double low = std::min(arc.startAngle, arc.startAngle + arc.sweep);
  double high = std::max(arc.startAngle, arc.startAngle + arc.sweep);
  // Starts at the first right angle not below `low`: a start of 30 with a sweep of -150 runs from
  // -120 to 30 and adds the points at -90 and 0. The Z given is that of `from`, already in the
  // box, so these points widen it in X and Y only.
  for (double a = std::ceil(low / quarterTurnDegrees) * quarterTurnDegrees; a <= high;
       a += quarterTurnDegrees) {
    includePoint(box, circlePoint(arc, a, step.from.z));
  }
}

double groupDepth(const PathStep* steps, std::size_t count) {
  double depth = 0.0;
  // Tells a depth of 0 from none yet: moves at 5 and 3 give 3, not 0. A group without moves gives
  // 0.
  bool moved = false;
  for (std::size_t i = 0; i < count; ++i) {
    const PathStep& step = steps[i];
    if (step.kind == StepKind::line || step.kind == StepKind::arc) {
      depth = moved ? std::min(depth, moveDepth(step)) : moveDepth(step);
      moved = true;
    }
  }
  return depth;
}

void addStep(PathSummary& summary, const PathStep& step, double depth) {
  addStep(summary, step, stepEnds(step), depth);
}

// The depth is taken as given, not from the step, so that the moves of a group can share one
// (`groupDepth`).
void addStep(PathSummary& summary, const PathStep& step, const StepEnds& ends, double depth) {
  switch (step.kind) {
    case StepKind::start:
      if (!summary.hasStart) {
        summary.start = step.to;
        summary.hasStart = true;
      }
      // A later start leaves `start` alone but still widens the box and moves the end.
      includePoint(summary.extents, step.to);
      summary.end = step.to;
      break;
    case StepKind::line:
    case StepKind::arc:
      ++summary.moves;
      if (step.kind == StepKind::arc) {
        ++summary.arcs;
        if (ends.endOff || ends.beginOff) {
          ++summary.offCircleArcs;
        }
        summary.guessedArcs += step.arc.sweepGuessed ? 1 : 0;
        includeArcBetween(summary.extents, step, ends.begin, ends.end);
        summary.length += arcStepLength(step, ends);
      } else {
        // Only the end is added: the beginning is in the box through the step that led there.
        includePoint(summary.extents, step.to);
        summary.length += spaceDistance(step.from, step.to);
      }
      addDepth(summary, depth);
      summary.end = step.to;
      break;
    case StepKind::feed: addFeed(summary, step.feed); break;
    case StepKind::problem: ++summary.problems; break;
  }
  if (step.clamped) {
    ++summary.clampedSteps;
  }
}

bool sameSummary(const PathSummary& a, const PathSummary& b) {
  return a.extents.empty == b.extents.empty && samePoint(a.extents.min, b.extents.min) &&
         samePoint(a.extents.max, b.extents.max) && a.moves == b.moves && a.arcs == b.arcs &&
         a.offCircleArcs == b.offCircleArcs && a.problems == b.problems && a.clampedSteps == b.clampedSteps &&
         sameNumber(a.length, b.length) && a.hasStart == b.hasStart && samePoint(a.start, b.start) &&
         samePoint(a.end, b.end) && a.levels == b.levels && a.levelCount == b.levelCount &&
         a.banded == b.banded && a.lowestDepth == b.lowestDepth && a.highestDepth == b.highestDepth &&
         a.feeds == b.feeds && a.feedCount == b.feedCount && a.moreFeeds == b.moreFeeds;
}

// Tells whether the step lies within the box and the depths already noted, so that adding it would
// widen neither. Feeds and problems have no place and fit.
bool fitsSummary(const PathSummary& summary, const PathStep& step, double depth) {
  switch (step.kind) {
    case StepKind::start: return within(summary.extents, step.to);
    case StepKind::line: return within(summary.extents, step.to) && knownDepth(summary, depth);
    case StepKind::arc: {
      Extents box;
      includeArc(box, step);
      return within(summary.extents, box.min) && within(summary.extents, box.max) &&
             knownDepth(summary, depth);
    }
    case StepKind::feed:
    case StepKind::problem: break;
  }
  return true;
}

std::size_t zLevelCount(const PathSummary& summary) {
  // Once banded, bands that hold no move are counted too.
  return summary.banded ? maxZLevels : summary.levelCount;
}

std::size_t zLevelOf(const PathSummary& summary, double depth) {
  if (!summary.banded) {
    auto used = summary.levels.begin() + static_cast<std::ptrdiff_t>(summary.levelCount);
    auto found = std::find(summary.levels.begin(), used, depth);
    return found == used ? 0 : static_cast<std::size_t>(found - summary.levels.begin());
  }
  double height = summary.highestDepth - summary.lowestDepth;
  // The share of the height below the top, in bands: between 10 and 0, a depth of 7.5 gives a
  // quarter of `maxZLevels`. The height is not 0, as bands come only from differing depths.
  double fromTop = (summary.highestDepth - depth) / height * static_cast<double>(maxZLevels);
  // Compared before the conversion: an infinite or NaN share has no size_t.
  if (!(fromTop > 0.0)) return 0;
  // The lowest depth gives `maxZLevels` itself, one past the last band, and is put into that band.
  if (!(fromTop < static_cast<double>(maxZLevels - 1))) return maxZLevels - 1;
  return static_cast<std::size_t>(fromTop);
}

ZRange zLevelRange(const PathSummary& summary, std::size_t level) {
  if (!summary.banded) {
    return {summary.levels[level], summary.levels[level]};
  }
  // `level` must be below `zLevelCount`. The last band ends at `lowestDepth` itself, as repeated
  // subtraction could miss it by a rounding error.
  double band = (summary.highestDepth - summary.lowestDepth) / static_cast<double>(maxZLevels);
  double high = summary.highestDepth - band * static_cast<double>(level);
  ZRange range = {level + 1 == maxZLevels ? summary.lowestDepth : high - band, high};
  // The outer bands reach the path's Z extents, which the title block
  // states: a move is coloured by its deepest point, so the upper end of a
  // plunge from above the highest depth is in the top band's colour.
  const Extents& box = summary.extents;
  if (!box.empty && level == 0) range.high = std::max(range.high, box.max.z);
  // A start point widens the box without counting as a depth, so the box may reach below
  // `lowestDepth`.
  if (!box.empty && level + 1 == maxZLevels) range.low = std::min(range.low, box.min.z);
  return range;
}
