// Calls on a path recorded, merged later and their pieces written later
// still write what the same calls made at once write, in the groups they
// were marked in.
#include "plot/path_calls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

/// One call as a test states it: a jump, a line or an arc (`arc.radius`
/// above 0), with the key of the group it begins, if any.
struct Call {
  int kind;  // 0 jump, 1 line, 2 arc
  std::string_view style;
  PixelPoint p;
  PixelArc arc;
  MoveSource source;
  std::int64_t key = -1;
};

// Styles, sources and arcs of both senses change from call to call and
// stay the same over several: the recording leaves out what repeats. A
// group that hands nothing on (a point within tolerance of the last), and
// groups that begin with a change of style.
std::vector<Call> sampleCalls(const std::string& texts) {
  std::string_view a(texts.data(), 3);
  std::string_view b(texts.data() + 3, 3);
  PixelArc ccw{{10, 10}, 5, 1.0, false, {15, 10}};
  PixelArc cw{{10, 10}, 5, 0.5, true, {10, 15}};
  return {
      {0, {}, {1, 2}, {}, {}, 6},
      {1, "z0", {30, 2}, {}, {1, a}},
      {1, "z0", {31, 40}, {}, {1, a}, 12},
      {1, "z0", {60, 41}, {}, {2, b}},
      {2, "z1", {}, ccw, {2, b}, 13},
      {2, "z1", {}, cw, {3, a}},
      {0, {}, {90, 90}, {}, {}},
      {1, "off", {95, 30}, {}, {3, a}, 20},
      {1, "z1", {0, 0}, {}, {3, a}},
      {2, "z1", {}, cw, {4, b}, 27},
      {1, "z1", {0.1, 0}, {}, {4, b}, 30},
      {1, "z2", {0, 50}, {}, {5, a}, 33},
      {1, "z2", {0, 50.1}, {}, {5, a}, 36},
      {1, "z0", {40, 50}, {}, {6, b}, 39},
  };
}

void makeAtOnce(const Call& call, PathBuilder& path, TextSink& out) {
  switch (call.kind) {
    case 0:
      pathMove(path, out, path.merger.style.empty() ? "z0" : std::string_view(path.merger.style), call.p);
      break;
    case 1: pathLine(path, out, call.style, call.p, call.source); break;
    default: pathArc(path, out, call.style, call.arc, call.source); break;
  }
}

void record(const Call& call, PathCalls& calls) {
  if (call.key >= 0) markPathCalls(calls, static_cast<std::uint64_t>(call.key));
  switch (call.kind) {
    case 0: recordJump(calls, call.p); break;
    case 1: recordLine(calls, call.style, call.p, call.source); break;
    default: recordArc(calls, call.style, call.arc, call.source); break;
  }
}

TEST(PathCalls, PlayedAsTheSameCallsMadeAtOnceInTheGroupsTheyWereMarkedIn) {
  std::string texts = "N10N20";
  std::vector<Call> sample = sampleCalls(texts);
  for (bool arrows : {false, true}) {
    TextSink direct;
    PathBuilder atOnce;
    atOnce.writer.arrows = arrows;
    // The expected groups: the bytes each marked run of calls writes.
    std::vector<std::pair<std::uint64_t, std::string>> expected;
    std::uint64_t key = 0;
    std::size_t from = 0;
    for (const Call& call : sample) {
      if (call.key >= 0) {
        expected.emplace_back(key, std::string(sinkText(direct).substr(from)));
        from = direct.used;
        key = static_cast<std::uint64_t>(call.key);
      }
      makeAtOnce(call, atOnce, direct);
    }
    expected.emplace_back(key, std::string(sinkText(direct).substr(from)));
    expected.erase(expected.begin());  // nothing before the first call's mark
    finishPath(atOnce, direct);

    PathCalls calls;
    clearPathCalls(calls);
    for (const Call& call : sample) record(call, calls);
    TextSink played;
    PathBuilder later;
    later.writer.arrows = arrows;
    playPathCalls(calls, later.merger, later.pieces, "z0");
    PathPieceReader reader = readerOf(later.pieces);
    std::vector<std::pair<std::uint64_t, std::string>> groups;
    std::uint64_t groupKey = 0;
    std::size_t begin = played.used;
    while (writePathPieces(reader, later.writer, played, groupKey)) {
      groups.emplace_back(groupKey, std::string(sinkText(played).substr(begin)));
      begin = played.used;
    }
    clearPathPieces(later.pieces);
    finishPath(later, played);
    // What counts is which group wrote which bytes: a group that wrote
    // nothing (or handed nothing on, and so is not there) marks nothing.
    auto written = [](std::vector<std::pair<std::uint64_t, std::string>> list) {
      std::erase_if(list, [](const auto& group) { return group.second.empty(); });
      return list;
    };
    EXPECT_EQ(written(groups), written(expected)) << arrows;
    EXPECT_EQ(sinkText(played), sinkText(direct)) << arrows;

    // Emptied, the same calls record the same bytes again.
    std::string first(calls.bytes.begin(), calls.bytes.end());
    clearPathCalls(calls);
    for (const Call& call : sample) record(call, calls);
    EXPECT_EQ(std::string(calls.bytes.begin(), calls.bytes.end()), first);
  }
}

}  // namespace
