#include "driver/file_conversion.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cl/cl_statements.h"
#include "driver/batch_outputs.h"
#include "driver/batch_report.h"
#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "driver/messages.h"
#include "driver/output_name.h"
#include "io/console.h"
#include "io/files.h"
#include "io/source_text.h"
#include "plot/backplot.h"
#include "plot/html_page.h"
#include "state/converter_state.h"

namespace {

/// Draws one CL file as SVG; false when a line could not be read or the
/// picture not written (the backplot names each problem).
bool drawFile(FileRun& run, const std::string& clName, const std::string& svgName,
              const ConversionNotes& notes = {}) {
  bool toStandardOutput = svgName == standardStream;
  if (toStandardOutput) {
    if (!standardOutputUsable(run.files, run.console)) {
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

/// The name without its folder.
std::string_view withoutFolder(std::string_view path) {
  return path.substr(folderPart(path).size());
}

/// Draws the picture of a conversion beside its CL file `clName`; false
/// (reported) when it could not be written.
bool drawConversion(FileRun& run, MovePicture& picture, const std::string& clName,
                    const ConversionNotes& notes) {
  std::string svgName = makePlotName(clName);
  if (isAnyInput(identityOfName(svgName), run.files.inputs)) {
    return writeFailed(run.console, svgName, OutputFailure::isAnInput, 0);
  }
  if (!drawMovePicture(picture, svgName, withoutFolder(clName), run.console, notes)) {
    return false;
  }
  if (!run.options.quiet) {
    sayWithName(run.console, messages::batchFileWritten, svgName);
  }
  return true;
}

/// Draws one CL file as a page (--plot --html); false as for `drawFile`.
bool drawPage(FileRun& run, const std::string& clName, const std::string& pageName) {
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
bool plotOne(FileRun& run, const std::string& name, bool page, const std::string& output) {
  const BatchOptions& options = run.options;
  std::string_view extension = page ? ".html" : ".svg";
  std::string picture = output;
  if (picture.empty()) {
    picture = placeOutput(name, outputFolderOf(options, run.position),
                          makePlotName(name.substr(folderPart(name).size()), extension));
  }
  if (picture != standardStream &&
      (writtenBefore(run.files, run.console, run.position, messages::batchPlotCollision, name, picture) ||
       !makeOutputFolder(options, run.position, run.console, picture))) {
    return false;
  }
  if (!(page ? drawPage(run, name, picture) : drawFile(run, name, picture))) {
    return false;
  }
  if (picture != standardStream) {
    recordWritten(run.files, run.position, picture, name);
  }
  return true;
}

/// The page of a conversion (--html), written while its blocks are converted.
struct RunPage {
  HtmlPage page;  // first: it holds fields aligned to cache lines
  /// --input-encoding for the page, opened for this conversion alone: the
  /// page's thread decodes with it, so the picture has one of its own.
  SourceEncoding encoding;
  SourceEncoding pictureEncoding;  ///< --input-encoding for the picture
  std::string name;
  OutputFile file;

  RunPage() = default;
  RunPage(const RunPage&) = delete;
  RunPage& operator=(const RunPage&) = delete;
  /// A page not finished (the conversion failed) ends its threads before
  /// its file and its decoder go.
  ~RunPage() {
    abandonHtmlPage(page);
    closeSourceEncoding(encoding);
    closeSourceEncoding(pictureEncoding);
  }
};

/// Makes the page of the part program `source`, whose CL file is `clName`;
/// false (reported) when it cannot be made.
bool startRunPage(FileRun& run, RunPage& page, const std::string& source, const std::string& clName) {
  page.name = makePlotName(clName, ".html");
  page.page.warningsHidden = run.options.noWarnings;
  if (writtenBefore(run.files, run.console, run.position, messages::batchCollision, source, page.name)) {
    return false;
  }
  if (!createOutputFile(page.file, page.name, run.files.inputs)) {
    return writeFailed(run.console, page.name, page.file);
  }
  sinkToOutputFile(page.page.out, page.file);
  if (run.options.toolDiameter > 0.0) {
    page.page.tool = toolText(run.options.toolDiameter, run.options.toolRadius);
  }
  if (!run.options.inputEncoding.empty() && openSourceEncoding(page.encoding, run.options.inputEncoding)) {
    page.page.encoding = &page.encoding;  // the name was checked with the options
  }
  startHtmlPage(page.page, withoutFolder(source), false);
  return true;
}

/// Completes the page once the conversion is done; false (reported) when it
/// could not be written.
bool finishRunPage(FileRun& run, RunPage& page, const std::string& source, const std::string& clName,
                   const std::vector<ConverterState::ProgramMessage>& programMessages) {
  // The plane errors name the CL file as the console does, folder and all.
  finishHtmlPage(page.page, clName, programMessages);
  if (!finishSink(page.page.out)) {
    discardOutputFile(page.file, page.page.out.error);
    return writeFailed(run.console, page.name, page.file);
  }
  if (!commitOutputFile(page.file)) {
    return writeFailed(run.console, page.name, page.file);
  }
  recordWritten(run.files, run.position, page.name, source);
  if (!run.options.quiet) {
    sayWithName(run.console, messages::batchFileWritten, page.name);
  }
  return true;
}

}  // namespace

FileResult convertFile(FileRun& run, const std::string& name) {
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
  state.gcode.feedOption = options.feed;
  state.toolDiameter = options.toolDiameter;
  state.toolRadius = options.toolRadius;
  state.outputPath = clFileName(options, run.position);
  bool toStandardOutput = state.outputPath == standardStream;

  OutputFile clFile;
  if (toStandardOutput) {
    if (!standardOutputUsable(run.files, console)) {
      return FileResult::failed;
    }
  } else if (writtenBefore(run.files, console, run.position, messages::batchCollision, name,
                           state.outputPath) ||
             !makeOutputFolder(options, run.position, console, state.outputPath)) {
    return FileResult::failed;
  } else if (!createOutputFile(clFile, state.outputPath, run.files.inputs)) {
    writeFailed(console, state.outputPath, clFile);
    return FileResult::failed;
  }
  // The page is written while the blocks are converted. One that cannot be
  // made is reported; the CL file is still written.
  // The page and the picture are made only when asked for: a plain
  // conversion runs none of their code (whose pages would add to its memory).
  std::optional<RunPage> page;
  if (options.html || options.svg) {
    page.emplace();  // it holds the decoders of the page and the picture
  }
  bool pageFailed = options.html && !startRunPage(run, *page, name, state.outputPath);
  bool paged = options.html && !pageFailed;
  beginConversion(state, fileReader(fromStandardInput ? stdin : inputFile.get()),
                  toStandardOutput ? stdout : clFile.file.get(), name);
  // The picture takes each block's move as it is converted.
  std::optional<MovePicture> picture;
  if (options.svg) {
    picture.emplace();
    if (!options.inputEncoding.empty() && openSourceEncoding(page->pictureEncoding, options.inputEncoding)) {
      picture->encoding = &page->pictureEncoding;
    }
  }
  convertFromStart(state, options.startX, options.startY, options.startZ, paged ? &page->page : nullptr,
                   picture ? &*picture : nullptr);
  // A CL file under a temporary name may be committed later, with others.
  bool defer = run.deferred != nullptr && !clFile.temporaryName.empty() && !options.svg && !options.html;
  OutputFile notCommitted;
  notCommitted.replaces = clFile.replaces;
  OutputFile& committedHere = defer ? notCommitted : clFile;
  ConversionOutcome outcome = finishConversion(state, committedHere);
  if (outcome == ConversionOutcome::readFailed) {
    fileFailed(console, name, outcomeMessage(outcome));
    return FileResult::failed;  // and the page of it goes with the CL file
  }
  if (outcome == ConversionOutcome::refused) {
    return FileResult::failed;
  }
  if (outcome == ConversionOutcome::writeFailed) {
    writeFailed(console, state.outputPath, committedHere);
    return FileResult::failed;
  }
  if (defer) {
    run.deferred->name = clFile.name;
    run.deferred->file = std::move(clFile.file);
    run.deferred->temporaryName = std::exchange(clFile.temporaryName, std::string());
    run.deferred->replaces = clFile.replaces;
    run.deferredBytes = state.output.handed;
  } else if (!toStandardOutput) {
    recordWritten(run.files, run.position, state.outputPath, name);
    if (!options.quiet) {
      sayWithName(console,
                  state.outsideXyPlane ? messages::batchUnusableFileWritten : messages::batchFileWritten,
                  state.outputPath);
    }
  }
  // Messages about the whole program are warnings: with -w the page lists none, as the console.
  if (paged && !finishRunPage(run, *page, name, state.outputPath,
                              options.noWarnings ? std::vector<ConverterState::ProgramMessage>()
                                                 : state.programMessages)) {
    pageFailed = true;
  }
  ConversionNotes notes;
  notes.known = true;
  notes.warnings = options.noWarnings ? 0 : state.warnings.count;  // as many as the console said
  notes.warningsHidden = options.noWarnings;
  notes.outsideXyPlane = state.outsideXyPlane;
  if (options.toolDiameter > 0.0) {
    notes.tool = toolText(options.toolDiameter, options.toolRadius);
  }
  if (options.svg && !drawConversion(run, *picture, state.outputPath, notes)) {
    return FileResult::pictureFailed;
  }
  if (pageFailed) {
    return FileResult::pictureFailed;
  }
  if (state.outsideXyPlane) {
    return FileResult::unusable;
  }
  if (state.blockMessages > 0) {
    return FileResult::convertedWithErrors;
  }
  // A warning counts (for the summary and --strict) unless -w turned warnings off.
  return options.noWarnings || state.warnings.count == 0 ? FileResult::converted
                                                         : FileResult::convertedWithWarnings;
}

bool plotFile(FileRun& run, const std::string& name) {
  const BatchOptions& options = run.options;
  bool svg = options.svg || !options.html;
  bool done = !svg || plotOne(run, name, false, options.output);
  if (options.html) {
    done = plotOne(run, name, true, svg ? std::string() : options.output) && done;
  }
  return done;
}
