#include "plot/backplot.h"

#include <string_view>

#include "io/console.h"
#include "io/files.h"
#include "io/platform.h"
#include "io/text_sink.h"
#include "plot/cl_reader.h"
#include "plot/path_summary.h"
#include "plot/plot_messages.h"
#include "plot/svg_page.h"

namespace {

/// The CL file, opened to be read as its bytes are (the reader takes LF and
/// CR LF lines alike); null when it cannot be opened or is a folder.
FileHandle openClFileForReading(const std::string& path) {
  return openPartProgram(path);
}

/// The picture, written beside its name and renamed to it when complete (an
/// earlier picture stays as it was until then); false when it cannot be
/// made, also when `path` reaches the CL file it is drawn from.
bool createPictureFile(OutputFile& picture, const std::string& path, std::FILE* clFile) {
  return createOutputFile(picture, path, {identityOfOpenFile(clFile)});
}

/// "PATH:LINE: message" (or "PATH: message" without a line) on the console.
void report(Console& console, const std::string& path, long long line, std::string_view message) {
  sayWithName(console, "%s", path);
  std::string text = line > 0 ? ":" + std::to_string(line) + ": " : ": ";
  text.append(message);
  text.push_back('\n');
  say(console, text);
}

/// Back to the start of the CL file for the next pass; false (reported) when
/// it cannot be read again (a pipe).
bool backToStart(std::FILE* cl, Console& console, const std::string& clPath) {
  if (std::fseek(cl, 0, SEEK_SET) == 0) {
    return true;
  }
  report(console, clPath, 0, plotMessages::cannotReread);
  return false;
}

/// The first pass: the summary, with every problem reported.
PathSummary summarise(std::FILE* cl, Console& console, const std::string& clPath) {
  PathSummary summary;
  ClReader reader = fileClReader(cl);
  PathStep step;
  while (readStep(reader, step)) {
    if (step.kind == StepKind::problem) {
      report(console, clPath, step.line, step.problem);
    }
    addStep(summary, step);
  }
  return summary;
}

/// The name shown in the title block: the CL file's name without its folder.
std::string_view shownName(const std::string& clPath) {
  std::string_view name = clPath;
  std::size_t slash = name.find_last_of(pathSeparators);
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

bool drawPicture(ClReader& reader, TextSink& svg, const PathSummary& summary, std::string_view name) {
  PlotLayout layout = layoutFor(summary);
  writePageStart(svg, layout, summary);
  PlotDrawing drawing;
  PathSummary again;  // what this pass learns, to compare with the first
  bool fits = true;
  PathStep step;
  while (readStep(reader, step)) {
    addStep(again, step);
    if (fitsSummary(summary, step)) {
      drawStep(drawing, svg, layout, summary, step);
    } else {
      fits = false;
    }
  }
  writePageEnd(svg, drawing, layout, summary, name);
  return fits && sameSummary(summary, again);
}

bool drawBackplot(const std::string& clPath, const std::string& svgPath, std::FILE* errors,
                  const ConversionNotes& notes) {
  Console console;
  openConsole(console, nullptr, errors);
  FileHandle cl = openClFileForReading(clPath);
  if (!cl) {
    report(console, clPath, 0, plotMessages::cannotOpen);
    return false;
  }
  // A part program given by mistake is refused at once, not reported line
  // by line.
  ClReader probe = fileClReader(cl.get());
  if (!beginsAsClFile(probe)) {
    report(console, clPath, 0, probe.source.readError ? plotMessages::readError : plotMessages::notClFile);
    return false;
  }
  if (!backToStart(cl.get(), console, clPath)) {
    return false;
  }
  PathSummary summary = summarise(cl.get(), console, clPath);
  summary.notes = notes;
  if (!backToStart(cl.get(), console, clPath)) {
    return false;
  }
  bool toStandardOutput = svgPath == "-";
  if (toStandardOutput) {
    useBinaryMode(stdout);
  }
  OutputFile picture;
  if (!toStandardOutput && !createPictureFile(picture, svgPath, cl.get())) {
    report(console, svgPath, 0, plotMessages::cannotWrite);
    return false;
  }
  TextSink svg;
  svg.file = toStandardOutput ? stdout : picture.file.get();
  if (svg.file == nullptr) {
    report(console, svgPath, 0, plotMessages::cannotWrite);
    return false;
  }
  ClReader reader = fileClReader(cl.get());
  bool unchanged = drawPicture(reader, svg, summary, shownName(clPath));
  bool written = finishSink(svg);
  if (written) {
    written = commitOutputFile(picture);
  } else {
    discardOutputFile(picture, svg.error);
  }
  if (!written) {
    report(console, svgPath, 0, plotMessages::cannotWrite);
  }
  if (reader.source.readError) {
    report(console, clPath, 0, plotMessages::readError);  // not a change of the file
  } else if (!unchanged) {
    report(console, clPath, 0, plotMessages::changedWhileDrawn);
  }
  return written && unchanged && summary.problems == 0;
}
