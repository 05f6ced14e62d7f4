// A large picture's views drawn at once write what one pass over both
// views writes, byte for byte.
#include "plot/svg_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "spilled_groups.h"

namespace {

using Group = TestGroup;

/// A path of `count` blocks: lines and arcs at several depths (so that the
/// style changes), arcs whose file points miss their circle, guessed arcs,
/// feeds, and blocks that draw nothing.
std::vector<Group> samplePath(int count) {
  std::vector<Group> groups;
  PathStep start;
  start.kind = StepKind::start;
  groups.push_back({0, "", {start}});
  Point3 at;
  for (int i = 1; i <= count; ++i) {
    Group group{i, "N" + std::to_string(i), {}};
    if (i % 9 == 0) {
      PathStep feed;
      feed.kind = StepKind::feed;
      feed.feed = 100.0 * (i % 4);
      group.steps.push_back(feed);
    }
    PathStep move;
    move.from = at;
    double z = -static_cast<double>((i / 50) % 4);
    if (i % 3 == 0) {
      move.kind = StepKind::arc;
      double radius = 2.0 + (i % 11);
      double startAngle = 37.0 * i;
      double sweep = (i % 2 == 0 ? 1.0 : -1.0) * (20.0 + (i % 300));
      double a = clRadians(startAngle);
      move.arc = {
          at.x - radius * std::cos(a), at.y - radius * std::sin(a), radius, startAngle, sweep, i % 29 == 0};
      move.to = arcEnd(move.arc, z);
      if (i % 13 == 0) move.to.x += 0.5;  // the file's end point off the circle
    } else {
      move.kind = StepKind::line;
      move.to = {at.x + 7.0 * std::sin(i * 0.7) + (i % 5 == 0 ? 0.001 : 0.0), at.y + 5.0 * std::cos(i * 1.3),
                 z};
    }
    if (i % 17 != 0) {  // now and then a block without motion
      group.steps.push_back(move);
      at = move.to;
    }
    groups.push_back(group);
  }
  return groups;
}

std::string drawnInOnePass(const std::vector<Group>& groups, const PathSummary& summary) {
  PlotLayout layout = layoutFor(summary);
  PlotDrawing drawing;
  drawing.plan.writer.arrows = drawing.side.writer.arrows = true;
  drawing.plan.writer.mergeRuns = drawing.side.writer.mergeRuns = summary.moves > titledMoveLimit;
  TextSink out;
  for (const Group& g : groups) {
    double depth = groupDepth(g.steps.data(), g.steps.size());
    MoveSource source{g.line, g.text};
    for (const PathStep& step : g.steps) drawStep(drawing, out, layout, summary, step, depth, source);
  }
  finishDrawing(drawing, out);
  return takeSinkText(out);
}

void spillAll(StepSpill& spill, const std::vector<Group>& groups) {
  EXPECT_TRUE(openStepSpill(spill));
  spillGroups(spill, groups);
  EXPECT_TRUE(rewindStepSpill(spill));
}

/// What `drawSpilledViews` writes of the spilled groups, or "failed".
std::string drawnFrom(StepSpill& spill, const PathSummary& summary, bool withThreads) {
  PlotLayout layout = layoutFor(summary);
  PlotDrawing drawing;
  drawing.plan.writer.arrows = drawing.side.writer.arrows = true;
  drawing.plan.writer.mergeRuns = drawing.side.writer.mergeRuns = summary.moves > titledMoveLimit;
  TextSink out;
  if (!drawSpilledViews(spill, drawing, out, layout, summary, withThreads)) {
    return "failed";
  }
  finishDrawing(drawing, out);
  return takeSinkText(out);
}

std::string drawnApart(const std::vector<Group>& groups, const PathSummary& summary, bool withThreads) {
  StepSpill spill;
  spillAll(spill, groups);
  return drawnFrom(spill, summary, withThreads);
}

PathSummary summaryOf(const std::vector<Group>& groups) {
  PathSummary summary;
  for (const Group& g : groups) {
    double depth = groupDepth(g.steps.data(), g.steps.size());
    for (const PathStep& step : g.steps) addStep(summary, step, depth);
  }
  return summary;
}

TEST(SvgViews, DrawnAtOnceAsInOnePass) {
  // Fewer blocks than a round (one pass anyway), one, two and three rounds
  // exactly and a block more (the pipeline's start and end; a path of
  // `count` blocks is `count` + 1 groups, rounds are 2,048 groups), several
  // rounds titled per move, and a picture whose runs are merged; with the
  // pipeline's threads and with every stage in turn on one thread.
  for (int count : {1000, 2047, 4095, 6143, 6144, 15000, 30000}) {
    std::vector<Group> groups = samplePath(count);
    PathSummary summary = summaryOf(groups);
    std::string expected = drawnInOnePass(groups, summary);
    ASSERT_GT(expected.size(), 10000u);
    for (bool withThreads : {true, false}) {
      EXPECT_TRUE(drawnApart(groups, summary, withThreads) == expected)
          << count << " blocks" << (withThreads ? "" : ", no threads");
    }
  }
}

TEST(SvgViews, ASpillCutShortFailsWhereverItEnds) {
  // Cut in the first rounds (read before the pipeline starts) and in a
  // later one (read by its thread while the others draw): the drawing says
  // so and ends, with its threads and without.
  std::vector<Group> groups = samplePath(30000);
  PathSummary summary = summaryOf(groups);
  StepSpill whole;
  spillAll(whole, groups);
  ASSERT_EQ(std::fseek(whole.file.get(), 0, SEEK_END), 0);
  auto size = static_cast<std::size_t>(std::ftell(whole.file.get()));
  std::vector<char> bytes(size);
  ASSERT_EQ(std::fseek(whole.file.get(), 0, SEEK_SET), 0);
  ASSERT_EQ(std::fread(bytes.data(), 1, size, whole.file.get()), size);
  for (double share : {0.05, 0.1, 0.15, 0.2, 0.7, 0.999}) {
    for (bool withThreads : {true, false}) {
      StepSpill cut;
      ASSERT_TRUE(openStepSpill(cut));
      auto kept = static_cast<std::size_t>(share * static_cast<double>(size));
      ASSERT_EQ(std::fwrite(bytes.data(), 1, kept, cut.file.get()), kept);
      ASSERT_EQ(std::fseek(cut.file.get(), 0, SEEK_SET), 0);
      EXPECT_EQ(drawnFrom(cut, summary, withThreads), "failed")
          << share << (withThreads ? "" : ", no threads");
      EXPECT_TRUE(cut.failed);
    }
  }
}

}  // namespace
