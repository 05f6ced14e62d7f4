#include "plot/backplot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/console.h"
#include "io/files.h"
#include "io/path_name.h"
#include "io/platform.h"
#include "io/source_text.h"
#include "io/text_sink.h"
#include "io/utf8.h"
#include "plot/batch_pipe.h"
#include "plot/cl_reader.h"
#include "plot/packed_bytes.h"
#include "plot/path_summary.h"
#include "plot/plot_messages.h"
#include "plot/plot_report.h"
#include "plot/svg_drawing.h"
#include "plot/svg_page.h"
#include "plot/svg_title_block.h"
#include "plot/svg_views.h"

namespace {

/// The CL file, opened to be read as its bytes are (the reader takes LF and
/// CR LF lines alike); null when it cannot be opened or is a folder.
FileHandle openClFileForReading(const std::string& path) {
  return openPartProgram(path);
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

/// One step of a CL file, its colour depth and the source named in its title.
struct StepGroup {
  std::vector<PathStep> steps;
  double depth = 0.0;
  long long line = 0;
  std::string text;
};

/// A line's text for a title: without its indent and line end.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

/// Reads the next step and its line; false at the end of the path.
bool readGroup(ClReader& reader, StepGroup& group) {
  group.steps.clear();
  PathStep step;
  if (!readStep(reader, step)) {
    return false;
  }
  // The reader is still on the line of this step: nothing was read past it.
  group.line = step.line;
  group.text.clear();
  if (step.kind == StepKind::arc) {
    group.text.append(reader.circleLine).push_back(' ');  // the arc's statement is both its lines
  }
  group.text.append(trimmed(reader.line));
  group.steps.push_back(step);
  group.depth = groupDepth(group.steps.data(), group.steps.size());
  return true;
}

/// Fits the title block of `name` into `layout`, writes the picture's start
/// and gives the drawing of its views: arrows, and moves merged beyond the
/// limit of titles.
PlotDrawing startDrawing(TextSink& svg, PlotLayout& layout, const PathSummary& summary,
                         std::string_view name) {
  fitTitleBlock(layout, summary, name);
  writePageStart(svg, layout, summary, name);
  PlotDrawing drawing;
  drawing.plan.writer.arrows = true;
  drawing.side.writer.arrows = true;
  drawing.plan.writer.mergeRuns = drawing.side.writer.mergeRuns = summary.moves > titledMoveLimit;
  return drawing;
}

/// The second pass of `drawPicture`.
bool drawGroups(ClReader& reader, TextSink& svg, const PathSummary& summary, std::string_view name) {
  PlotLayout layout = layoutFor(summary);
  PlotDrawing drawing = startDrawing(svg, layout, summary, name);
  PathSummary again;  // what this pass learns, to compare with the first
  bool fits = true;
  StepGroup group;
  while (readGroup(reader, group)) {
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
  return drawGroups(reader, svg, summary, name);
}

namespace {

/// True when every byte of `text` is ASCII (then it is UTF-8 too): the
/// usual block, told in a few instructions, eight bytes at a time.
bool isAscii(std::string_view text) {
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    any |= word;
  }
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & 0x8080808080808080ULL) == 0;
}

/// Takes steps that belong together (one block, or one line of a CL file),
/// titled with source line `line` and `text`, into `summary` and `spill`;
/// `ends` holds their `stepEnds`, worked out here once for both.
void addGroupTo(PathSummary& summary, StepSpill& spill, long long line, std::string_view text,
                const std::vector<PathStep>& steps, std::vector<StepEnds>& ends) {
  double depth = groupDepth(steps.data(), steps.size());
  ends.resize(steps.size());
  for (std::size_t k = 0; k < steps.size(); ++k) {
    ends[k] = stepEnds(steps[k]);
    addStep(summary, steps[k], ends[k], depth);
  }
  spillGroup(spill, line, text, steps.data(), ends.data(), steps.size());
}

}  // namespace

void startMovePicture(MovePicture& picture, int decimals, double x, double y, double z) {
  picture.scale = std::pow(10.0, decimals);
  openStepSpill(picture.spill);
  PathStep step = startStep(x, y, z, picture.scale);
  addStep(picture.summary, step, 0.0);
  StepEnds none;  // a start point has no arc
  spillGroup(picture.spill, 0, {}, &step, &none, 1);
}

namespace {

/// A batch: the moves of up to `batchMoves` blocks, each as the bytes of
/// what its steps are made of (`appendMoveSteps`) and its text. Compact,
/// because every byte is written by the conversion's thread and read by
/// another: a copy of the whole `BlockMove` (about 180 bytes) costs the
/// conversion more than the rest of the picture's share of it.
struct MoveBatch {
  PackedBytes bytes;  ///< kept from batch to batch
  std::size_t moves = 0;
};

/// Blocks of a batch: large enough that the thread is woken seldom (a
/// wake-up costs tens of microseconds on a virtual machine: 1 M blocks in
/// batches of 1,024 took 20 ms longer than in batches of 8,192), small
/// enough that the batches in use (at most `batchCount`, about 2 MB) stay
/// within the processor's shared cache.
constexpr std::size_t batchMoves = 8192;
constexpr std::size_t batchCount = 3;

// A batched move's first byte says what follows it: the line (8 bytes),
// the feed with `feedFlag`, the start point unless `sameStartFlag` (it is
// then the last batched move's end), the end point of a move, the arc's
// five numbers, and the text's length (4 bytes) and bytes.
constexpr unsigned kindMask = 0x03;  ///< 0 no motion, 1 linear, 2 arc
constexpr unsigned feedFlag = 0x04;
constexpr unsigned sameStartFlag = 0x08;

/// Appends `move` (of a kind with steps) and `text` to `batch`.
void batchMove(MoveBatch& batch, Point3& last, const BlockMove& move, std::string_view text) {
  bool moves = move.kind == MoveKind::linear || move.kind == MoveKind::arc;
  unsigned tag = move.kind == MoveKind::linear ? 1u : move.kind == MoveKind::arc ? 2u : 0u;
  if (move.feedChanged) tag |= feedFlag;
  bool sameStart = moves && sameBits(Point3{move.startX, move.startY, move.startZ}, last);
  if (sameStart) tag |= sameStartFlag;
  std::size_t size = 1 + sizeof move.line + (move.feedChanged ? sizeof move.feed : 0) +
                     (moves ? (sameStart ? 3 : 6) * sizeof(double) : 0) +
                     (move.kind == MoveKind::arc ? 5 * sizeof(double) : 0) + textBytes(text);
  char* at = batch.bytes.room(size);
  *at++ = static_cast<char>(tag);
  putBytes(at, move.line);
  if (move.feedChanged) putBytes(at, move.feed);
  if (moves) {
    if (!sameStart) {
      putBytes(at, move.startX);
      putBytes(at, move.startY);
      putBytes(at, move.startZ);
    }
    putBytes(at, move.endX);
    putBytes(at, move.endY);
    putBytes(at, move.endZ);
    last = {move.endX, move.endY, move.endZ};
  }
  if (move.kind == MoveKind::arc) {
    putBytes(at, move.arc.centreX);
    putBytes(at, move.arc.centreY);
    putBytes(at, move.arc.radius);
    putBytes(at, move.arc.startAngle);
    putBytes(at, move.arc.sweep);
  }
  putText(at, text);
  batch.bytes.useTo(at);
  ++batch.moves;
}

/// Takes the next move of a batch into `move` (the fields its steps are
/// made of) and its text into `text`.
void unbatchMove(const char*& at, Point3& last, BlockMove& move, std::string_view& text) {
  auto tag = static_cast<unsigned char>(*at++);
  unsigned kind = tag & kindMask;
  move.kind = kind == 1 ? MoveKind::linear : kind == 2 ? MoveKind::arc : MoveKind::none;
  takeBytes(at, move.line);
  move.feedChanged = (tag & feedFlag) != 0;
  if (move.feedChanged) takeBytes(at, move.feed);
  if (kind != 0) {
    if ((tag & sameStartFlag) != 0) {
      move.startX = last.x;
      move.startY = last.y;
      move.startZ = last.z;
    } else {
      takeBytes(at, move.startX);
      takeBytes(at, move.startY);
      takeBytes(at, move.startZ);
    }
    takeBytes(at, move.endX);
    takeBytes(at, move.endY);
    takeBytes(at, move.endZ);
    last = {move.endX, move.endY, move.endZ};
  }
  if (kind == 2) {
    takeBytes(at, move.arc.centreX);
    takeBytes(at, move.arc.centreY);
    takeBytes(at, move.arc.radius);
    takeBytes(at, move.arc.startAngle);
    takeBytes(at, move.arc.sweep);
  }
  text = takeText(at);
}

}  // namespace

/// The first pass over the picture's blocks, beside the conversion: the
/// steps of the batches handed over into the summary and the spill. Without
/// a thread (a program of one batch, or none could be started) the
/// conversion takes each batch in itself. The summary and the spill stay
/// here while the thread writes them, and go back to the picture at the
/// end: next to what the conversion reads for every block (the picture's
/// fields, the batch being filled) they would cost it a cache miss each
/// time. What the thread writes comes first, the pipe (whose batch being
/// filled comes last) after. The padding between them is what keeps them
/// apart, hence the lint exception.
struct alignas(64) PictureWorker {  // NOLINT(clang-analyzer-optin.performance.Padding)
  PathSummary summary;              ///< the picture's, while the batches are taken in
  StepSpill spill;                  ///< the picture's, likewise
  std::vector<PathStep> steps;      ///< the steps of the block at hand
  std::vector<StepEnds> ends;       ///< and their ends
  double scale = 100.0;             ///< the picture's
  Point3 lastEnd;                   ///< of the last move taken in (`unbatchMove`)
  /// The picture's: only this thread decodes with it while the batches are
  /// taken in (an iconv descriptor serves one thread at a time).
  const SourceEncoding* encoding = nullptr;
  std::string decoded;  ///< a block's title decoded, when it had to be
  alignas(64) BatchPipe<MoveBatch> pipe{[this](MoveBatch& batch) { takeIn(batch); }, batchCount};

  /// A block's text as its title shows it: without its indent and line
  /// end, and decoded unless it is plain UTF-8 (old DOS text: the letters
  /// it was written in, not '?' per byte).
  std::string_view shownText(std::string_view text) {
    text = trimmed(text);
    if (encoding == nullptr && (isAscii(text) || isUtf8(text))) {
      return text;
    }
    decoded.clear();
    appendSourceText(decoded, text, encoding != nullptr ? *encoding : SourceEncoding{});
    return decoded;
  }

  /// The first pass over one batch: its blocks' steps into the summary and
  /// the spill, in order.
  void takeIn(MoveBatch& batch) {
    const char* at = batch.bytes.begin();
    BlockMove move;
    std::string_view text;
    for (std::size_t i = 0; i < batch.moves; ++i) {
      unbatchMove(at, lastEnd, move, text);
      text = shownText(text);
      steps.clear();
      appendMoveSteps(move, scale, steps);
      if (!steps.empty()) {
        addGroupTo(summary, spill, move.line, text, steps, ends);
      }
    }
    batch.bytes.used = 0;
    batch.moves = 0;
  }
};

namespace {

/// Every move handed over is in the summary and the spill; the thread is gone.
void finishMoves(MovePicture& picture) {
  PictureWorker* worker = picture.worker.get();
  if (worker == nullptr) {
    return;
  }
  worker->pipe.finish();
  picture.summary = worker->summary;
  picture.spill = std::move(worker->spill);
  picture.worker.reset();
}

}  // namespace

void PictureWorkerEnd::operator()(PictureWorker* worker) const {
  worker->pipe.abandon();  // a picture not drawn: its batches are not needed
  delete worker;
}

void addMoveToPicture(MovePicture& picture, const BlockMove& move, std::string_view text) {
  if (move.kind != MoveKind::linear && move.kind != MoveKind::arc && !move.feedChanged) {
    return;  // no step (`appendMoveSteps`): nothing to take in
  }
  if (!picture.worker) {
    picture.worker.reset(new PictureWorker);
    PictureWorker& worker = *picture.worker;
    worker.scale = picture.scale;
    worker.encoding = picture.encoding;
    worker.summary = picture.summary;
    worker.spill = std::move(picture.spill);
  }
  PictureWorker& worker = *picture.worker;
  MoveBatch& batch = worker.pipe.filling();
  batchMove(batch, picture.lastEnd, move, text);
  if (batch.moves == batchMoves) {
    worker.pipe.handOver();
  }
}

bool drawMovePicture(MovePicture& picture, const std::string& svgPath, std::string_view name,
                     Console& console, const ConversionNotes& notes,
                     const std::vector<FileIdentity>& inputs) {
  finishMoves(picture);
  PathSummary& summary = picture.summary;
  summary.notes = notes;
  if (!rewindStepSpill(picture.spill)) {
    report(console, svgPath, 0, plotMessages::cannotSpill);
    return false;
  }
  bool toStandardOutput = svgPath == "-";
  if (toStandardOutput) {
    useBinaryMode(stdout);
  }
  OutputFile file;
  if (!toStandardOutput && !createOutputFile(file, svgPath, inputs)) {
    reportPictureFailure(console, svgPath, file);
    return false;
  }
  TextSink svg;
  if (toStandardOutput) {
    svg.file = stdout;
  } else {
    sinkToOutputFile(svg, file);
  }
  PlotLayout layout = layoutFor(summary);
  PlotDrawing drawing = startDrawing(svg, layout, summary, name);
  bool whole = drawSpilledViews(picture.spill, drawing, svg, layout, summary);
  writePageEnd(svg, drawing, layout, summary, name);
  bool written = whole && finishSink(svg);
  if (written) {
    written = commitOutputFile(file);
  } else {
    discardOutputFile(file, svg.error);
  }
  if (!written) {
    reportPictureFailure(console, svgPath, file);
  }
  picture.spill = {};
  return written;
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
  // One reading: the file's steps go into the picture as a conversion's
  // moves do, and are drawn by the same code.
  MovePicture picture;
  openStepSpill(picture.spill);
  ClReader reader = fileClReader(cl.get());
  StepGroup group;
  std::vector<StepEnds> ends;
  while (readGroup(reader, group)) {
    for (const PathStep& step : group.steps) {
      if (step.kind == StepKind::problem) {
        report(console, clPath, step.line, step.problem);
      }
    }
    addGroupTo(picture.summary, picture.spill, group.line, group.text, group.steps, ends);
  }
  if (reader.source.readError) {
    report(console, clPath, 0, plotMessages::readError);
  }
  long long problems = picture.summary.problems;
  bool written =
      drawMovePicture(picture, svgPath, shownName(clPath), console, notes, {identityOfOpenFile(cl.get())});
  flushConsole(console);
  return written && !reader.source.readError && problems == 0;
}
