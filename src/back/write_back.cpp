#include "back/write_back.h"

#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <string_view>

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
  GcodeReader gcode;
  ClSourceReader cl;
  bool started = false;
  ExactPoint at{};
  int rapidCode = chooseFeedCode(run.options.rapidFeed).code;
  if (run.options.startGiven) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      start[axis] = roundMillimetresToGrid(static_cast<double>(run.options.start[axis]));
    }
  }
  startUpWriter(writer, out, start, asTyped(start));
  writer.moveOfBlock = run.options.moveOfBlock;
  bool pending = any;  // the first line is read already
  long long firstNumber = lines.lineNumber;
  std::string statement;
  for (;;) {
    if (gcode.ended || cl.ended) break;
    long long lineNumber = 0;
    if (pending) {
      pending = false;
      statement = first;
      lineNumber = firstNumber;
    } else if (readSourceLine(lines, text)) {
      statement.assign(text);
      lineNumber = lines.lineNumber;
    } else {
      break;
    }
    // A CL statement goes on over lines that end in '$' (not a "$$" comment).
    while (kind == SourceKind::cl && statement.ends_with('$') && statement.find("$$") == std::string::npos &&
           readSourceLine(lines, text)) {
      statement.pop_back();
      statement.append(text);
    }
    SourceLine line =
        kind == SourceKind::gcode ? readGcodeLine(gcode, statement) : readClStatement(cl, statement);
    if (!line.refused.empty()) {
      refuseLine(run, lineNumber, line.refused, line.why);
      return failed(run);
    }
    for (const std::string& word : line.passedOver) {
      warn(
          run, lineNumber,
          filled(kind == SourceKind::gcode ? backTexts::passedOver : backTexts::statementPassedOver, {word}));
    }
    if ((gcode.inches || cl.inches) && !run.inchesTold) {
      run.inchesTold = true;
      warn(run, lineNumber, std::string(backTexts::inches));
    }
    if (!line.move) continue;
    const SourceMove& move = *line.move;
    writer.move = ++run.outcome.moves;
    if (move.kind == SourceMoveKind::dwell) {
      long long hundredths = std::llround(move.dwellSeconds * 100.0);
      warn(run, lineNumber,
           filled(backTexts::dwellUnit, {fixed(move.dwellSeconds, 2), std::to_string(hundredths)}));
      writeDwellBlock(writer, hundredths);
      continue;
    }
    int code = move.kind == SourceMoveKind::rapid ? rapidCode : feedCode(run, move.feed, lineNumber);
    if (!started) {
      started = true;
      if (!run.options.startGiven) {
        // The part program starts where the source's first move ends.
        start = rounded(move.end);
        writer.grid = start;
        std::array<float, 3> typed = asTyped(start);
        for (std::size_t axis = 0; axis < 3; ++axis) writer.conv[axis] = static_cast<double>(typed[axis]);
      } else {
        writeStraightMove(writer, rounded(move.end), code);  // from wherever the control stood
      }
      at = move.end;
      continue;
    }
    if (move.kind == SourceMoveKind::arc) {
      if (move.plane != ArcPlane::xy) {
        warn(run, lineNumber, filled(backTexts::otherPlane, {move.plane == ArcPlane::zx ? "XZ" : "YZ"}));
      } else if (roundToGrid(at[2]) != roundToGrid(move.end[2])) {
        warn(run, lineNumber, std::string(backTexts::helix));
      }
      writeSourceArc(writer, move, at, code);
    } else {
      writeStraightMove(writer, rounded(move.end), code);
    }
    at = move.end;
  }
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
      sayWithName(console, backTexts::cannotOpen, source);
      say(console, systemErrorText(errno) + "\n");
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
    out.file = file.file.get();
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
