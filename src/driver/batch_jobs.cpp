#include "driver/batch_jobs.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/batch_outputs.h"
#include "driver/command_line.h"
#include "driver/file_conversion.h"
#include "io/console.h"
#include "io/platform.h"

namespace {

void countResult(BatchTally& tally, FileResult result) {
  switch (result) {
    case FileResult::converted: ++tally.converted; break;
    case FileResult::convertedWithWarnings: ++tally.withWarnings; break;
    case FileResult::convertedWithErrors: ++tally.withErrors; break;
    case FileResult::unusable:
      ++tally.withErrors;
      ++tally.unusable;
      break;
    case FileResult::pictureFailed:
      ++tally.withErrors;
      ++tally.picturesFailed;
      break;
    case FileResult::failed: ++tally.failed; break;
  }
}

// Several part programs at once (-j). Each file is converted on a thread of
// its own, with a state of its own and a console that keeps its text in
// memory; the main thread prints each file's text, in the order of the
// files, as soon as that file and every file before it are done, so that the
// console shows what it shows when the files are converted one after
// another. Two files whose CL files may turn out to be the same file are
// never converted at the same time: the later one starts once the earlier
// one is done, so that the collision rule decides as it does one file after
// another, whatever the timing.

/// How many files to convert at once: -j (0: one for each core), at most
/// one for each file and at most 64, so that each may have two temporary
/// files pending at once.
std::size_t filesAtOnce(const BatchOptions& options) {
  std::size_t jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  return std::min({jobs, options.files.size(), maxPendingTemporaries / 2});
}

/// One file converted on a thread of its own.
struct FileJob {
  FileJob(const BatchOptions& options, RunFiles& files) : run{options, files, console} {}
  ConsoleTurn turn;  ///< given when every file before it is printed
  Console console;   ///< its text, held until its turn
  FileRun run;
  FileResult result = FileResult::failed;
  bool done = false;  ///< guarded by the lock of `convertAtOnce`
  std::thread thread;
};

/// Converts the files, up to `jobs` at once, and prints each file's console
/// text in turn. At most `jobs` files are under way, each holding at most
/// about `heldConsoleText` of its text in memory and the rest in an unnamed
/// temporary file, so that a file with many messages holds up no other; the
/// file whose turn it is writes its text itself.
void convertAtOnce(const BatchOptions& options, RunFiles& files, Console& console, BatchTally& tally,
                   std::size_t jobs) {
  const std::vector<std::string>& names = options.files;
  std::vector<std::size_t> waitFor = filesToWaitFor(options);
  std::mutex lock;
  std::condition_variable jobDone;
  std::deque<FileJob> inFlight;  // in the order of the files
  std::size_t next = 0;
  for (std::size_t printed = 0; printed < names.size(); ++printed) {
    for (; next < names.size() && inFlight.size() < jobs && waitFor[next] <= printed; ++next) {
      FileJob& job = inFlight.emplace_back(options, files);
      openConsole(job.run.console, stdin, stderr);  // the console's encoding,
      job.run.console.out.file = nullptr;           // the text held until the file's turn
      job.run.console.turn = &job.turn;
      showProgramTextDecoded(job.run.console, options.inputEncoding);  // a decoder of its own for its thread
      job.run.position = next;
      const std::string& name = names[next];
      try {
        job.thread = std::thread([&job, &lock, &jobDone, &name] {
          FileResult result = convertFile(job.run, name);
          std::lock_guard<std::mutex> hold(lock);
          job.result = result;
          job.done = true;
          jobDone.notify_all();
        });
      } catch (const std::system_error&) {
        job.run.console.turn = nullptr;  // no thread to be had: converted here, its text held whole
        job.result = convertFile(job.run, name);
        job.done = true;
      }
    }
    FileJob& head = inFlight.front();
    giveTurn(head.turn, console.out.file);  // everything before it is printed
    {
      std::unique_lock<std::mutex> hold(lock);
      jobDone.wait(hold, [&head] { return head.done; });
    }
    if (head.thread.joinable()) {
      head.thread.join();
    }
    // The rest of its text (all of it, unless it took its turn), already in the console's encoding.
    writeHeldText(console, head.turn, head.console);
    countResult(tally, head.result);
    inFlight.pop_front();
  }
}

}  // namespace

BatchTally convertFiles(const BatchOptions& options, RunFiles& files, Console& console) {
  BatchTally tally;
  // A backplot of a CL file reports straight to the run's console: --plot goes one file after another.
  std::size_t jobs = filesAtOnce(options);
  if (jobs > 1 && !options.plot) {
    convertAtOnce(options, files, console, tally, jobs);
    return tally;
  }
  FileRun run{options, files, console};
  for (const std::string& name : options.files) {
    FileResult result = FileResult::failed;
    if (options.plot) {
      result = plotFile(run, name) ? FileResult::converted : FileResult::failed;
    } else {
      result = convertFile(run, name);
    }
    countResult(tally, result);
    flushConsole(console);
    ++run.position;
  }
  return tally;
}
