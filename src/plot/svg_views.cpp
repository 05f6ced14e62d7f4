#include "plot/svg_views.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

/// Groups of a round: enough that handing a round on from stage to stage
/// costs little beside working it, few enough that the rounds the stages
/// hold (`roundSlots` of groups, `slots` of calls, pieces and bytes a view)
/// keep the second pass within a few megabytes. (1 M blocks: rounds of
/// 4,096 or 8,192 groups took as long, in more memory.)
constexpr std::size_t roundGroups = 2048;

/// The memories each stage of the pipeline writes into in turn: one for the
/// stage to write, one for the next stage to read, and two more, so that a
/// stage slowed for a round (its thread preempted, a round of many arcs)
/// does not stop the others at once. (1 M blocks: 0.425 s against 0.448 s
/// with two, 0.441 s with three; peak 9.0 MB against 7.3 MB.)
constexpr std::size_t slots = 4;

/// Rounds of groups in memory: a round's calls, and the pieces merged from
/// them, name texts within its groups, which must stay until the pieces
/// are written. Reading is held at this many rounds ahead of writing (1 M
/// blocks: nine took about as long).
constexpr std::size_t roundSlots = slots + 2;

/// A round's groups as the spill holds them: compact, since one thread
/// reads them in while two others take them apart.
struct alignas(64) Round {  // cache lines of its own: one round is read while earlier ones are recorded
  SpilledGroups groups;
};

/// Bytes of a view's memory that one phase of one step wrote.
struct Segment {
  std::uint64_t key;  ///< (step of the round · phases + phase) · 2 + view: the order of one pass
  std::size_t begin;
  std::size_t end;
};

/// One view's bytes of a round: its memory and the marks in it.
struct alignas(64) ViewRun {  // cache lines of its own: the views are written by two threads
  TextSink sink;              ///< in memory
  std::vector<Segment> segments;
};

/// A round's calls on one view's path, in groups of the step and phase
/// that made them, and what the recording needs for a group.
struct alignas(64) RoundCalls {  // cache lines of its own: recorded by one thread, made by another
  PathCalls calls;
  std::vector<PathStep> steps;  ///< of the group at hand
  std::vector<StepEnds> ends;   ///< of its steps
};

/// The pieces one view's merging handed on from a round's calls.
struct alignas(64) RoundPieces {  // likewise
  PathPieces pieces;
};

/// Reads up to a round of groups; false when the spill could not be read.
bool readRound(StepSpill& spill, Round& round) {
  return readSpilledGroups(spill, round.groups, roundGroups);
}

/// Records a round's calls in one view, each phase in a group of its step
/// and phase.
void recordRound(RoundCalls& round, PlotView view, const Round& groups, const PlotLayout& layout,
                 const PathSummary& summary) {
  PathCalls& calls = round.calls;
  clearPathCalls(calls);
  std::uint64_t viewBit = view == PlotView::plan ? 0 : 1;
  std::uint64_t stepNumber = 0;
  SpilledGroupReader reader = readerOf(groups.groups);
  MoveSource source;
  while (takeSpilledGroup(reader, source.line, source.text, round.steps, round.ends)) {
    // The depth the first pass took, from the very same numbers.
    std::string_view style = stepStyle(summary, groupDepth(round.steps.data(), round.steps.size()));
    for (std::size_t k = 0; k < round.steps.size(); ++k) {
      const PathStep& step = round.steps[k];
      const StepEnds& ends = round.ends[k];
      ++stepNumber;
      for (int phase = 0; phase < stepPhases; ++phase) {
        if (!phaseDraws(step, ends, phase)) {
          continue;  // most steps draw in one phase: the others would cost a group each for nothing
        }
        markPathCalls(calls, (stepNumber * stepPhases + static_cast<std::uint64_t>(phase)) * 2 + viewBit);
        recordStepPhase(calls, view, layout, step, ends, style, source, phase);
      }
    }
  }
}

/// Makes a round's calls on one view's merging. What it still holds of
/// them is copied: the round's groups go once its pieces are written.
void mergeRound(RoundPieces& round, PathMerger& merger, const RoundCalls& calls) {
  clearPathPieces(round.pieces);
  mergeViewCalls(calls.calls, merger, round.pieces);
  keepMergedTexts(merger);
}

/// Writes a round's pieces in one view into its memory, marking which step
/// and phase wrote what. What the writer still holds of them is copied:
/// the pieces, and the round's groups they name, go next.
void writeRoundPieces(ViewRun& run, PathWriter& writer, const RoundPieces& round) {
  PathPieceReader reader = readerOf(round.pieces);
  std::uint64_t key = 0;
  for (;;) {
    std::size_t begin = run.sink.used;
    if (!writePathPieces(reader, writer, run.sink, key)) {
      keepWrittenTexts(writer);
      return;
    }
    if (run.sink.used > begin) {
      run.segments.push_back({key, begin, run.sink.used});
    }
  }
}

/// Writes both views' bytes of a round in the order of their marks, and
/// empties their memory.
void writeRound(ViewRun& plan, ViewRun& side, TextSink& out) {
  std::size_t p = 0;
  std::size_t s = 0;
  std::string_view planText = sinkText(plan.sink);
  std::string_view sideText = sinkText(side.sink);
  while (p < plan.segments.size() || s < side.segments.size()) {
    bool fromPlan = s == side.segments.size() ||
                    (p < plan.segments.size() && plan.segments[p].key < side.segments[s].key);
    const Segment& segment = fromPlan ? plan.segments[p++] : side.segments[s++];
    std::string_view text = fromPlan ? planText : sideText;
    writeSink(out, text.substr(segment.begin, segment.end - segment.begin));
  }
  plan.segments.clear();
  side.segments.clear();
  clearSink(plan.sink);
  clearSink(side.sink);
}

/// The stages of the second pass, each a thread that goes from round to
/// round on its own: a stage waits only for the round it needs from the
/// stage before it, or for the memory it writes into to be free, never for
/// the others at every round. Each stage counts the rounds it is done with;
/// every count is guarded by `lock`, and each stage waits on its own
/// condition (a change wakes only the stages that wait for it).
enum Stage : std::size_t {
  readStage,
  planRecord,
  sideRecord,
  planMerge,
  sideMerge,
  planWrite,
  sideWrite,
  outStage,  ///< both views' bytes written out
  stages
};

struct alignas(64) Pipeline {
  std::mutex lock;
  std::array<std::condition_variable, stages> changed;
  std::array<std::size_t, stages> done{};  ///< rounds each stage is done with
  std::size_t total = SIZE_MAX;            ///< the number of rounds, once the spill is read to its end
  bool failed = false;                     ///< the spill could not be read whole
  bool go = false;                         ///< every thread is started: work may begin
  bool stop = false;                       ///< end at once (a failure, or a thread not started)
};

/// Waits until `ready` holds or the pipeline ends; false when it ends
/// (every round done, or stopped).
template <typename Ready>
bool waitUntil(Pipeline& pipe, std::unique_lock<std::mutex>& held, Stage stage, std::size_t round,
               Ready ready) {
  pipe.changed[stage].wait(held, [&] { return pipe.stop || (pipe.go && (round >= pipe.total || ready())); });
  return !pipe.stop && round < pipe.total;
}

/// Marks `stage` done with `round` and wakes the stages that wait for it.
void finishRound(Pipeline& pipe, Stage stage, std::size_t round, std::initializer_list<Stage> waiting) {
  {
    std::lock_guard<std::mutex> held(pipe.lock);
    pipe.done[stage] = round + 1;
  }
  for (Stage next : waiting) pipe.changed[next].notify_one();
}

/// A stage's rounds from `first` on: each once `ready(round)` holds, worked
/// (`work(round)`, false to end the stage there) and marked done, waking
/// the stages `waiting` for it. Ends when the pipeline does.
template <typename Ready, typename Work>
void runRounds(Pipeline& pipe, Stage stage, std::size_t first, Ready ready, Work work,
               std::initializer_list<Stage> waiting) {
  for (std::size_t r = first;; ++r) {
    {
      std::unique_lock<std::mutex> held(pipe.lock);
      if (!waitUntil(pipe, held, stage, r, [&] { return ready(r); })) {
        return;
      }
    }
    if (!work(r)) {
      return;
    }
    finishRound(pipe, stage, r, waiting);
  }
}

/// Ends the pipeline (`stop`, or `total` once known) for every stage.
void endPipeline(Pipeline& pipe, bool stop, std::size_t total) {
  {
    std::lock_guard<std::mutex> held(pipe.lock);
    pipe.stop = pipe.stop || stop;
    pipe.total = std::min(pipe.total, total);
  }
  for (std::condition_variable& changed : pipe.changed) changed.notify_all();
}

/// Starts a stage's thread; false when it could not be.
bool startStage(std::vector<std::thread>& threads, std::function<void()> stage) {
  try {
    threads.emplace_back(std::move(stage));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace

bool drawSpilledViews(StepSpill& spill, PlotDrawing& drawing, TextSink& out, const PlotLayout& layout,
                      const PathSummary& summary, bool withThreads) {
  std::array<Round, roundSlots> rounds;
  if (!readRound(spill, rounds[0])) {
    return false;
  }
  if (rounds[0].groups.groups < roundGroups) {
    // One round: one pass over both views, straight into `out`.
    SpilledGroupReader reader = readerOf(rounds[0].groups);
    MoveSource source;
    std::vector<PathStep> steps;
    std::vector<StepEnds> ends;
    while (takeSpilledGroup(reader, source.line, source.text, steps, ends)) {
      double depth = groupDepth(steps.data(), steps.size());
      for (const PathStep& step : steps) {
        drawStep(drawing, out, layout, summary, step, depth, source);
      }
    }
    return true;
  }
  // A pipeline of rounds: a round is read, its calls recorded (a view
  // each), merged (a view each), their pieces written into memory (a view
  // each) and both views' bytes written out, each stage in a thread of its
  // own but the last, which is here; without threads, all here in turn. A
  // round's calls and pieces name texts within its groups, which stay in
  // memory until both views have written them (`roundSlots`). Each stage
  // has `slots` memories it writes into in turn.
  std::array<std::array<RoundCalls, slots>, 2> calls;  // [view][round % slots]
  std::array<std::array<RoundPieces, slots>, 2> pieces;
  std::array<std::array<ViewRun, slots>, 2> runs;
  std::array<PathBuilder*, 2> paths{&drawing.plan, &drawing.side};
  constexpr std::array<PlotView, 2> views{PlotView::plan, PlotView::side};
  auto record = [&](std::size_t v, std::size_t r) {  // round r, read into rounds[r % roundSlots]
    recordRound(calls[v][r % slots], views[v], rounds[r % roundSlots], layout, summary);
  };
  auto merge = [&](std::size_t v, std::size_t r) {
    mergeRound(pieces[v][r % slots], paths[v]->merger, calls[v][r % slots]);
  };
  auto write = [&](std::size_t v, std::size_t r) {
    writeRoundPieces(runs[v][r % slots], paths[v]->writer, pieces[v][r % slots]);
  };
  auto writeOut = [&](std::size_t r) { writeRound(runs[0][r % slots], runs[1][r % slots], out); };
  // Rounds 0 to 2 read, 0 and 1 recorded and 0 merged before the rest
  // begins: every stage then has a round at hand.
  for (std::size_t v : {0u, 1u}) record(v, 0);
  if (!readRound(spill, rounds[1])) {
    return false;
  }
  for (std::size_t v : {0u, 1u}) merge(v, 0);
  for (std::size_t v : {0u, 1u}) record(v, 1);
  if (!readRound(spill, rounds[2])) {
    return false;
  }
  std::size_t known = rounds[1].groups.groups == 0 ? 1 : rounds[2].groups.groups == 0 ? 2 : SIZE_MAX;

  Pipeline pipe;
  pipe.total = known;
  pipe.done[readStage] = 3;
  pipe.done[planRecord] = pipe.done[sideRecord] = 2;
  pipe.done[planMerge] = pipe.done[sideMerge] = 1;
  constexpr std::array<Stage, 2> recordStage{planRecord, sideRecord};
  constexpr std::array<Stage, 2> mergeStage{planMerge, sideMerge};
  constexpr std::array<Stage, 2> writeStage{planWrite, sideWrite};
  auto readRounds = [&] {
    // A round is read where both views have written the round that was
    // there: its groups are no longer needed.
    auto slotFree = [&](std::size_t r) {
      return r < roundSlots ||
             (pipe.done[planWrite] > r - roundSlots && pipe.done[sideWrite] > r - roundSlots);
    };
    auto readOne = [&](std::size_t r) {
      bool whole = readRound(spill, rounds[r % roundSlots]);
      if (whole && rounds[r % roundSlots].groups.groups != 0) {
        return true;
      }
      if (!whole) {
        std::lock_guard<std::mutex> held(pipe.lock);
        pipe.failed = true;
      }
      endPipeline(pipe, !whole, r);
      return false;
    };
    runRounds(pipe, readStage, 3, slotFree, readOne, {planRecord, sideRecord});
  };
  auto recordRounds = [&](std::size_t v) {
    runRounds(
        pipe, recordStage[v], 2,
        [&](std::size_t r) {
          return pipe.done[readStage] > r && (r < slots || pipe.done[mergeStage[v]] > r - slots);
        },
        [&](std::size_t r) {
          record(v, r);
          return true;
        },
        {mergeStage[v]});
  };
  auto mergeRounds = [&](std::size_t v) {
    runRounds(
        pipe, mergeStage[v], 1,
        [&](std::size_t r) {
          return pipe.done[recordStage[v]] > r && (r < slots || pipe.done[writeStage[v]] > r - slots);
        },
        [&](std::size_t r) {
          merge(v, r);
          return true;
        },
        {writeStage[v], recordStage[v]});
  };
  auto writeRounds = [&](std::size_t v) {
    runRounds(
        pipe, writeStage[v], 0,
        [&](std::size_t r) {
          return pipe.done[mergeStage[v]] > r && (r < slots || pipe.done[outStage] > r - slots);
        },
        [&](std::size_t r) {
          write(v, r);
          return true;
        },
        {mergeStage[v], outStage, readStage});
  };

  std::vector<std::thread> threads;
  threads.reserve(1 + 3 * 2);  // the vector does not grow once a thread runs
  bool started = withThreads && startStage(threads, readRounds);
  for (std::size_t v : {0u, 1u}) {
    started = started && startStage(threads, [&recordRounds, v] { recordRounds(v); }) &&
              startStage(threads, [&mergeRounds, v] { mergeRounds(v); }) &&
              startStage(threads, [&writeRounds, v] { writeRounds(v); });
  }
  if (started) {
    {
      std::lock_guard<std::mutex> held(pipe.lock);
      pipe.go = true;
    }
    for (std::condition_variable& changed : pipe.changed) changed.notify_all();
    runRounds(
        pipe, outStage, 0,
        [&](std::size_t r) { return pipe.done[planWrite] > r && pipe.done[sideWrite] > r; },
        [&](std::size_t r) {
          writeOut(r);
          return true;
        },
        {planWrite, sideWrite});
  } else {
    endPipeline(pipe, true, 0);  // the threads started end before they begin
  }
  for (std::thread& thread : threads) thread.join();
  if (started) {
    return !pipe.failed;
  }
  // No threads: every stage here in turn, each as far ahead of the writing
  // as the pipeline's memories let it go, so that what a round names is
  // overwritten as early as it could be with threads (and the tests drawing
  // without threads show it, whatever the timing).
  std::size_t read = 3;  // rounds read, recorded and merged above
  std::size_t recorded = 2;
  std::size_t merged = 1;
  for (std::size_t r = 0; r < known; ++r) {
    // Round q goes where round q - roundSlots was, written before round r.
    for (; read < known && read < r + roundSlots; ++read) {
      if (!readRound(spill, rounds[read % roundSlots])) {
        return false;
      }
      if (rounds[read % roundSlots].groups.groups == 0) {
        known = read;
      }
    }
    // Calls go where those of round q - slots were, merged; pieces where
    // those of round m - slots were, written before round r.
    for (; recorded < std::min(read, known) && recorded < merged + slots; ++recorded) {
      for (std::size_t v : {0u, 1u}) record(v, recorded);
    }
    for (; merged < std::min(recorded, known) && merged < r + slots; ++merged) {
      for (std::size_t v : {0u, 1u}) merge(v, merged);
    }
    for (std::size_t v : {0u, 1u}) write(v, r);
    writeOut(r);
  }
  return true;
}
