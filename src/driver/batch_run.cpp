#include "driver/batch_run.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "cl/cl_statements.h"
#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "driver/messages.h"
#include "driver/output_name.h"
#include "io/console.h"
#include "io/files.h"
#include "io/platform.h"
#include "plot/backplot.h"
#include "plot/html_page.h"
#include "state/converter_state.h"

namespace {

constexpr std::string_view standardStream = "-";

/// An output file this run has written, so that no later file of the run
/// writes over it.
struct WrittenOutput {
  FileIdentity identity;
  std::string source;        ///< the file it was made from
  std::size_t position = 0;  ///< the place of `source` among the files
};

/// The files of a run: the ones it reads and the ones it has written so far,
/// shared by the files converted at once (-j), hence the lock.
struct RunFiles {
  std::vector<FileIdentity> inputs;   ///< every file named on the command line
  bool standardInputClosed = false;   ///< closed at the start: it is the null device now
  bool standardOutputClosed = false;  ///< closed at the start: it is the null device now
  std::mutex lock;                    ///< guards `written`
  std::vector<WrittenOutput> written;
};

/// What a batch run works with besides the options: its files, the console
/// and how the files went. A file converted on a thread of its own has one
/// of these too, with a console of its own.
struct BatchRun {
  BatchRun(const BatchOptions& chosen, RunFiles& shared) : options(chosen), files(shared) {}
  const BatchOptions& options;
  RunFiles& files;
  Console console;
  std::size_t position = 0;  ///< the place of the file being done among the files
  int converted = 0;         ///< without any message
  int withMessages = 0;      ///< converted, with block messages or warnings (or a failed picture)
  int failed = 0;
  int picturesFailed = 0;  ///< converted, but a picture or page of it could not be written
};

/// Writes a text whose "%s" slots stand, in turn, for `names`.
void sayWithNames(Console& console, std::string_view text, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    std::size_t slot = text.find("%s");
    say(console, text.substr(0, slot));
    sayWithName(console, "%s", name);
    text.remove_prefix(slot + 2);
  }
  say(console, text);
}

/// Reports a failure about `file`: "FILE: message".
bool fileFailed(Console& console, std::string_view file, std::string_view message) {
  sayWithName(console, messages::batchFileFailure, file);
  std::size_t text = message.find_first_not_of(' ');  // the dialogue's indent is not wanted here
  say(console, message.substr(text == std::string_view::npos ? message.size() : text));
  return false;
}

/// Reports an output that could not be made or completed, with the cause.
bool writeFailed(Console& console, const std::string& name, OutputFailure failure, int systemError) {
  if (failure == OutputFailure::system && systemError == 0) {
    return fileFailed(console, name, messages::cannotWriteOutput);  // the system gave no cause
  }
  sayWithName(console, messages::batchCannotWrite, name);
  if (failure == OutputFailure::isAnInput) {
    say(console, messages::causeIsAnInput);
  } else if (failure == OutputFailure::notAFile) {
    say(console, messages::causeNotAFile);
  } else {
    say(console, systemErrorText(systemError));
    say(console, "\n");
  }
  return false;
}

/// Reports an output file that could not be made or completed, with the
/// cause it gives (see outputFailureCause).
bool writeFailed(Console& console, const std::string& name, const OutputFile& output) {
  if (output.failure != OutputFailure::folderClosed) {
    return writeFailed(console, name, output.failure, output.systemError);
  }
  sayWithName(console, messages::batchCannotWrite, name);
  say(console, outputFailureCause(output));
  say(console, "\n");
  return false;
}

/// Reports a part program that could not be opened: "not found" only when it
/// is not there, otherwise the system's cause (a folder, no permission).
bool openFailed(Console& console, const std::string& name, int systemError) {
  if (systemError == ENOENT || systemError == 0) {
    return fileFailed(console, name, messages::inputNotFound);
  }
  sayWithName(console, messages::batchCannotOpenInput, name);
  say(console, systemErrorText(systemError));
  say(console, "\n");
  return false;
}

/// True, with a message, when `name` is a file that an earlier file of the
/// run was written to (files converted at once may have written later ones).
bool writtenBefore(BatchRun& run, std::string_view collision, const std::string& source,
                   const std::string& name) {
  FileIdentity identity = identityOfName(name);
  std::lock_guard<std::mutex> hold(run.files.lock);
  for (const WrittenOutput& output : run.files.written) {
    if (output.position < run.position && sameFile(identity, output.identity)) {
      sayWithNames(run.console, collision, {source, name, output.source});
      return true;
    }
  }
  return false;
}

void recordWritten(BatchRun& run, const std::string& name, const std::string& source) {
  FileIdentity identity = identityOfName(name);
  std::lock_guard<std::mutex> hold(run.files.lock);
  run.files.written.push_back({identity, source, run.position});
}

/// Reports that standard output was closed when the program started.
bool sayStandardOutputClosed(Console& console) {
  sayWithName(console, messages::batchCannotWrite, standardStream);
  say(console, messages::causeStandardOutputClosed);
  return false;
}

/// Standard output as an output: refused when it was closed at the start
/// (what is written would go to the null device) or is a file this run reads
/// (`up2cl -o - P.UP >> P.UP`).
bool standardOutputUsable(BatchRun& run) {
  if (run.files.standardOutputClosed) {
    return sayStandardOutputClosed(run.console);
  }
  useBinaryMode(stdout);
  if (isAnyInput(identityOfOpenFile(stdout), run.files.inputs)) {
    return writeFailed(run.console, std::string(standardStream), OutputFailure::isAnInput, 0);
  }
  return true;
}

/// Draws one CL file as SVG; false when a line could not be read or the
/// picture not written (the backplot names each problem).
bool drawFile(BatchRun& run, const std::string& clName, const std::string& svgName,
              const ConversionNotes& notes = {}) {
  bool toStandardOutput = svgName == standardStream;
  if (toStandardOutput) {
    if (!standardOutputUsable(run)) {
      return false;
    }
  } else if (isAnyInput(identityOfName(svgName), run.files.inputs)) {
    return writeFailed(run.console, svgName, OutputFailure::isAnInput, 0);
  }
  flushConsole(run.console);  // the backplot reports on the same stream
  if (!drawBackplot(clName, svgName, run.console.out.file, notes)) {
    return false;
  }
  if (!run.options.quiet && !toStandardOutput) {
    sayWithName(run.console, messages::batchFileWritten, svgName);
  }
  return true;
}

/// Draws one CL file as a page (--plot --html); false as for `drawFile`.
bool drawPage(BatchRun& run, const std::string& clName, const std::string& pageName) {
  if (isAnyInput(identityOfName(pageName), run.files.inputs)) {
    return writeFailed(run.console, pageName, OutputFailure::isAnInput, 0);
  }
  flushConsole(run.console);  // the page reports on the same stream
  if (!drawHtmlBackplot(clName, pageName, run.console.out.file)) {
    return false;
  }
  if (!run.options.quiet) {
    sayWithName(run.console, messages::batchFileWritten, pageName);
  }
  return true;
}

/// Draws one picture of a CL file named on the command line: the SVG, or
/// with `page` its page; `output` is the name -o gave, or empty.
bool plotOne(BatchRun& run, const std::string& name, bool page, const std::string& output) {
  const BatchOptions& options = run.options;
  std::string_view extension = page ? ".html" : ".svg";
  std::string picture = output;
  if (picture.empty()) {
    picture = placeOutput(name, options.outputFolder,
                          makePlotName(name.substr(folderPart(name).size()), extension));
  }
  if (picture != standardStream && writtenBefore(run, messages::batchPlotCollision, name, picture)) {
    return false;
  }
  if (!(page ? drawPage(run, name, picture) : drawFile(run, name, picture))) {
    return false;
  }
  if (picture != standardStream) {
    recordWritten(run, picture, name);
  }
  return true;
}

/// Draws a CL file named on the command line (--plot): its SVG, its page
/// (--html), or both (--svg --html; then -o names the SVG).
bool plotFile(BatchRun& run, const std::string& name) {
  const BatchOptions& options = run.options;
  bool svg = options.svg || !options.html;
  bool done = !svg || plotOne(run, name, false, options.output);
  if (options.html) {
    done = plotOne(run, name, true, svg ? std::string() : options.output) && done;
  }
  return done;
}

/// The page of a conversion (--html), written while its blocks are converted.
struct RunPage {
  std::string name;
  OutputFile file;
  HtmlPage page;
};

/// The name without its folder.
std::string_view withoutFolder(std::string_view path) {
  return path.substr(folderPart(path).size());
}

/// Makes the page of the part program `source`, whose CL file is `clName`;
/// false (reported) when it cannot be made.
bool startRunPage(BatchRun& run, RunPage& page, const std::string& source, const std::string& clName) {
  page.name = makePlotName(clName, ".html");
  if (writtenBefore(run, messages::batchCollision, source, page.name)) {
    return false;
  }
  if (!createOutputFile(page.file, page.name, run.files.inputs)) {
    return writeFailed(run.console, page.name, page.file);
  }
  page.page.out.file = page.file.file.get();
  startHtmlPage(page.page, withoutFolder(source), false);
  return true;
}

/// Completes the page once the conversion is done; false (reported) when it
/// could not be written.
bool finishRunPage(BatchRun& run, RunPage& page, const std::string& source, const std::string& clName) {
  finishHtmlPage(page.page, withoutFolder(clName));
  if (!finishSink(page.page.out)) {
    discardOutputFile(page.file, page.page.out.error);
    return writeFailed(run.console, page.name, page.file);
  }
  if (!commitOutputFile(page.file)) {
    return writeFailed(run.console, page.name, page.file);
  }
  recordWritten(run, page.name, source);
  if (!run.options.quiet) {
    sayWithName(run.console, messages::batchFileWritten, page.name);
  }
  return true;
}

/// How one part program went.
enum class FileResult {
  converted,
  convertedWithMessages,
  pictureFailed,  ///< the CL file is written, its picture or page is not: that is its message
  failed,
};

/// The name of the CL file (or G-code) made from the part program `name`.
std::string clFileName(const BatchOptions& options, const std::string& name) {
  if (!options.output.empty()) {
    return options.output;
  }
  std::string clName = makeBatchOutputName(name, options.outputFolder);
  return options.profile == OutputProfile::gcode ? makeGcodeName(clName) : clName;
}

/// Converts one part program.
FileResult convertFile(BatchRun& run, const std::string& name) {
  const BatchOptions& options = run.options;
  Console& console = run.console;
  bool fromStandardInput = name == standardStream;
  FileHandle inputFile;
  if (fromStandardInput) {
    if (run.files.standardInputClosed) {
      sayWithName(console, messages::batchCannotOpenInput, name);
      say(console, messages::causeStandardInputClosed);
      return FileResult::failed;
    }
    useBinaryMode(stdin);
  } else {
    errno = 0;
    inputFile = openPartProgram(name);
    if (!inputFile) {
      openFailed(console, name, errno);
      return FileResult::failed;
    }
  }
  ConverterState state;
  state.console = &console;
  state.messageSource = name;
  state.warnings.checked = true;
  state.warnings.shown = !options.noWarnings;
  state.arcOutput = options.arcOutput;
  state.arcTolerance = options.arcTolerance;
  state.profile = options.profile;
  state.lineEnd = options.lineEnd;
  state.outputPath = clFileName(options, name);
  bool toStandardOutput = state.outputPath == standardStream;

  OutputFile clFile;
  if (toStandardOutput) {
    if (!standardOutputUsable(run)) {
      return FileResult::failed;
    }
  } else if (writtenBefore(run, messages::batchCollision, name, state.outputPath)) {
    return FileResult::failed;
  } else if (!createOutputFile(clFile, state.outputPath, run.files.inputs)) {
    writeFailed(console, state.outputPath, clFile);
    return FileResult::failed;
  }
  // The page is written while the blocks are converted. One that cannot be
  // made is reported; the CL file is still written.
  RunPage page;
  bool pageFailed = options.html && !startRunPage(run, page, name, state.outputPath);
  bool paged = options.html && !pageFailed;
  beginConversion(state, fileReader(fromStandardInput ? stdin : inputFile.get()),
                  toStandardOutput ? stdout : clFile.file.get(), name);
  // The picture names the block of each move: the CL lines of each block
  // are counted now, and the part program is read again beside the CL file.
  ConversionNotes notes;
  if (options.svg && !fromStandardInput) {
    notes.partProgram = name;
  }
  convertFromStart(state, options.startX, options.startY, options.startZ, paged ? &page.page : nullptr,
                   notes.partProgram.empty() ? nullptr : &notes.blocks);
  ConversionOutcome outcome = finishConversion(state, clFile);
  if (outcome == ConversionOutcome::readFailed) {
    fileFailed(console, name, outcomeMessage(outcome));
    return FileResult::failed;  // and the page of it goes with the CL file
  }
  if (outcome == ConversionOutcome::writeFailed) {
    writeFailed(console, state.outputPath, clFile);
    return FileResult::failed;
  }
  if (!toStandardOutput) {
    recordWritten(run, state.outputPath, name);
    if (!options.quiet) {
      sayWithName(console, messages::batchFileWritten, state.outputPath);
    }
  }
  if (paged && !finishRunPage(run, page, name, state.outputPath)) {
    pageFailed = true;
  }
  notes.known = true;
  notes.warnings = state.warnings.count;
  notes.outsideXyPlane = state.outsideXyPlane;
  if (options.svg && !drawFile(run, state.outputPath, makePlotName(state.outputPath), notes)) {
    return FileResult::pictureFailed;
  }
  if (pageFailed) {
    return FileResult::pictureFailed;
  }
  // A warning counts as a message (for the summary and --strict) unless -w turned warnings off.
  bool quietFile = state.blockMessages == 0 && (options.noWarnings || state.warnings.count == 0);
  return quietFile ? FileResult::converted : FileResult::convertedWithMessages;
}

void saySummary(BatchRun& run) {
  std::string converted = std::to_string(run.converted + run.withMessages);
  std::string withMessages = std::to_string(run.withMessages);
  std::string failed = std::to_string(run.failed);
  if (run.options.plot) {
    sayWithNames(run.console, messages::batchPlotSummary, {converted, failed});
  } else {
    sayWithNames(run.console, messages::batchSummary, {converted, withMessages, failed});
  }
}

void countResult(BatchRun& run, FileResult result) {
  switch (result) {
    case FileResult::converted: ++run.converted; break;
    case FileResult::convertedWithMessages: ++run.withMessages; break;
    case FileResult::pictureFailed:
      ++run.withMessages;
      ++run.picturesFailed;
      break;
    case FileResult::failed: ++run.failed; break;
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

/// The file-name part of `path` as neither case nor the spelling of letters
/// beyond ASCII tells it apart (a file system may not either): ASCII letters
/// in lower case, and each run of bytes from 0x80 up as one mark.
std::string nameKey(std::string_view path) {
  std::string key = "n";
  for (char c : path.substr(folderPart(path).size())) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      if (key.back() != '\x80') {
        key.push_back('\x80');
      }
    } else {
      key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
  }
  return key;
}

/// For each file, how many files before it must be done before it starts:
/// up to the last earlier file whose CL file may be the same file. That is
/// one of the same name in any folder (a folder may be a link, the names
/// may differ in case only), or the same existing file; and a CL file
/// written through a link or to a device may be any file, so such a file
/// waits for every file before it and every file after it waits for it.
std::vector<std::size_t> filesToWaitFor(const BatchOptions& options) {
  std::vector<std::size_t> waitFor;
  std::map<std::string, std::size_t> lastWithKey;  // key -> that file's position + 1
  std::size_t lastThrough = 0;                     // the last written through, position + 1
  for (std::size_t position = 0; position < options.files.size(); ++position) {
    std::string clName = clFileName(options, options.files[position]);
    std::vector<std::string> keys = {nameKey(clName)};
    if (FileIdentity existing = identityOfName(clName); existing.regular) {
      keys.push_back("i" + std::to_string(existing.device) + ":" + std::to_string(existing.number));
    }
    std::size_t wait = lastThrough;
    if (inspectOutputName(clName).kind == OutputNameKind::writeThrough) {
      wait = position;
      lastThrough = position + 1;
    }
    for (const std::string& key : keys) {
      std::size_t& last = lastWithKey[key];
      wait = std::max(wait, last);
      last = position + 1;
    }
    waitFor.push_back(wait);
  }
  return waitFor;
}

/// One file converted on a thread of its own.
struct FileJob {
  FileJob(const BatchOptions& options, RunFiles& files) : run(options, files) {}
  BatchRun run;
  ConsoleTurn turn;  ///< given when every file before it is printed
  FileResult result = FileResult::failed;
  bool done = false;  ///< guarded by the lock of `convertAtOnce`
  std::thread thread;
};

/// Converts the files of `run`, up to `jobs` at once, and prints each
/// file's console text in turn. At most `jobs` files are under way, each
/// holding at most about `heldConsoleText` of its text: a file with more
/// waits for its turn, and the file whose turn it is writes its text itself.
void convertAtOnce(BatchRun& run, std::size_t jobs) {
  const std::vector<std::string>& names = run.options.files;
  std::vector<std::size_t> waitFor = filesToWaitFor(run.options);
  std::mutex lock;
  std::condition_variable jobDone;
  std::deque<FileJob> inFlight;  // in the order of the files
  std::size_t next = 0;
  for (std::size_t printed = 0; printed < names.size(); ++printed) {
    for (; next < names.size() && inFlight.size() < jobs && waitFor[next] <= printed; ++next) {
      FileJob& job = inFlight.emplace_back(run.options, run.files);
      openConsole(job.run.console, stdin, stderr);  // the console's encoding,
      job.run.console.out.file = nullptr;           // the text held until the file's turn
      job.run.console.turn = &job.turn;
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
    giveTurn(head.turn, run.console.out.file);  // everything before it is printed
    {
      std::unique_lock<std::mutex> hold(lock);
      jobDone.wait(hold, [&head] { return head.done; });
    }
    if (head.thread.joinable()) {
      head.thread.join();
    }
    // The rest of its text (all of it, unless it took its turn), already in the console's encoding.
    writeSink(run.console.out, sinkText(head.run.console.out));
    clearSink(head.run.console.out);
    flushConsole(run.console);
    countResult(run, head.result);
    inFlight.pop_front();
  }
}

/// With --svg or --html, the first CL file to be written to a device (by -o or its own name, also through
/// a link), or empty: the picture reads the CL file back, and a device gives nothing back; the page would
/// be named after the device (/dev/null.html).
std::string clFileOnADevice(const BatchOptions& options) {
  if (!(options.svg || options.html) || options.plot) {
    return {};
  }
  for (const std::string& name : options.files) {
    std::string clName = clFileName(options, name);
    if (clName != standardStream && inspectOutputName(clName).device) {
      return clName;
    }
  }
  return {};
}

int usageFailure(Console& console, const ParsedCommandLine& parsed) {
  sayWithName(console, parsed.error, parsed.errorArgument);
  say(console, messages::usageHint);
  return batchUsageError;
}

}  // namespace

int runBatch(const std::vector<std::string>& arguments, const StandardDescriptors& start) {
  ParsedCommandLine parsed = parseCommandLine(arguments);
  RunFiles files;
  files.standardInputClosed = start.inputWasClosed;
  files.standardOutputClosed = start.outputWasClosed;
  BatchRun run(parsed.options, files);
  openConsole(run.console, stdin, stderr);
  if (!parsed.error.empty()) {
    return usageFailure(run.console, parsed);
  }
  const BatchOptions& options = parsed.options;
  if (options.help || options.version) {
    if (files.standardOutputClosed) {
      return sayStandardOutputClosed(run.console) ? batchAllConverted : batchFileFailed;
    }
    if (int error = 0; !printHelpOrVersion(options, error)) {
      writeFailed(run.console, std::string(standardStream), OutputFailure::system, error);
      return batchFileFailed;
    }
    return batchAllConverted;
  }
  if (std::string device = clFileOnADevice(options); !device.empty()) {
    parsed.error = options.svg ? messages::usageSvgOfDevice : messages::usageHtmlOfDevice;
    parsed.errorArgument = device;
    return usageFailure(run.console, parsed);
  }
  for (const std::string& name : options.files) {
    run.files.inputs.push_back(name == standardStream ? identityOfOpenFile(stdin) : identityOfName(name));
  }
  // A backplot and a page report straight to the run's console: --plot, --svg and --html go one file
  // after another.
  std::size_t jobs = filesAtOnce(options);
  if (jobs > 1 && !options.plot && !options.svg && !options.html) {
    convertAtOnce(run, jobs);
  } else {
    for (const std::string& name : options.files) {
      FileResult result = FileResult::failed;
      if (options.plot) {
        result = plotFile(run, name) ? FileResult::converted : FileResult::failed;
      } else {
        result = convertFile(run, name);
      }
      countResult(run, result);
      flushConsole(run.console);
      ++run.position;
    }
  }
  if (options.files.size() > 1 && !options.quiet) {
    saySummary(run);
  }
  bool strictFailure = options.strict && run.withMessages > 0;
  bool messagesLost = consoleWriteFailed();  // standard error went away (SIGPIPE ignored) or is full
  return run.failed > 0 || run.picturesFailed > 0 || strictFailure || messagesLost ? batchFileFailed
                                                                                   : batchAllConverted;
}
