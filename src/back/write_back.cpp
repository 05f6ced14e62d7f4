#include "back/write_back.h"

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "back/arc_split.h"
#include "back/back_messages.h"
#include "back/cl_source_reader.h"
#include "back/feed_choice.h"
#include "back/gcode_reader.h"
#include "back/legacy_cl.h"
#include "back/line_source.h"
#include "back/up_writer.h"
#include "cl/number_format.h"
#include "io/files.h"

namespace {

constexpr std::string_view standardStream = "-";

/// A number with `decimals` decimals, as the CL file writes numbers.
std::string fixed(double value, int decimals) {
  char text[maxFixedLength];
  return std::string(text, formatFixed(value, decimals, text));
}

/// `text` with its "%s" slots filled in turn.
std::string filled(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string result;
  for (std::string_view value : values) {
    std::size_t slot = text.find("%s");
    if (slot == std::string_view::npos) break;
    result.append(text.substr(0, slot));
    result.append(value);
    text.remove_prefix(slot + 2);
  }
  result.append(text);
  return result;
}

/// The run of one source: where it reports and what it has said.
struct SourceRun {
  Console& console;
  const std::string& source;
  const WriteBackOptions& options;
  WriteBackOutcome outcome;
  double lastFeed = -1.0;  ///< the feed last coded, mm/min
  int lastCode = 0;
  bool inchesTold = false;
};

std::string where(const SourceRun& run, long long line) {
  return run.source + ":" + std::to_string(line);
}

void warn(SourceRun& run, long long line, const std::string& text) {
  ++run.outcome.warnings;
  if (!run.options.warningsShown) return;
  sayWithName(run.console, backTexts::warning, where(run, line));
  say(run.console, text);
}

/// The feed code of a feed, warned about where it is not exact.
int feedCode(SourceRun& run, double feed, long long line) {
  if (feed == run.lastFeed) return run.lastCode;
  FeedChoice choice = chooseFeedCode(feed);
  if (choice.clamped) {
    warn(run, line, filled(backTexts::feedClamped, {fixed(feed, 1)}));
  } else if (!choice.exact) {
    warn(
        run, line,
        filled(backTexts::feedRounded, {fixed(feed, 4), std::to_string(choice.code), fixed(choice.feed, 2)}));
  }
  run.lastFeed = feed;
  run.lastCode = choice.code;
  return choice.code;
}

std::array<long long, 3> rounded(const ExactPoint& point) {
  return {roundToGrid(point[0]), roundToGrid(point[1]), roundToGrid(point[2])};
}

std::string startText(const std::array<long long, 3>& start) {
  return fixed(gridToMillimetres(start[0]), 2) + "," + fixed(gridToMillimetres(start[1]), 2) + "," +
         fixed(gridToMillimetres(start[2]), 2);
}

/// The point the converter is given as -s: the grid point in single precision.
std::array<float, 3> asTyped(const std::array<long long, 3>& start) {
  return {static_cast<float>(gridToMillimetres(start[0])), static_cast<float>(gridToMillimetres(start[1])),
          static_cast<float>(gridToMillimetres(start[2]))};
}

bool failed(SourceRun& run) {
  sayWithName(run.console, backTexts::notConverted, run.source);
  return false;
}

/// What a source is, from its first line that is not blank.
enum class SourceKind { gcode, cl, legacyCl };

SourceKind kindOf(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (line == "2 3 ##") return SourceKind::legacyCl;
  std::size_t word = line.find_first_not_of(" \t");
  line.remove_prefix(word == std::string_view::npos ? line.size() : word);
  if (line.starts_with("$$")) return SourceKind::cl;
  std::size_t letters = 0;
  while (letters < line.size() &&
         ((line[letters] >= 'A' && line[letters] <= 'Z') || (line[letters] >= 'a' && line[letters] <= 'z'))) {
    ++letters;
  }
  // A CL statement: a word of two letters or more, then '/' (PARTNO/, FROM/, GOTO/ …).
  return letters >= 2 && letters < line.size() && line[letters] == '/' ? SourceKind::cl : SourceKind::gcode;
}

void refuseLine(SourceRun& run, long long line, const std::string& word, std::string_view why) {
  sayWithName(run.console, backTexts::refusedLine, where(run, line));
  say(run.console, word + ": " + std::string(why) + "\n");
}

bool readFailed(SourceRun& run, const LineSource& lines) {
  sayWithName(run.console, backTexts::readFailed, run.source);
  say(run.console, systemErrorText(lines.error) + "\n");
  return failed(run);
}

/// One line of the source as read, small enough to pass between threads by
/// the million: what it gives and where; its arc and its words (rare) lie in
/// the batch beside it.
struct ReadItem {
  long long number = 0;            ///< its line
  std::array<long long, 3> end{};  ///< the move's end, rounded
  double feed = 0.0;               ///< mm/min in force
  double dwellSeconds = 0.0;
  std::uint32_t arc = 0;    ///< 1 + the index of its arc in the batch, or 0
  std::uint32_t words = 0;  ///< 1 + the index of its line in the batch (words passed over, a refusal), or 0
  SourceMoveKind kind = SourceMoveKind::line;
  ArcPlane plane = ArcPlane::xy;
  bool moves = false;   ///< it holds a move (or a dwell)
  bool inches = false;  ///< the source is in inches from this line on
  bool helix = false;   ///< an arc in the XY plane whose Z changes
};

/// Lines read, made ready while reading (on the reading thread).
struct ReadBatch {
  std::vector<ReadItem> items;
  /// Source arcs and where each starts (exact): made ready on the writing
  /// thread, which has the time for it.
  std::vector<std::pair<SourceMove, ExactPoint>> arcs;
  std::vector<SourceLine> lines;  ///< those with words passed over or refused
};

/// The reading of a G-code or CL source, line by line.
struct SourceReading {
  LineSource& lines;
  SourceKind kind;
  GcodeReader gcode;
  ClSourceReader cl;
  bool pending;  ///< `first` is read and not yet taken
  long long firstNumber;
  std::string first;
  std::string statement;
  ExactPoint at{};  ///< where the last move ended
};

constexpr std::size_t batchSize = 1024;

/// Reads lines that give something (a move, a word passed over, a refusal)
/// into `batch`, up to `batchSize`; false once the source is done (its end,
/// M2/M30 or FINI, a refused line, a read error).
bool readBatch(SourceReading& reading, ReadBatch& batch) {
  std::string_view text;
  while (batch.items.size() < batchSize) {
    if (reading.gcode.ended || reading.cl.ended) return false;
    long long number = 0;
    std::string_view statement;
    if (reading.pending) {
      reading.pending = false;
      reading.statement = reading.first;
      statement = reading.statement;
      number = reading.firstNumber;
    } else if (readSourceLine(reading.lines, text)) {
      number = reading.lines.lineNumber;
      statement = text;  // a G-code line is read where it lies
      if (reading.kind == SourceKind::cl) {
        reading.statement.assign(text);  // a CL statement may go on over the next lines
        statement = reading.statement;
      }
    } else {
      return false;
    }
    // A CL statement goes on over lines that end in '$' (not a "$$" comment).
    while (reading.kind == SourceKind::cl && reading.statement.ends_with('$') &&
           reading.statement.find("$$") == std::string::npos && readSourceLine(reading.lines, text)) {
      reading.statement.pop_back();
      reading.statement.append(text);
      statement = reading.statement;
    }
    SourceLine line = reading.kind == SourceKind::gcode ? readGcodeLine(reading.gcode, statement)
                                                        : readClStatement(reading.cl, statement);
    bool inches = reading.gcode.inches || reading.cl.inches;
    bool words = !line.passedOver.empty() || !line.refused.empty();
    if (line.move || words || inches) {
      bool refused = !line.refused.empty();
      ReadItem& item = batch.items.emplace_back();
      item.number = number;
      item.inches = inches;
      if (line.move) {
        const SourceMove& move = *line.move;
        item.moves = true;
        item.kind = move.kind;
        item.plane = move.plane;
        item.feed = move.feed;
        item.dwellSeconds = move.dwellSeconds;
        if (move.kind != SourceMoveKind::dwell) {
          item.end = rounded(move.end);
          if (move.kind == SourceMoveKind::arc) {
            batch.arcs.emplace_back(move, reading.at);
            item.arc = static_cast<std::uint32_t>(batch.arcs.size());
            item.helix = move.plane == ArcPlane::xy && roundToGrid(reading.at[2]) != item.end[2];
          }
          reading.at = move.end;
        }
      }
      if (words) {
        batch.lines.push_back(std::move(line));
        item.words = static_cast<std::uint32_t>(batch.lines.size());
      }
      if (refused) return false;
    }
  }
  return true;
}

/// Batches handed from the reading thread to the writing one, at most a few at a time.
class BatchQueue {
 public:
  void push(ReadBatch batch, bool last) {
    std::unique_lock<std::mutex> hold(lock);
    room.wait(hold, [this] { return batches.size() < waiting; });
    batches.emplace_back(std::move(batch), last);
    ready.notify_one();
  }
  ReadBatch pop(bool& last) {
    std::unique_lock<std::mutex> hold(lock);
    ready.wait(hold, [this] { return !batches.empty(); });
    ReadBatch batch = std::move(batches.front().first);
    last = batches.front().second;
    batches.pop_front();
    room.notify_one();
    return batch;
  }

 private:
  static constexpr std::size_t waiting = 4;
  std::mutex lock;
  std::condition_variable ready, room;
  std::deque<std::pair<ReadBatch, bool>> batches;
};

/// What the writing of moves keeps between them.
struct WritingState {
  SourceRun& run;
  UpWriter& writer;
  std::array<long long, 3>& start;
  int rapidCode;
  SourceKind kind;
  bool started = false;
};

/// Writes the blocks of one batch; false (reported) at a refused line.
bool writeBatch(WritingState& state, const ReadBatch& batch) {
  SourceRun& run = state.run;
  UpWriter& writer = state.writer;
  for (const ReadItem& item : batch.items) {
    long long lineNumber = item.number;
    if (item.words != 0) {
      const SourceLine& line = batch.lines[item.words - 1];
      if (!line.refused.empty()) {
        refuseLine(run, lineNumber, line.refused, line.why);
        return false;
      }
      for (const std::string& word : line.passedOver) {
        warn(run, lineNumber,
             filled(state.kind == SourceKind::gcode ? backTexts::passedOver : backTexts::statementPassedOver,
                    {word}));
      }
    }
    if (item.inches && !run.inchesTold) {
      run.inchesTold = true;
      warn(run, lineNumber, std::string(backTexts::inches));
    }
    if (!item.moves) continue;
    const ReadItem& move = item;
    writer.move = ++run.outcome.moves;
    if (move.kind == SourceMoveKind::dwell) {
      long long hundredths = std::llround(move.dwellSeconds * 100.0);
      warn(run, lineNumber,
           filled(backTexts::dwellUnit, {fixed(move.dwellSeconds, 2), std::to_string(hundredths)}));
      writeDwellBlock(writer, hundredths);
      continue;
    }
    int code = move.kind == SourceMoveKind::rapid ? state.rapidCode : feedCode(run, move.feed, lineNumber);
    if (!state.started) {
      state.started = true;
      if (!run.options.startGiven) {
        // The part program starts where the source's first move ends.
        state.start = item.end;
        writer.grid = state.start;
        std::array<float, 3> typed = asTyped(state.start);
        for (std::size_t axis = 0; axis < 3; ++axis) writer.conv[axis] = static_cast<double>(typed[axis]);
      } else {
        writeStraightMove(writer, item.end, code);  // from wherever the control stood
      }
      continue;
    }
    if (move.kind == SourceMoveKind::arc) {
      if (move.plane != ArcPlane::xy) {
        warn(run, lineNumber, filled(backTexts::otherPlane, {move.plane == ArcPlane::zx ? "XZ" : "YZ"}));
      } else if (item.helix) {
        warn(run, lineNumber, std::string(backTexts::helix));
      }
      const auto& [arc, from] = batch.arcs[item.arc - 1];
      writePreparedArc(writer, prepareSourceArc(arc, from), code);
    } else {
      writeStraightMove(writer, item.end, code);
    }
  }
  return true;
}

/// Writes the part program of the open source `input` through `out`; false
/// (reported) when a line is refused or the source cannot be read.
bool translate(SourceRun& run, std::FILE* input, TextSink& out, std::array<long long, 3>& start) {
  LineSource lines;
  lines.file = input;
  UpWriter writer;
  writer.moveOfBlock = run.options.moveOfBlock;
  std::string_view text;
  std::string first;
  bool any = false;
  while (!any && readSourceLine(lines, text)) {
    any = text.find_first_not_of(" \t\x1a") != std::string_view::npos;
    first.assign(text);
  }
  SourceKind kind = kindOf(first);
  if (kind == SourceKind::legacyCl) {
    BackReport report{[&run](long long line, const std::string& warning) { warn(run, line, warning); },
                      [&run](long long line, const std::string& word, std::string_view why) {
                        refuseLine(run, line, word, why);
                      }};
    if (!writeLegacyClBack(lines, writer, out, start, report)) return failed(run);
    if (lines.failed) return readFailed(run, lines);
    finishUpWriter(writer);
    run.outcome.blocks = writer.blockNumber;
    return true;
  }
  int rapidCode = chooseFeedCode(run.options.rapidFeed).code;
  if (run.options.startGiven) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      start[axis] = roundMillimetresToGrid(static_cast<double>(run.options.start[axis]));
    }
  }
  startUpWriter(writer, out, start, asTyped(start));
  writer.moveOfBlock = run.options.moveOfBlock;
  SourceReading reading{lines, kind, {}, {}, any, lines.lineNumber, std::move(first), {}};
  WritingState writing{run, writer, start, rapidCode, kind};
  bool written = true;
  // Reading and writing take turns on two threads, a few batches apart, so
  // that memory stays the same whatever the length of the source.
  BatchQueue queue;
  std::thread reader;
  try {
    reader = std::thread([&reading, &queue] {
      for (bool more = true; more;) {
        ReadBatch batch;
        more = readBatch(reading, batch);
        queue.push(std::move(batch), !more);
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: one after the other on this one.
    for (bool more = true; more && written;) {
      ReadBatch batch;
      more = readBatch(reading, batch);
      written = writeBatch(writing, batch);
    }
  }
  if (reader.joinable()) {
    for (bool last = false; !last;) {
      ReadBatch batch = queue.pop(last);
      written = written && writeBatch(writing, batch);
    }
    reader.join();
  }
  if (!written) return failed(run);
  if (lines.failed) return readFailed(run, lines);
  finishUpWriter(writer);
  run.outcome.blocks = writer.blockNumber;
  return true;
}

/// Reports an output that cannot be made or completed, with the cause.
void writeFailed(SourceRun& run, const OutputFile& file) {
  sayWithName(run.console, backTexts::cannotWrite, file.name);
  if (file.failure == OutputFailure::isAnInput) {
    say(run.console, backTexts::causeIsAnInput);
  } else if (file.failure == OutputFailure::notAFile) {
    say(run.console, backTexts::causeNotAFile);
  } else {
    say(run.console, systemErrorText(file.systemError) + "\n");
  }
}

}  // namespace

std::string makeUpName(const std::string& source) {
  std::size_t slash = source.find_last_of("/\\");
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = source.find_last_of('.');
  std::size_t end = dot != std::string::npos && dot > nameStart ? dot : source.size();
  return source.substr(0, end) + ".UP";
}

WriteBackOutcome writeBackFile(Console& console, const std::string& source, const std::string& output,
                               const WriteBackOptions& options) {
  SourceRun run{console, source, options, {}};
  FileHandle inputFile;
  std::FILE* input = stdin;
  if (source != standardStream) {
    errno = 0;
    inputFile = openPartProgram(source);
    if (!inputFile) {
      int cause = errno;
      if (cause == ENOENT || cause == 0) {
        sayWithName(console, backTexts::notFound, source);  // as a part program that is not there
      } else {
        sayWithName(console, backTexts::cannotOpen, source);
        say(console, systemErrorText(cause) + "\n");
      }
      return run.outcome;
    }
    input = inputFile.get();
  }
  OutputFile file;
  TextSink out;
  if (output == standardStream) {
    out.file = stdout;
  } else if (!createOutputFile(file, output, options.inputs)) {
    writeFailed(run, file);
    return run.outcome;
  } else {
    sinkToOutputFile(out, file);
  }
  std::array<long long, 3> start{};
  if (!translate(run, input, out, start)) {
    discardOutputFile(file, 0);
    return run.outcome;
  }
  if (!finishSink(out)) {
    discardOutputFile(file, out.error);
    file.failure = OutputFailure::system;
    file.systemError = out.error;
    writeFailed(run, file);
    return run.outcome;
  }
  if (!commitOutputFile(file)) {
    writeFailed(run, file);
    return run.outcome;
  }
  run.outcome.written = true;
  if (!options.quiet && output != standardStream) {
    sayWithName(console, backTexts::written, output);
  }
  sayWithName(console, backTexts::startPoint, output);
  say(console, startText(start) + "\n");
  return run.outcome;
}
