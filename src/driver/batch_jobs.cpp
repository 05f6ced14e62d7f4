#include "driver/batch_jobs.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/batch_outputs.h"
#include "driver/batch_report.h"
#include "driver/command_line.h"
#include "driver/file_conversion.h"
#include "driver/messages.h"
#include "io/commit_group.h"
#include "io/console.h"
#include "io/files.h"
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

// Several part programs (-j, or with commit groups). Each file is converted
// on a thread of its own, with a state of its own and a console that keeps
// its text until its turn; the main thread prints each file's text, in the
// order of the files, once that file and every file before it are done and
// their CL files committed, so that the console shows what it shows when the
// files are converted one after another. A file's CL file is committed with
// those of the files done before and after it (see CommitGroup): one sync of
// the disk for many small files, and its "written" line only once it is
// there. A file that waits for an earlier one (see filesToWaitFor) starts
// once that one is printed, so that everything is decided as one file after
// another decides it, whatever the timing.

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
  OutputFile output;  ///< its CL file, complete, until its group is committed
  FileResult result = FileResult::failed;
  std::thread thread;
  bool ownThread = false;  ///< converted on `thread`, which also gives the CL file its name
  // Guarded by the lock of `convertAtOnce`:
  bool done = false;               ///< converted
  bool synced = false;             ///< its group is being committed: its CL file is to be synced and named
  bool named = false;              ///< its CL file has taken its name (or failed)
  std::condition_variable commit;  ///< `synced` is set
};

/// Prints what a file done (and committed) still holds, and its "written"
/// line when its CL file was committed with a group, or why it was not.
void printFile(FileJob& job, Console& console, BatchTally& tally) {
  writeHeldText(console, job.turn, job.console);
  const std::string& name = job.output.name;
  if (!name.empty()) {
    if (job.output.failure == OutputFailure::none) {
      recordWritten(job.run.files, job.run.position, name, job.run.options.files[job.run.position]);
      if (!job.run.options.quiet) {
        sayWithName(console,
                    job.result == FileResult::unusable ? messages::batchUnusableFileWritten
                                                       : messages::batchFileWritten,
                    name);
      }
    } else {
      writeFailed(console, name, job.output);
      job.result = FileResult::failed;
    }
    flushConsole(console);
  }
  countResult(tally, job.result);
}

/// Converts the files, up to `jobs` at once, and prints each file's console
/// text in turn. At most `jobs` files are under way, each holding at most
/// about `heldConsoleText` of its text in memory and the rest in an unnamed
/// temporary file, so that a file with many messages holds up no other; the
/// file whose turn it is writes its text itself. With `grouped`, the CL files
/// are committed in groups: a file's thread waits until its group is
/// committed, then syncs its CL file and gives it its name, all the files of
/// the group at once.
void convertAtOnce(const BatchOptions& options, RunFiles& files, Console& console, BatchTally& tally,
                   std::size_t jobs, bool grouped, const FileWork& work) {
  const std::vector<std::string>& names = options.files;
  std::vector<std::size_t> waitFor = filesToWaitFor(options);
  // Each file under way holds a temporary file, and so does each in the group.
  std::size_t groupFiles = std::max<std::size_t>(1, maxPendingTemporaries - jobs);
  std::mutex lock;
  std::condition_variable jobDone;  // a file is converted, or its CL file named
  std::deque<FileJob> queue;        // in the order of the files: first the group's, then those under way
  std::size_t inGroup = 0;          // the first files of `queue`, done, whose CL files are in `group`
  CommitGroup group;
  std::size_t next = 0;
  std::size_t printed = 0;
  auto commitAndPrint = [&] {
    startGroupData(group);
    {
      std::lock_guard<std::mutex> hold(lock);
      for (std::size_t i = 0; i < inGroup; ++i) {
        queue[i].synced = true;
        queue[i].commit.notify_one();
      }
    }
    for (std::size_t i = 0; i < inGroup; ++i) {
      if (!queue[i].ownThread && queue[i].output.file) {
        takeName(queue[i].output);  // made here: named here
      }
    }
    {
      std::unique_lock<std::mutex> hold(lock);
      jobDone.wait(hold, [&] {
        return std::all_of(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(inGroup),
                           [](const FileJob& job) { return job.named || !job.ownThread; });
      });
    }
    syncGroupFolders(group);
    for (; inGroup > 0; --inGroup, ++printed) {
      FileJob& job = queue.front();
      if (job.thread.joinable()) {
        job.thread.join();
      }
      printFile(job, console, tally);
      queue.pop_front();
    }
  };
  // Starts files while fewer than `jobs` are under way, as far as what is
  // printed allows.
  auto startFiles = [&] {
    for (; next < names.size() && queue.size() - inGroup < jobs && queue.size() < jobs + groupFiles &&
           waitFor[next] <= printed;
         ++next) {
      FileJob& job = queue.emplace_back(options, files);
      openConsole(job.console, stdin, stderr);  // the console's encoding,
      job.console.out.file = nullptr;           // the text held until the file's turn
      job.console.turn = &job.turn;
      showProgramTextDecoded(job.console, options.inputEncoding);  // a decoder of its own for its thread
      job.run.position = next;
      job.run.deferred = grouped ? &job.output : nullptr;
      const std::string& name = names[next];
      try {
        job.thread = std::thread([&job, &lock, &jobDone, &name, &work] {
          FileResult result = work(job.run, name);
          bool toName = job.output.file != nullptr;
          std::unique_lock<std::mutex> hold(lock);
          job.result = result;
          job.done = true;
          jobDone.notify_all();
          if (toName) {
            job.commit.wait(hold, [&job] { return job.synced; });
            hold.unlock();
            takeName(job.output);
            hold.lock();
          }
          job.named = true;
          jobDone.notify_all();
        });
        job.ownThread = true;
      } catch (const std::system_error&) {
        job.console.turn = nullptr;  // no thread to be had: converted here, its text held whole
        job.result = work(job.run, name);
        job.done = true;
      }
    }
  };
  while (printed < names.size()) {
    startFiles();
    if (inGroup == queue.size()) {
      commitAndPrint();  // nothing under way: the next file waits for these
      continue;
    }
    FileJob& head = queue[inGroup];
    if (inGroup == 0) {
      giveTurn(head.turn, console.out.file);  // everything before it is printed
    }
    {
      std::unique_lock<std::mutex> hold(lock);
      if (inGroup == 0) {
        jobDone.wait(hold, [&head] { return head.done; });
      } else if (!jobDone.wait_until(hold, groupDeadline(group), [&head] { return head.done; })) {
        hold.unlock();
        commitAndPrint();  // the group waited long enough for this file
        continue;
      }
    }
    if (head.output.file) {
      addToGroup(group, head.output, head.run.deferredBytes);
    }
    ++inGroup;
    if (groupDue(group, groupFiles)) {
      startFiles();  // the next files are converted while the group is committed
      commitAndPrint();
    }
  }
}

}  // namespace

BatchTally convertFiles(const BatchOptions& options, RunFiles& files, Console& console) {
  BatchTally tally;
  // A backplot of a CL file reports straight to the run's console: --plot goes one file after another.
  // Several part programs go through the commit groups (a file's picture and page need its CL file
  // under its name: they are committed file by file), one file after another too.
  std::size_t jobs = filesAtOnce(options);
  bool grouped = options.files.size() > 1 && !options.svg && !options.html;
  if (!options.plot && (jobs > 1 || grouped)) {
    convertAtOnce(options, files, console, tally, jobs, grouped, convertFile);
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

BatchTally doFiles(const BatchOptions& options, RunFiles& files, Console& console, const FileWork& work) {
  BatchTally tally;
  std::size_t jobs = filesAtOnce(options);
  if (jobs > 1) {
    convertAtOnce(options, files, console, tally, jobs, false, work);
    return tally;
  }
  FileRun run{options, files, console};
  for (const std::string& name : options.files) {
    countResult(tally, work(run, name));
    flushConsole(console);
    ++run.position;
  }
  return tally;
}
