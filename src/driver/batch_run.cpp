#include "driver/batch_run.h"

#include <cstdio>
#include <initializer_list>
#include <string>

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

#ifndef UP2CL_VERSION
#define UP2CL_VERSION "unknown"
#endif

namespace {

constexpr std::string_view standardStream = "-";

/// An output file this run has written, so that no later file of the run
/// writes over it.
struct WrittenOutput {
  FileIdentity identity;
  std::string source;  ///< the file it was made from
};

/// What a batch run works with besides the options: the files it reads,
/// the files it has written and how the files went.
struct BatchRun {
  explicit BatchRun(const BatchOptions& chosen) : options(chosen) {}
  const BatchOptions& options;
  Console console;
  std::vector<FileIdentity> inputs;  ///< every file named on the command line
  std::vector<WrittenOutput> written;
  int converted = 0;     ///< without any message
  int withMessages = 0;  ///< converted, with block messages or warnings
  int failed = 0;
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

/// True, with a message, when `name` is a file this run wrote earlier.
bool writtenBefore(BatchRun& run, std::string_view collision, const std::string& source,
                   const std::string& name) {
  FileIdentity identity = identityOfName(name);
  for (const WrittenOutput& output : run.written) {
    if (sameFile(identity, output.identity)) {
      sayWithNames(run.console, collision, {source, name, output.source});
      return true;
    }
  }
  return false;
}

void recordWritten(BatchRun& run, const std::string& name, const std::string& source) {
  run.written.push_back({identityOfName(name), source});
}

/// Standard output as an output: refused when it is a file this run reads
/// (`up2cl -o - P.UP >> P.UP`).
bool standardOutputUsable(BatchRun& run) {
  useBinaryMode(stdout);
  if (isAnyInput(identityOfOpenFile(stdout), run.inputs)) {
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
  } else if (isAnyInput(identityOfName(svgName), run.inputs)) {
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
  if (isAnyInput(identityOfName(pageName), run.inputs)) {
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
  if (!createOutputFile(page.file, page.name, run.inputs)) {
    return writeFailed(run.console, page.name, page.file.failure, page.file.systemError);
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
    return writeFailed(run.console, page.name, page.file.failure, page.file.systemError);
  }
  if (!commitOutputFile(page.file)) {
    return writeFailed(run.console, page.name, page.file.failure, page.file.systemError);
  }
  recordWritten(run, page.name, source);
  if (!run.options.quiet) {
    sayWithName(run.console, messages::batchFileWritten, page.name);
  }
  return true;
}

/// How one part program went.
enum class FileResult { converted, convertedWithMessages, failed };

/// Converts one part program.
FileResult convertFile(BatchRun& run, const std::string& name) {
  const BatchOptions& options = run.options;
  Console& console = run.console;
  bool fromStandardInput = name == standardStream;
  FileHandle inputFile;
  if (fromStandardInput) {
    useBinaryMode(stdin);
  } else {
    inputFile = openPartProgram(name);
    if (!inputFile) {
      fileFailed(console, name, messages::inputNotFound);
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
  if (!options.output.empty()) {
    state.outputPath = options.output;
  } else {
    state.outputPath = makeBatchOutputName(name, options.outputFolder);
    if (options.profile == OutputProfile::gcode) {
      state.outputPath = makeGcodeName(state.outputPath);
    }
  }
  bool toStandardOutput = state.outputPath == standardStream;

  OutputFile clFile;
  if (toStandardOutput) {
    if (!standardOutputUsable(run)) {
      return FileResult::failed;
    }
  } else if (writtenBefore(run, messages::batchCollision, name, state.outputPath)) {
    return FileResult::failed;
  } else if (!createOutputFile(clFile, state.outputPath, run.inputs)) {
    writeFailed(console, state.outputPath, clFile.failure, clFile.systemError);
    return FileResult::failed;
  }
  // The page is written while the blocks are converted. One that cannot be
  // made is reported; the CL file is still written.
  RunPage page;
  bool pageFailed = options.html && !startRunPage(run, page, name, state.outputPath);
  bool paged = options.html && !pageFailed;
  beginConversion(state, fileReader(fromStandardInput ? stdin : inputFile.get()),
                  toStandardOutput ? stdout : clFile.file.get(), name);
  convertFromStart(state, options.startX, options.startY, options.startZ, paged ? &page.page : nullptr);
  ConversionOutcome outcome = finishConversion(state, clFile);
  if (outcome == ConversionOutcome::readFailed) {
    fileFailed(console, name, outcomeMessage(outcome));
    return FileResult::failed;  // and the page of it goes with the CL file
  }
  if (outcome == ConversionOutcome::writeFailed) {
    writeFailed(console, state.outputPath, clFile.failure, clFile.systemError);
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
  ConversionNotes notes{true, state.warnings.count, state.outsideXyPlane};
  if (options.svg && !drawFile(run, state.outputPath, makePlotName(state.outputPath), notes)) {
    return FileResult::failed;
  }
  if (pageFailed) {
    return FileResult::failed;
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

int usageFailure(Console& console, const ParsedCommandLine& parsed) {
  sayWithName(console, parsed.error, parsed.errorArgument);
  say(console, messages::usageHint);
  return batchUsageError;
}

}  // namespace

int runBatch(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed = parseCommandLine(arguments);
  BatchRun run(parsed.options);
  openConsole(run.console, stdin, stderr);
  if (!parsed.error.empty()) {
    return usageFailure(run.console, parsed);
  }
  const BatchOptions& options = parsed.options;
  if (options.help || options.version) {
    Console standardOutput;
    openConsole(standardOutput, stdin, stdout);
    if (options.help) {
      say(standardOutput, messages::help);
    } else {
      sayWithName(standardOutput, messages::version, UP2CL_VERSION);
    }
    return batchAllConverted;
  }
  for (const std::string& name : options.files) {
    run.inputs.push_back(name == standardStream ? identityOfOpenFile(stdin) : identityOfName(name));
  }
  for (const std::string& name : options.files) {
    FileResult result = FileResult::failed;
    if (options.plot) {
      result = plotFile(run, name) ? FileResult::converted : FileResult::failed;
    } else {
      result = convertFile(run, name);
    }
    ++(result == FileResult::converted               ? run.converted
       : result == FileResult::convertedWithMessages ? run.withMessages
                                                     : run.failed);
    flushConsole(run.console);
  }
  if (options.files.size() > 1 && !options.quiet) {
    saySummary(run);
  }
  bool strictFailure = options.strict && run.withMessages > 0;
  return run.failed > 0 || strictFailure ? batchFileFailed : batchAllConverted;
}
