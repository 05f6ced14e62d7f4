// The steps set aside for a picture's second pass come back as they were
// written, across the buffer's edges, and a file cut short is noticed.
#include "plot/step_spill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#endif

#include "spilled_groups.h"

namespace {

using Group = TestGroup;

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool samePoint(const Point3& a, const Point3& b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

void expectSameStep(const PathStep& a, const PathStep& b, std::size_t group) {
  EXPECT_EQ(a.kind, b.kind) << group;
  EXPECT_EQ(a.clamped, b.clamped) << group;
  switch (a.kind) {
    case StepKind::start: EXPECT_TRUE(samePoint(a.to, b.to)) << group; break;
    case StepKind::line:
    case StepKind::arc:
      EXPECT_TRUE(samePoint(a.from, b.from)) << group;
      EXPECT_TRUE(samePoint(a.to, b.to)) << group;
      if (a.kind == StepKind::arc) {
        EXPECT_TRUE(sameBits(a.arc.centreX, b.arc.centreX) && sameBits(a.arc.centreY, b.arc.centreY) &&
                    sameBits(a.arc.radius, b.arc.radius) && sameBits(a.arc.startAngle, b.arc.startAngle) &&
                    sameBits(a.arc.sweep, b.arc.sweep))
            << group;
        EXPECT_EQ(a.arc.sweepGuessed, b.arc.sweepGuessed) << group;
      }
      break;
    case StepKind::feed: EXPECT_TRUE(sameBits(a.feed, b.feed)) << group; break;
    case StepKind::problem: break;
  }
}

/// Groups of every kind of step: paths that go on from the last point and
/// ones that do not (a -0 where the last point has 0, too), texts empty,
/// short and longer than the buffer, enough of them to fill it many times
/// and to make the file free what was read several times over.
std::vector<Group> sampleGroups() {
  std::vector<Group> groups;
  PathStep start;
  start.kind = StepKind::start;
  start.to = {1.5, -2.25, 100.0};
  groups.push_back({0, "", {start}});
  Point3 at = start.to;
  for (int i = 1; i < 20000; ++i) {
    Group group{i, "N" + std::to_string(i) + "X" + std::to_string(i * 7), {}};
    if (i % 5 == 0) {
      PathStep feed;
      feed.kind = StepKind::feed;
      feed.feed = 100.0 + i;
      group.steps.push_back(feed);
    }
    PathStep move;
    move.kind = i % 3 == 0 ? StepKind::arc : StepKind::line;
    move.from = at;
    if (i % 7 == 0) move.from.x += 0.01;  // not where the last step ended
    if (i % 11 == 0 && at.z == 0.0) move.from.z = -0.0;
    move.to = {at.x + std::sin(i), at.y + std::cos(i), i % 4 == 0 ? 0.0 : -1.0};
    move.clamped = i % 13 == 0;
    if (move.kind == StepKind::arc) {
      move.arc = {at.x + 0.3, at.y - 0.7, 0.76, 12.5 * i, i % 2 ? -90.0 : 45.5, i % 17 == 0};
    }
    group.steps.push_back(move);
    if (i % 97 == 0) {
      PathStep problem;
      problem.kind = StepKind::problem;
      group.steps.push_back(problem);
    }
    if (i % 5000 == 0) group.text = std::string(3000000 + i, 'T');  // longer than the buffer
    if (i % 4000 == 0) group.steps.clear();
    for (const PathStep& s : group.steps) {
      if (s.kind == StepKind::line || s.kind == StepKind::arc) at = s.to;
    }
    groups.push_back(group);
  }
  return groups;
}

void spillAll(StepSpill& spill, const std::vector<Group>& groups) {
  spillGroups(spill, groups);
}

TEST(StepSpill, GroupsComeBackAsTheyWereWritten) {
  std::vector<Group> groups = sampleGroups();
  StepSpill spill;
  ASSERT_TRUE(openStepSpill(spill));
  spillAll(spill, groups);
  ASSERT_TRUE(rewindStepSpill(spill));
  long long line = -1;
  std::string_view text;
  std::vector<PathStep> steps;
  std::vector<StepEnds> ends;
  std::size_t read = 0;
  // In pieces of groups that end anywhere in the buffer, each taken apart
  // on its own: a step that goes on from the last point finds it in the
  // piece before. (Not pieces of a multiple of 7 groups: every 7th group
  // starts elsewhere, and no piece would begin with one that goes on.)
  SpilledGroups piece;
  while (readSpilledGroups(spill, piece, 778) && piece.groups != 0) {
    SpilledGroupReader reader = readerOf(piece);
    std::size_t inPiece = 0;
    for (; takeSpilledGroup(reader, line, text, steps, ends); ++inPiece) {
      ASSERT_LT(read, groups.size());
      const Group& g = groups[read];
      EXPECT_EQ(line, g.line);
      EXPECT_EQ(text, g.text) << read;
      ASSERT_EQ(steps.size(), g.steps.size()) << read;
      ASSERT_EQ(ends.size(), steps.size());
      for (std::size_t k = 0; k < steps.size(); ++k) {
        expectSameStep(g.steps[k], steps[k], read);
        // An arc's ends as the views would work them out.
        StepEnds expected = stepEnds(g.steps[k]);
        EXPECT_TRUE(samePoint(ends[k].begin, expected.begin) && samePoint(ends[k].end, expected.end)) << read;
        EXPECT_EQ(ends[k].beginOff, expected.beginOff) << read;
        EXPECT_EQ(ends[k].endOff, expected.endOff) << read;
      }
      ++read;
    }
    EXPECT_EQ(inPiece, piece.groups);
  }
  EXPECT_FALSE(spill.failed);
  EXPECT_EQ(read, groups.size());
#ifdef __linux__
  // What was read is freed as the reading goes: the file keeps its size and
  // far fewer of its blocks, where its file system can free a part of it.
  struct stat info {};
  ASSERT_EQ(fstat(fileno(spill.file.get()), &info), 0);
  if (info.st_blocks * 512 >= info.st_size / 2 &&
      fallocate(fileno(spill.file.get()), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, 4096) != 0 &&
      errno == EOPNOTSUPP) {
    GTEST_SKIP() << "the temporary folder's file system frees no part of a file";
  }
  EXPECT_LT(info.st_blocks * 512, info.st_size / 2);
#endif
  // Read once: its bytes are gone, and it cannot be read again.
  EXPECT_FALSE(rewindStepSpill(spill));
}

TEST(StepSpill, AFileCutShortIsAFailure) {
  std::vector<Group> groups = sampleGroups();
  StepSpill spill;
  ASSERT_TRUE(openStepSpill(spill));
  spillAll(spill, groups);
  ASSERT_TRUE(rewindStepSpill(spill));
  // The file loses its last bytes, as a full disk would leave it.
  ASSERT_EQ(std::fseek(spill.file.get(), 0, SEEK_END), 0);
  long size = std::ftell(spill.file.get());
  StepSpill cut;
  ASSERT_TRUE(openStepSpill(cut));
  std::vector<char> bytes(static_cast<std::size_t>(size) - 3);
  ASSERT_EQ(std::fseek(spill.file.get(), 0, SEEK_SET), 0);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), spill.file.get()), bytes.size());
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), cut.file.get()), bytes.size());
  ASSERT_EQ(std::fseek(cut.file.get(), 0, SEEK_SET), 0);
  SpilledGroups piece;
  std::size_t read = 0;
  while (readSpilledGroups(cut, piece, 1000) && piece.groups != 0) read += piece.groups;
  read += piece.groups;  // those before the cut, read whole
  EXPECT_TRUE(cut.failed);
  EXPECT_EQ(read, groups.size() - 1);
  long long line = 0;
  std::string_view text;
  std::vector<PathStep> steps;
  std::vector<StepEnds> ends;
  SpilledGroupReader reader = readerOf(piece);
  std::size_t taken = 0;
  while (takeSpilledGroup(reader, line, text, steps, ends)) ++taken;
  EXPECT_EQ(taken, piece.groups);
}

}  // namespace
