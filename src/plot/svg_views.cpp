#include "plot/svg_views.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

/// Groups of a round: enough that starting the side view on one costs
/// nothing beside drawing it.
constexpr std::size_t roundGroups = 8192;

/// A round's groups as the spill holds them: compact, since one thread
/// reads them in while two others take them apart.
struct alignas(64) Round {  // cache lines of its own: one round is read while the other is drawn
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
  bool live = false;            ///< recorded from a round of groups
  std::vector<PathStep> steps;  ///< of the group at hand
  std::vector<StepEnds> ends;   ///< of its steps
};

/// The pieces one view's merging handed on from a round's calls.
struct alignas(64) RoundPieces {  // likewise
  PathPieces pieces;
  bool live = false;  ///< merged from a round of groups
};

/// Reads up to a round of groups; false when the spill could not be read.
bool readRound(StepSpill& spill, Round& round) {
  return readSpilledGroups(spill, round.groups, roundGroups);
}

/// Whether `recordStepPhase` records anything in `phase` of `step`: the
/// move in phase 1, the dashed pieces before and after it only where an
/// arc's file points miss its circle.
bool phaseDraws(const PathStep& step, const StepEnds& ends, int phase) {
  switch (phase) {
    case 0: return step.kind == StepKind::arc && ends.beginOff;
    case 2: return step.kind == StepKind::arc && ends.endOff;
    default: return true;
  }
}

/// Records a round's calls in one view, each phase in a group of its step
/// and phase.
void recordRound(RoundCalls& round, PlotView view, const Round& groups, const PlotLayout& layout,
                 const PathSummary& summary) {
  PathCalls& calls = round.calls;
  clearPathCalls(calls);
  round.live = groups.groups.groups != 0;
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
      if (step.kind == StepKind::feed || step.kind == StepKind::problem) {
        continue;
      }
      for (int phase = 0; phase < stepPhases; ++phase) {
        if (!phaseDraws(step, ends, phase)) {
          continue;  // most steps draw in one phase: the others cost a group each for nothing
        }
        markPathCalls(calls, (stepNumber * stepPhases + static_cast<std::uint64_t>(phase)) * 2 + viewBit);
        recordStepPhase(calls, view, layout, step, ends, style, source, phase);
      }
    }
  }
}

/// Makes a round's calls on one view's merging.
void mergeRound(RoundPieces& round, PathMerger& merger, const RoundCalls& calls) {
  clearPathPieces(round.pieces);
  round.live = calls.live;
  mergeViewCalls(calls.calls, merger, round.pieces);
}

/// Writes a round's pieces in one view into its memory, marking which step
/// and phase wrote what.
void writeRoundPieces(ViewRun& run, PathWriter& writer, const RoundPieces& round) {
  PathPieceReader reader = readerOf(round.pieces);
  std::uint64_t key = 0;
  for (;;) {
    std::size_t begin = run.sink.used;
    if (!writePathPieces(reader, writer, run.sink, key)) {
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

/// A thread that does one job at a time, when the caller posts it.
struct alignas(64) JobThread {
  std::mutex lock;
  std::condition_variable changed;
  std::function<void()> job;
  bool posted = false;
  bool ending = false;
  std::thread thread;
};

void runJobs(JobThread& worker) {
  std::unique_lock<std::mutex> held(worker.lock);
  for (;;) {
    worker.changed.wait(held, [&worker] { return worker.posted || worker.ending; });
    if (!worker.posted) {
      return;  // ending
    }
    held.unlock();
    worker.job();
    held.lock();
    worker.posted = false;
    worker.changed.notify_all();
  }
}

/// Starts the thread; false when none could be.
bool startJobs(JobThread& worker) {
  try {
    worker.thread = std::thread([&worker] { runJobs(worker); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void post(JobThread& worker, std::function<void()> job) {
  {
    std::lock_guard<std::mutex> held(worker.lock);
    worker.job = std::move(job);
    worker.posted = true;
  }
  worker.changed.notify_all();
}

void waitFor(JobThread& worker) {
  std::unique_lock<std::mutex> held(worker.lock);
  worker.changed.wait(held, [&worker] { return !worker.posted; });
}

void endJobs(JobThread& worker) {
  if (!worker.thread.joinable()) {
    return;
  }
  {
    std::lock_guard<std::mutex> held(worker.lock);
    worker.ending = true;
  }
  worker.changed.notify_all();
  worker.thread.join();
}

}  // namespace

bool drawSpilledViews(StepSpill& spill, PlotDrawing& drawing, TextSink& out, const PlotLayout& layout,
                      const PathSummary& summary) {
  std::array<Round, 3> rounds;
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
  // A pipeline of rounds, each stage a round behind the one before: the
  // round read (a thread), its calls recorded (a thread a view), merged (a
  // thread a view), their pieces written into memory (the plan here, the
  // side view in a thread) and both views' bytes written out (a thread);
  // without threads, all here in turn. A round's calls name texts within
  // its groups, hence three rounds in memory; the pieces hold copies.
  std::array<RoundCalls, 2> planCalls;
  std::array<RoundCalls, 2> sideCalls;
  std::array<RoundPieces, 2> planPieces;
  std::array<RoundPieces, 2> sidePieces;
  std::array<ViewRun, 2> plans;
  std::array<ViewRun, 2> sides;
  auto record = [&](std::size_t r) {  // round r, read into rounds[r % 3]
    recordRound(planCalls[r % 2], PlotView::plan, rounds[r % 3], layout, summary);
    recordRound(sideCalls[r % 2], PlotView::side, rounds[r % 3], layout, summary);
  };
  auto merge = [&](std::size_t r) {
    mergeRound(planPieces[r % 2], drawing.plan.merger, planCalls[r % 2]);
    mergeRound(sidePieces[r % 2], drawing.side.merger, sideCalls[r % 2]);
  };
  record(0);
  if (!readRound(spill, rounds[1])) {
    return false;
  }
  merge(0);
  record(1);
  if (!readRound(spill, rounds[2])) {
    return false;
  }
  JobThread sideWriteThread;
  JobThread planMergeThread;
  JobThread sideMergeThread;
  JobThread planRecordThread;
  JobThread sideRecordThread;
  JobThread readThread;
  JobThread writeThread;
  bool threads = startJobs(sideWriteThread) && startJobs(planMergeThread) && startJobs(sideMergeThread) &&
                 startJobs(planRecordThread) && startJobs(sideRecordThread) && startJobs(readThread) &&
                 startJobs(writeThread);
  bool whole = true;
  for (std::size_t r = 0; planPieces[r % 2].live; ++r) {
    // Round r is written into memory, r + 1 merged, r + 2 recorded and
    // r + 3 read (where round r was).
    const std::size_t next = r + 1;
    const std::size_t later = r + 2;
    ViewRun& plan = plans[r % 2];
    ViewRun& side = sides[r % 2];
    bool read = true;
    if (threads) {
      post(sideWriteThread, [&] { writeRoundPieces(side, drawing.side.writer, sidePieces[r % 2]); });
      post(planMergeThread,
           [&] { mergeRound(planPieces[next % 2], drawing.plan.merger, planCalls[next % 2]); });
      post(sideMergeThread,
           [&] { mergeRound(sidePieces[next % 2], drawing.side.merger, sideCalls[next % 2]); });
      post(planRecordThread,
           [&] { recordRound(planCalls[later % 2], PlotView::plan, rounds[later % 3], layout, summary); });
      post(sideRecordThread,
           [&] { recordRound(sideCalls[later % 2], PlotView::side, rounds[later % 3], layout, summary); });
      post(readThread, [&] { read = readRound(spill, rounds[r % 3]); });
      writeRoundPieces(plan, drawing.plan.writer, planPieces[r % 2]);
      for (JobThread* stage : {&sideWriteThread, &planMergeThread, &sideMergeThread, &planRecordThread,
                               &sideRecordThread, &readThread, &writeThread}) {
        waitFor(*stage);  // the last round written out too: its memories are free for the next
      }
      post(writeThread, [&plan, &side, &out] { writeRound(plan, side, out); });
    } else {
      writeRoundPieces(plan, drawing.plan.writer, planPieces[r % 2]);
      writeRoundPieces(side, drawing.side.writer, sidePieces[r % 2]);
      merge(next);
      record(later);
      read = readRound(spill, rounds[r % 3]);
      writeRound(plan, side, out);
    }
    if (!read) {
      whole = false;
      break;
    }
  }
  if (threads) {
    waitFor(writeThread);
  }
  for (JobThread* stage : {&sideWriteThread, &planMergeThread, &sideMergeThread, &planRecordThread,
                           &sideRecordThread, &readThread, &writeThread}) {
    endJobs(*stage);
  }
  return whole;
}
