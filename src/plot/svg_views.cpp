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

/// One view drawn apart: its path, its memory and the marks in it.
struct alignas(64) ViewRun {  // cache lines of its own: the views are drawn by two threads
  PathBuilder* path;
  PlotView view;
  TextSink sink;  ///< in memory
  std::vector<Segment> segments;
  std::vector<PathStep> steps;  ///< of the group at hand
  std::vector<StepEnds> ends;   ///< of its steps
};

/// Reads up to a round of groups; false when the spill could not be read.
bool readRound(StepSpill& spill, Round& round) {
  return readSpilledGroups(spill, round.groups, roundGroups);
}

/// Whether `drawStepPhase` draws anything in `phase` of `step`: the move
/// in phase 1, the dashed pieces before and after it only where an arc's
/// file points miss its circle.
bool phaseDraws(const PathStep& step, const StepEnds& ends, int phase) {
  switch (phase) {
    case 0: return step.kind == StepKind::arc && ends.beginOff;
    case 2: return step.kind == StepKind::arc && ends.endOff;
    default: return true;
  }
}

/// Draws a round in one view, marking which step and phase wrote what.
void drawRoundView(ViewRun& run, const Round& round, const PlotLayout& layout, const PathSummary& summary) {
  std::uint64_t viewBit = run.view == PlotView::plan ? 0 : 1;
  std::uint64_t stepNumber = 0;
  std::uint64_t key = 0;
  std::size_t mark = run.sink.used;
  auto close = [&run, &key, &mark] {
    if (run.sink.used > mark) {
      run.segments.push_back({key, mark, run.sink.used});
      mark = run.sink.used;
    }
  };
  SpilledGroupReader reader = readerOf(round.groups);
  MoveSource source;
  while (takeSpilledGroup(reader, source.line, source.text, run.steps, run.ends)) {
    // The depth the first pass took, from the very same numbers.
    double depth = groupDepth(run.steps.data(), run.steps.size());
    for (std::size_t k = 0; k < run.steps.size(); ++k) {
      const PathStep& step = run.steps[k];
      const StepEnds& ends = run.ends[k];
      ++stepNumber;
      if (step.kind == StepKind::feed || step.kind == StepKind::problem) {
        continue;
      }
      for (int phase = 0; phase < stepPhases; ++phase) {
        if (!phaseDraws(step, ends, phase)) {
          continue;  // most steps draw in one phase: the others cost a call each for nothing
        }
        close();
        key = (stepNumber * stepPhases + static_cast<std::uint64_t>(phase)) * 2 + viewBit;
        drawStepPhase(*run.path, run.view, run.sink, layout, summary, step, ends, depth, source, phase);
      }
    }
  }
  close();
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
  std::array<Round, 2> rounds;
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
  // The plan here, the side view and the reading of the next round each in
  // a thread of its own, and the writing of the last round in a fourth;
  // without threads, all here in turn. Each view draws into two memories
  // in turn: one round is written out while the next is drawn.
  std::array<ViewRun, 2> plans{ViewRun{&drawing.plan, PlotView::plan, {}, {}, {}, {}},
                               ViewRun{&drawing.plan, PlotView::plan, {}, {}, {}, {}}};
  std::array<ViewRun, 2> sides{ViewRun{&drawing.side, PlotView::side, {}, {}, {}, {}},
                               ViewRun{&drawing.side, PlotView::side, {}, {}, {}, {}}};
  JobThread sideThread;
  JobThread readThread;
  JobThread writeThread;
  bool threads = startJobs(sideThread) && startJobs(readThread) && startJobs(writeThread);
  bool whole = true;
  std::size_t current = 0;
  while (rounds[current].groups.groups != 0) {
    Round& now = rounds[current];
    Round& next = rounds[1 - current];
    ViewRun& plan = plans[current];
    ViewRun& side = sides[current];
    bool nextRead = true;
    if (threads) {
      post(sideThread, [&] { drawRoundView(side, now, layout, summary); });
      post(readThread, [&] { nextRead = readRound(spill, next); });
      drawRoundView(plan, now, layout, summary);
      waitFor(sideThread);
      waitFor(readThread);
      waitFor(writeThread);  // the last round written: its memories are free for the next
      post(writeThread, [&plan, &side, &out] { writeRound(plan, side, out); });
    } else {
      drawRoundView(plan, now, layout, summary);
      drawRoundView(side, now, layout, summary);
      nextRead = readRound(spill, next);
      writeRound(plan, side, out);
    }
    if (!nextRead) {
      whole = false;
      break;
    }
    current = 1 - current;
  }
  if (threads) {
    waitFor(writeThread);
  }
  endJobs(sideThread);
  endJobs(readThread);
  endJobs(writeThread);
  return whole;
}
