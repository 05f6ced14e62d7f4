#include "plot/backplot.h"

#include <string_view>
#include <vector>

#include "io/block_reader.h"
#include "io/console.h"
#include "io/files.h"
#include "io/path_name.h"
#include "io/platform.h"
#include "io/text_sink.h"
#include "plot/cl_reader.h"
#include "plot/path_summary.h"
#include "plot/plot_messages.h"
#include "plot/plot_report.h"
#include "plot/svg_drawing.h"
#include "plot/svg_page.h"
#include "plot/svg_title_block.h"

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

/// "PATH: cannot write the picture", with the system's cause when it gave one.
void reportPictureFailure(Console& console, const std::string& path, const OutputFile& picture) {
  std::string text(plotMessages::cannotWrite);
  if (std::string cause = outputFailureCause(picture); !cause.empty()) {
    text.append(": ");
    text.append(cause);
  }
  report(console, path, 0, text);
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

/// The blocks of the part program in step with the lines of the CL file it
/// gave: which block a CL line belongs to, and, when the part program is
/// read again beside it, that block's line and text. Holds one block.
struct BlockWalk {
  const BlockLines* blocks = nullptr;  ///< null: the blocks are not known (a CL file alone)
  BlockLinesCursor cursor;
  long long begin = 0;    ///< first CL line of the current block
  long long end = 0;      ///< first CL line after it
  long long ordinal = 0;  ///< the current block, from 1 (0: none yet)
  bool ended = false;     ///< past the last block
  FileHandle program;     ///< the part program, when it is read for the texts
  BlockReader reader;
  Block block;           ///< the current block as read again
  bool hasText = false;  ///< `block` is the current block
};

BlockWalk blockWalk(const ConversionNotes& notes, bool withTexts) {
  BlockWalk walk;
  if (!notes.known || notes.partProgram.empty()) {
    return walk;
  }
  walk.blocks = &notes.blocks;
  walk.cursor = blockLinesCursor(notes.blocks);
  walk.begin = notes.blocks.preamble + 1;
  walk.end = walk.begin;
  if (withTexts) {
    walk.program = openPartProgram(notes.partProgram);
    if (walk.program) {
      walk.reader = fileReader(walk.program.get());
    }
  }
  return walk;
}

/// The block that CL line `line` belongs to (0: none, as for the header,
/// FINI, or a CL file alone). Lines come in increasing order.
long long blockOf(BlockWalk& walk, long long line) {
  if (walk.blocks == nullptr || line < walk.begin) {
    return 0;
  }
  while (!walk.ended && line >= walk.end) {
    long long lines = 0;
    if (!nextBlockLines(walk.cursor, lines)) {
      walk.ended = true;
      break;
    }
    walk.begin = walk.end;
    walk.end += lines;
    ++walk.ordinal;
    // Every block is read, also those that gave no line, to stay in step.
    walk.hasText = walk.program && readBlock(walk.reader, walk.block);
  }
  return walk.ended ? 0 : walk.ordinal;
}

/// The steps of one block (or one step where no block is known), their
/// colour depth and the source named in their titles.
struct StepGroup {
  std::vector<PathStep> steps;
  double depth = 0.0;
  long long line = 0;
  std::string text;
  PathStep held;  ///< the first step of the next group, read already
  bool hasHeld = false;
};

/// A line's text for a title: without its indent and line end.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

/// Reads the next group of steps; false at the end of the path.
bool readGroup(ClReader& reader, BlockWalk& walk, StepGroup& group) {
  group.steps.clear();
  PathStep step;
  if (group.hasHeld) {
    step = group.held;
    group.hasHeld = false;
  } else if (!readStep(reader, step)) {
    return false;
  }
  // The reader is still on the line of this step: nothing was read past it.
  group.line = step.line;
  group.text.clear();
  if (step.kind == StepKind::arc) {
    group.text.append(reader.circleLine).push_back(' ');  // the arc's statement is both its lines
  }
  group.text.append(trimmed(reader.line));
  long long block = blockOf(walk, step.line);
  group.steps.push_back(step);
  if (block != 0) {
    if (walk.hasText) {
      group.line = walk.block.line;
      group.text.assign(trimmed(walk.block.text));
    }
    while (readStep(reader, step)) {
      if (blockOf(walk, step.line) != block) {
        group.held = step;
        group.hasHeld = true;
        break;
      }
      group.steps.push_back(step);
    }
  }
  group.depth = groupDepth(group.steps.data(), group.steps.size());
  return true;
}

/// The first pass: the summary, with every problem reported.
PathSummary summarise(std::FILE* cl, Console& console, const std::string& clPath,
                      const ConversionNotes& notes) {
  PathSummary summary;
  ClReader reader = fileClReader(cl);
  BlockWalk walk = blockWalk(notes, false);
  StepGroup group;
  while (readGroup(reader, walk, group)) {
    for (const PathStep& step : group.steps) {
      if (step.kind == StepKind::problem) {
        report(console, clPath, step.line, step.problem);
      }
      addStep(summary, step, group.depth);
    }
  }
  return summary;
}

/// The second pass, as `drawPicture`, the moves titled with their blocks
/// when `walk` knows them.
bool drawGroups(ClReader& reader, TextSink& svg, const PathSummary& summary, std::string_view name,
                BlockWalk& walk) {
  PlotLayout layout = layoutFor(summary);
  fitTitleBlock(layout, summary, name);
  writePageStart(svg, layout, summary);
  PlotDrawing drawing;
  drawing.plan.arrows = true;
  drawing.side.arrows = true;
  PathSummary again;  // what this pass learns, to compare with the first
  bool fits = true;
  StepGroup group;
  while (readGroup(reader, walk, group)) {
    MoveSource source{group.line, group.text};
    for (const PathStep& step : group.steps) {
      addStep(again, step, group.depth);
      if (fitsSummary(summary, step, group.depth)) {
        drawStep(drawing, svg, layout, summary, step, group.depth, source);
      } else {
        fits = false;
      }
    }
  }
  writePageEnd(svg, drawing, layout, summary, name);
  return fits && sameSummary(summary, again);
}

/// The name shown in the title block: the CL file's name without its folder.
std::string_view shownName(const std::string& clPath) {
  return fileNamePart(clPath);
}

}  // namespace

bool drawPicture(ClReader& reader, TextSink& svg, const PathSummary& summary, std::string_view name) {
  BlockWalk alone;
  return drawGroups(reader, svg, summary, name, alone);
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
  PathSummary summary = summarise(cl.get(), console, clPath, notes);
  summary.notes = notes;
  if (!backToStart(cl.get(), console, clPath)) {
    return false;
  }
  bool toStandardOutput = svgPath == "-";
  if (toStandardOutput) {
    useBinaryMode(stdout);
  }
  // The picture takes its name only complete (as a CL file does): a full disk
  // or a signal leaves an earlier picture as it was.
  OutputFile picture;
  if (!toStandardOutput && !createPictureFile(picture, svgPath, cl.get())) {
    reportPictureFailure(console, svgPath, picture);
    return false;
  }
  TextSink svg;
  svg.file = toStandardOutput ? stdout : picture.file.get();
  if (svg.file == nullptr) {
    report(console, svgPath, 0, plotMessages::cannotWrite);
    return false;
  }
  ClReader reader = fileClReader(cl.get());
  BlockWalk walk = blockWalk(notes, true);
  bool unchanged = drawGroups(reader, svg, summary, shownName(clPath), walk);
  bool written = finishSink(svg);
  if (written) {
    written = commitOutputFile(picture);
  } else {
    discardOutputFile(picture, svg.error);
  }
  if (!written) {
    reportPictureFailure(console, svgPath, picture);
  }
  if (reader.source.readError) {
    report(console, clPath, 0, plotMessages::readError);  // not a change of the file
  } else if (!unchanged) {
    report(console, clPath, 0, plotMessages::changedWhileDrawn);
  }
  return written && unchanged && summary.problems == 0;
}
