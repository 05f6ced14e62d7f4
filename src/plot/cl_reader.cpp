#include "plot/cl_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "plot/plot_messages.h"

namespace {

constexpr std::string_view header = "2 3 ##";

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

/// Appends to `line` what fits of `piece`; marks the line too long past that.
void keepOfLine(ClReader& reader, std::string_view piece) {
  std::size_t room = maxClLineLength - reader.line.size();
  if (piece.size() > room) {
    reader.lineTooLong = true;
  }
  reader.line.append(piece.substr(0, room));
}

/// Reads the next physical line into `reader.line`; false at the end.
bool nextLine(ClReader& reader) {
  reader.line.clear();
  reader.lineTooLong = false;
  bool any = false;
  for (;;) {
    if (!fillInput(reader.source)) {
      break;
    }
    std::string_view rest = reader.source.window.substr(reader.source.windowPos);
    const void* found = std::memchr(rest.data(), '\n', rest.size());
    std::size_t length =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - rest.data()) : rest.size();
    keepOfLine(reader, rest.substr(0, length));
    any = true;
    reader.source.windowPos += found ? length + 1 : length;
    if (found) {
      break;
    }
  }
  if (!any) {
    return false;
  }
  if (!reader.line.empty() && reader.line.back() == '\r') {
    reader.line.pop_back();
  }
  ++reader.lineNumber;
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool take(std::string_view& text, std::string_view word) {
  if (text.substr(0, word.size()) != word) {
    return false;
  }
  text.remove_prefix(word.size());
  return true;
}

/// A finite number in fixed notation at the front of `text`, consumed.
std::optional<double> takeNumber(std::string_view& text) {
  double value = 0.0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || !std::isfinite(value)) {
    return std::nullopt;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

/// Exactly N comma-separated numbers making up all of `text`.
template <std::size_t N>
std::optional<std::array<double, N>> numbersOf(std::string_view text) {
  std::array<double, N> values{};
  for (std::size_t i = 0; i < N; ++i) {
    std::optional<double> value = takeNumber(text);
    if (!value || (i + 1 < N && !take(text, ","))) {
      return std::nullopt;
    }
    values[i] = *value;
  }
  if (!text.empty()) {
    return std::nullopt;
  }
  return values;
}

/// Takes a number beyond ±maxClNumber at that limit; true when it was beyond.
bool clampNumber(double& value) {
  if (std::fabs(value) <= maxClNumber) {
    return false;
  }
  value = std::copysign(maxClNumber, value);
  return true;
}

bool clampPoint(Point3& p) {
  bool x = clampNumber(p.x);
  bool y = clampNumber(p.y);
  bool z = clampNumber(p.z);
  return x || y || z;
}

std::optional<Point3> pointOf(std::string_view text) {
  std::optional<std::array<double, 3>> v = numbersOf<3>(text);
  if (!v) {
    return std::nullopt;
  }
  return Point3{(*v)[0], (*v)[1], (*v)[2]};
}

/// A circle statement waiting for the GOTO/ to its end point.
struct PendingArc {
  bool isArcslp = true;  // ARCSLP (angles) or CIRCLE (centre)
  double first = 0.0;    // START angle, or centre X
  double second = 0.0;   // ENDARC angle, or centre Y
  double radius = 0.0;
  bool clockwise = false;
  bool clamped = false;  // one of its numbers was taken at ±maxClNumber
};

/// The circle statement with its numbers within ±maxClNumber.
PendingArc clampedArc(PendingArc arc) {
  bool first = clampNumber(arc.first);
  bool second = clampNumber(arc.second);
  bool radius = clampNumber(arc.radius);
  arc.clamped = first || second || radius;
  return arc;
}

std::optional<PendingArc> arcslpOf(std::string_view text) {
  std::optional<double> start, end, radius;
  bool ok = take(text, "START,") && (start = takeNumber(text)) && take(text, ",ENDARC,") &&
            (end = takeNumber(text)) && take(text, ",RADIUS,") && (radius = takeNumber(text)) &&
            take(text, ",");
  if (!ok || (text != "CLW" && text != "CCLW")) {
    return std::nullopt;
  }
  return clampedArc(PendingArc{true, *start, *end, *radius, text == "CLW"});
}

std::optional<PendingArc> circleOf(std::string_view text) {
  std::optional<std::array<double, 7>> v = numbersOf<7>(text);
  if (!v || (*v)[3] != 0.0 || (*v)[4] != 0.0 || std::fabs((*v)[5]) != 1.0) {
    return std::nullopt;  // not a circle in the XY plane
  }
  return clampedArc(PendingArc{false, (*v)[0], (*v)[1], (*v)[6], (*v)[5] < 0.0});
}

PathStep problemAt(long long line, std::string_view message) {
  PathStep step;
  step.kind = StepKind::problem;
  step.line = line;
  step.problem = message;
  return step;
}

/// The move to `to`, or the start point when no position is known yet.
PathStep moveTo(ClReader& reader, Point3 to) {
  PathStep step;
  step.kind = reader.hasPosition ? StepKind::line : StepKind::start;
  step.line = reader.lineNumber;
  step.from = reader.position;
  step.clamped = clampPoint(to);
  step.to = to;
  reader.position = to;
  reader.hasPosition = true;
  return step;
}

PathStep arcTo(ClReader& reader, const PendingArc& pending, Point3 to) {
  PathStep step;
  step.kind = StepKind::arc;
  step.line = reader.lineNumber;
  step.from = reader.position;
  bool clampedEnd = clampPoint(to);
  step.clamped = pending.clamped || clampedEnd;
  step.to = to;
  step.arc =
      pending.isArcslp
          ? arcOfArcslp(step.from, pending.first, pending.second, pending.radius, pending.clockwise, to)
          : arcOfCircle(step.from, pending.first, pending.second, pending.radius, pending.clockwise, to);
  reader.position = to;
  return step;
}

/// The line after a circle statement: its GOTO/ gives the arc. Any other
/// line is a problem and is read again as a statement of its own.
void readArcEnd(ClReader& reader, const PendingArc& pending, PathStep& step) {
  while (nextLine(reader)) {
    std::string_view text = trimmed(reader.line);
    if (text.empty() && !reader.lineTooLong) {
      continue;
    }
    std::optional<Point3> to;
    if (!reader.lineTooLong && take(text, "GOTO/") && (to = pointOf(text))) {
      step = arcTo(reader, pending, *to);
      return;
    }
    reader.heldLine = true;
    break;
  }
  step = problemAt(reader.heldLine ? reader.lineNumber : reader.lineNumber + 1, plotMessages::arcWithoutEnd);
}

enum class LineResult { step, nothing, finished };

/// One statement line: a step, nothing to draw (header, blank line), or FINI.
LineResult readStatement(ClReader& reader, PathStep& step) {
  std::string_view text = trimmed(reader.line);
  if (reader.lineTooLong) {
    step = problemAt(reader.lineNumber, plotMessages::unreadableLine);
    return LineResult::step;
  }
  if (text.empty()) {
    return LineResult::nothing;
  }
  if ((reader.lineNumber == 1 && text == header) || text.starts_with("PARTNO/") || text == "UNITS/MM" ||
      text.starts_with("CUTTER/") || text.starts_with("PPRINT/")) {
    reader.sawStatement = true;  // the header of the legacy or the apt form, the tool, a note
    return LineResult::nothing;
  }
  if (text == "RAPID") {
    reader.sawStatement = true;
    reader.rapidNext = true;
    return LineResult::nothing;
  }
  bool rapid = std::exchange(reader.rapidNext, false);
  if (text == "FINI") {
    reader.sawStatement = true;
    return LineResult::finished;
  }
  std::optional<Point3> point;
  std::optional<std::array<double, 1>> feed;
  std::optional<PendingArc> arc;
  if (take(text, "GOTO/") && (point = pointOf(text))) {
    if (rapid && reader.hasPosition && point->x == reader.position.x && point->y == reader.position.y &&
        point->z == reader.position.z) {
      reader.sawStatement = true;  // the apt form's rapid move to its FROM/ point: no move
      return LineResult::nothing;
    }
    step = moveTo(reader, *point);
  } else if (take(text, "FROM/") && (point = pointOf(text))) {
    reader.hasPosition = false;
    step = moveTo(reader, *point);
  } else if (take(text, "FEDRAT/") &&
             ((feed = numbersOf<1>(text)) ||
              (text.ends_with(",MMPM") && (feed = numbersOf<1>(text.substr(0, text.size() - 5)))))) {
    step = PathStep{};
    step.kind = StepKind::feed;
    step.line = reader.lineNumber;
    step.feed = (*feed)[0];
    step.clamped = clampNumber(step.feed);
  } else if (reader.hasPosition && ((take(text, "ARCSLP/") && (arc = arcslpOf(text))) ||
                                    (take(text, "CIRCLE/") && (arc = circleOf(text))))) {
    reader.circleLine.assign(trimmed(reader.line));
    readArcEnd(reader, *arc, step);
  } else {
    step = problemAt(reader.lineNumber, plotMessages::unreadableLine);
    return LineResult::step;
  }
  reader.sawStatement = true;
  return LineResult::step;
}

/// After FINI: the first line with text on it is a problem, then nothing.
bool readAfterFini(ClReader& reader, PathStep& step) {
  reader.finished = true;
  while (nextLine(reader)) {
    if (!trimmed(reader.line).empty() || reader.lineTooLong) {
      step = problemAt(reader.lineNumber, plotMessages::textAfterFini);
      return true;
    }
  }
  return false;
}

}  // namespace

ClReader memoryClReader(std::string_view text) {
  ClReader reader;
  reader.source = memoryInput(text);
  return reader;
}

ClReader fileClReader(std::FILE* file) {
  ClReader reader;
  reader.source = fileInput(file);
  return reader;
}

ClReader pieceClReader() {
  ClReader reader;
  reader.inPieces = true;
  return reader;
}

void feedClPiece(ClReader& reader, std::string_view text) {
  reader.source = memoryInput(text);
}

bool readStep(ClReader& reader, PathStep& step) {
  if (reader.finished) {
    return false;
  }
  while (reader.heldLine || nextLine(reader)) {
    reader.heldLine = false;
    LineResult result = readStatement(reader, step);
    if (result == LineResult::finished) {
      return readAfterFini(reader, step);
    }
    if (result == LineResult::step) {
      return true;
    }
  }
  if (reader.inPieces) {
    return false;
  }
  reader.finished = true;
  step = problemAt(reader.lineNumber + 1,
                   reader.source.readError ? plotMessages::readError : plotMessages::missingFini);
  return true;
}

bool beginsAsClFile(ClReader& reader) {
  PathStep step;
  long long unreadable = 0;  // each a line with text that is no statement
  while (!reader.sawStatement && unreadable < clProbeLines && readStep(reader, step)) {
    if (step.kind == StepKind::problem) ++unreadable;
  }
  return reader.sawStatement;
}
