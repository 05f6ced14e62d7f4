/*
 * Turns CL text of one fixed layout back into part program blocks, one statement at a time. Points
 * become whole 0.01 mm units, and each block holds the difference between the target and
 * writer.grid, so FROM/ has to start the writer before any other statement is taken. A feed is
 * held back as a code until the next block can carry it, and an ARCSLP/ is held until the GOTO/
 * that gives its end. Such an arc is recovered by trial: candidate centre offsets are converted to
 * text again and compared with the statement. The first statement that cannot be read ends the run
 * with false.
 */
#include "back/legacy_cl.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "back/arc_split.h"
#include "back/back_messages.h"
#include "back/feed_choice.h"
#include "cl/arc_move.h"
#include "cl/feed_codes.h"
#include "cl/number_format.h"

namespace {

std::string oneDecimal(double value) {
  char text[maxFixedLength];
  return std::string(text, formatFixed(value, 1, text));
}

/// The code whose feed the legacy form writes as `text` (one decimal), or 0.
int codeWritten(std::string_view text) {
  // Stays 0 when the text does not parse. The nearest code would then be 301, which the test for a
  // value above 0 keeps from being taken as a match.
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  // The nearest feed usually prints as the text itself: "250.0" gives code 625, whose 25 × 10
  // prints as "250.0" again.
  FeedChoice nearest = chooseFeedCode(value);
  if (value > 0.0 && oneDecimal(nearest.feed) == text) return nearest.code;
  // The nearest code may still print differently, so the codes are tried in rising order and the
  // lowest one that prints as the text wins.
  for (int code = 301; code <= 799; ++code) {
    if (code % 100 == 0) continue;
    std::optional<double> feed = decodeFeedCode(static_cast<double>(code));
    if (feed && oneDecimal(*feed) == text) return code;
  }
  return 0;
}

/// The three numbers after the '/' of a point statement, exact, in grid
/// units; false unless exactly three, each nearer to zero than 100,000 mm
/// (`far` tells which of the two failed).
bool pointOf(std::string_view rest, std::array<long long, 3>& point, bool& far) {
  std::size_t at = 0;
  far = false;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    std::size_t comma = rest.find(',', at);
    // A comma must follow the first two numbers and must not follow the third: "1,2" fails at the
    // second axis, "1,2,3,4" at the third.
    if ((axis < 2) == (comma == std::string_view::npos)) return false;
    std::string_view field = rest.substr(at, comma - at);
    std::optional<ExactLength> value = parseExactLength(field, false);
    double approximate = 0.0;
    std::from_chars(field.data(), field.data() + field.size(), approximate);
    // Tested before the exact value, because parseExactLength also gives none from 10^12 mm on,
    // which would otherwise be reported as a bad number.
    if (std::fabs(approximate) >= largestCoordinate) {
      far = true;
      return false;
    }
    if (!value) return false;
    // Halves go away from zero: 12.345 becomes 1235. Axes stored before a later one fails stay
    // changed, so the point is usable only after true.
    point[axis] = roundToGrid(*value);
    at = comma + 1;
  }
  return true;
}

// An arc waiting for its end point. The statement is kept character for character because writeArc
// compares regenerated text with it.
struct PendingArc {
  std::string statement;  ///< the ARCSLP/ line as written (without its line end)
  long long line = 0;
  double start = 0, radius = 0;  ///< degrees, mm
  bool clockwise = false;
};

// The caller must have checked the opening, which is cut off here by length alone.
bool parseArc(std::string_view statement, PendingArc& arc) {
  constexpr std::string_view opening = "      ARCSLP/START,";
  std::string_view rest = statement.substr(opening.size());
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    std::size_t comma = rest.find(',', at);
    fields.push_back(rest.substr(at, comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  // With START cut off, the fields are start angle, ENDARC, end angle, RADIUS, radius and
  // direction. The end angle is not read into the arc: its digits count only through the text
  // comparison, and the end point comes from the GOTO/.
  if (fields.size() != 6 || fields[1] != "ENDARC" || fields[3] != "RADIUS" ||
      (fields[5] != "CLW" && fields[5] != "CCLW")) {
    return false;
  }
  std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), arc.start);
  std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), arc.radius);
  arc.clockwise = fields[5] == "CLW";
  return true;
}

/// Writes the ARCSLP/ `arc` ending at `target`: the circular block that
/// gives the same text, or the arc about the centre it gives.
void writeArc(UpWriter& writer, const PendingArc& arc, const std::array<long long, 3>& target, int feedCode,
              const BackReport& report) {
  // The start angle points from the centre to the start, so the centre is the start minus the
  // radius along that angle. From X10 Y0 with angle 0 and radius 10 the centre is 0,0 and aboutI
  // is 1000.
  double angle = arc.start * legacyHalfTurn / 180.0;
  double centreX = gridToMillimetres(writer.grid[0]) - arc.radius * std::cos(angle);
  double centreY = gridToMillimetres(writer.grid[1]) - arc.radius * std::sin(angle);
  std::array<long long, 3> increment{target[0] - writer.grid[0], target[1] - writer.grid[1],
                                     target[2] - writer.grid[2]};
  int motion = arc.clockwise ? 2 : 3;
  // I and J about those of that centre: the angles and the radius are given to 0.005 only.
  long long aboutI = std::llabs(roundMillimetresToGrid(centreX) - writer.grid[0]);
  long long aboutJ = std::llabs(roundMillimetresToGrid(centreY) - writer.grid[1]);
  // An angle error of 0.005 degrees is about 0.000087 radian, so 0.0001 of the radius covers the
  // shift it causes; the 2 extra units cover rounding. A radius of 50 mm gives ceil(0.5) + 2 = 3
  // units either way.
  auto reach = static_cast<long long>(std::ceil(arc.radius * 0.0001 * 100.0)) + 2;
  // The trial conversion starts from writer.conv, while the increments are measured from
  // writer.grid.
  IntendedArc from{
      writer.conv[0], writer.conv[1], writer.conv[2], 0, 0, 0, 0, arc.clockwise, writer.motion, -1.0};
  std::string wanted = arc.statement + "\r\n";
  std::vector<std::array<long long, 2>> matches;
  for (long long i = std::max(0LL, aboutI - reach); i <= aboutI + reach; ++i) {
    for (long long j = std::max(0LL, aboutJ - reach); j <= aboutJ + reach; ++j) {
      std::string block = blockTextAsGiven(writer, motion, increment, i, j, 0);
      std::string_view text = legacyTextOf(writer.checker, block, from);
      // Only the first line, with its line end, is compared. Text without a newline gives npos + 1
      // = 0, an empty piece that matches nothing.
      if (text.substr(0, text.find('\n') + 1) == wanted) matches.push_back({i, j});
    }
  }
  // With no match the arc is still written, about the unrounded centre computed above, and the
  // feed goes ahead in a block of its own.
  if (matches.empty()) {
    report.warn(arc.line, std::string(backTexts::arcNotReproduced));
    SourceMove move;
    move.kind = SourceMoveKind::arc;
    move.clockwise = arc.clockwise;
    move.end = {static_cast<ExactLength>(target[0]) * exactGridStep,
                static_cast<ExactLength>(target[1]) * exactGridStep,
                static_cast<ExactLength>(target[2]) * exactGridStep};
    move.centre = {fromMillimetres(centreX), fromMillimetres(centreY), 0};
    ExactPoint start{static_cast<ExactLength>(writer.grid[0]) * exactGridStep,
                     static_cast<ExactLength>(writer.grid[1]) * exactGridStep,
                     static_cast<ExactLength>(writer.grid[2]) * exactGridStep};
    if (feedCode != 0) writeFeedBlock(writer, feedCode);
    writeSourceArc(writer, move, start, 0);
    return;
  }
  // The pair nearest the centre the statement gives.
  std::array<long long, 2> best = matches.front();
  double bestDistance = std::numeric_limits<double>::infinity();
  double farthestApart = 0.0;
  for (const auto& match : matches) {
    double d = std::hypot(static_cast<double>(match[0] - aboutI), static_cast<double>(match[1] - aboutJ));
    if (d < bestDistance) bestDistance = d, best = match;
    for (const auto& other : matches) {
      farthestApart = std::max(farthestApart, std::hypot(static_cast<double>(match[0] - other[0]),
                                                         static_cast<double>(match[1] - other[1])));
    }
  }
  if (matches.size() > 1) {
    std::string count = std::to_string(matches.size());
    char apart[maxFixedLength];
    std::string distance(apart, formatFixed(farthestApart / 100.0, 2, apart));
    std::string text(backTexts::ambiguousArc);
    // Each replacement removes its own "%s", so the next find reaches the following one. The
    // message must hold both, since replace throws when find gives npos.
    text.replace(text.find("%s"), 2, count);
    text.replace(text.find("%s"), 2, distance);
    report.warn(arc.line, text);
  }
  writeBlockAsGiven(writer, motion, increment, best[0], best[1], feedCode);
}

}  // namespace

bool writeLegacyClBack(LineSource& lines, UpWriter& writer, TextSink& out, std::array<long long, 3>& start,
                       const BackReport& report) {
  bool started = false;
  // 0 means that no feed is waiting; real codes start at 301.
  int pendingFeed = 0;
  std::optional<PendingArc> arc;
  std::string_view line;
  bool far = false;  // the last point that did not read lay too far out
  while (readSourceLine(lines, line)) {
    // Taken before CIRCLE/ reads a second line, so that a refusal there names the statement's own
    // line.
    long long number = lines.lineNumber;
    std::string_view statement = line;
    auto refuse = [&](std::string_view why) {
      std::size_t shown = std::min<std::size_t>(statement.size(), 40);
      report.refuse(number, std::string(statement.substr(0, shown)), why);
      return false;
    };
    if (statement.empty()) continue;
    // This also leaves the loop while an arc is waiting, which the check after the loop then
    // refuses.
    if (statement == "      FINI") break;
    // Comes before the other statements: once an ARCSLP/ is held, only its GOTO/, indented by a
    // tab and not by six blanks, may follow.
    if (arc) {
      std::array<long long, 3> target{};
      if (!statement.starts_with("\tGOTO/")) return refuse(backTexts::circleWithoutEnd);
      if (!pointOf(statement.substr(6), target, far))
        return refuse(far ? backTexts::farCoordinate : backTexts::badNumber);
      writeArc(writer, *arc, target, pendingFeed, report);
      pendingFeed = 0;
      arc.reset();
      continue;
    }
    if (statement.starts_with("      FROM/")) {
      if (started || !pointOf(statement.substr(11), start, far)) {
        return refuse(far ? backTexts::farCoordinate : backTexts::badNumber);
      }
      startUpWriter(
          writer, out, start,
          {static_cast<float>(gridToMillimetres(start[0])), static_cast<float>(gridToMillimetres(start[1])),
           static_cast<float>(gridToMillimetres(start[2]))});
      started = true;
      continue;
    }
    if (!started) return refuse(backTexts::unknownWord);
    if (statement.starts_with("      FEDRAT/")) {
      std::string_view value = statement.substr(13);
      int code = codeWritten(value);
      if (code == 0) {
        double feed = 0.0;
        std::from_chars(value.data(), value.data() + value.size(), feed);
        // The nearest code is used with a warning; a feed of 12345.0 takes 799, which is 9900
        // mm/min.
        code = chooseFeedCode(feed).code;
        std::string text(backTexts::feedNotReproduced);
        text.replace(text.find("%s"), 2, std::string(value));
        report.warn(number, text);
      }
      // Two feeds in a row: the earlier one gets its own block, or it would be lost.
      if (pendingFeed != 0) writeFeedBlock(writer, pendingFeed);
      pendingFeed = code;
      continue;
    }
    if (statement.starts_with("      GOTO/")) {
      std::array<long long, 3> target{};
      if (!pointOf(statement.substr(11), target, far)) {
        return refuse(far ? backTexts::farCoordinate : backTexts::badNumber);
      }
      std::array<long long, 3> increment{target[0] - writer.grid[0], target[1] - writer.grid[1],
                                         target[2] - writer.grid[2]};
      // Two points in range can still lie too far apart for one word: X-90000 to X90000 is
      // 18,000,000 units.
      for (long long word : increment) {
        if (std::llabs(word) > largestWord) return refuse(backTexts::farCoordinate);
      }
      writeBlockAsGiven(writer, 1, increment, 0, 0, pendingFeed);
      pendingFeed = 0;
      continue;
    }
    if (statement.starts_with("      CIRCLE/")) {
      // The circle form (--arcs circle): centre, axis and radius, then the
      // GOTO/ of its end; written about that centre as any arc is.
      std::array<long long, 3> centre{};
      std::string_view rest = statement.substr(13);
      // Finds the comma after the third number. With a single comma, npos + 1 wraps to 0 and the
      // search starts over, but the piece it yields is too short for pointOf.
      std::size_t axisAt = rest.find(',', rest.find(',', rest.find(',') + 1) + 1);
      if (axisAt == std::string_view::npos || !pointOf(rest.substr(0, axisAt), centre, far)) {
        return refuse(backTexts::badNumber);
      }
      std::string_view target;
      if (!readSourceLine(lines, target) || !target.starts_with("      GOTO/"))
        return refuse(backTexts::circleWithoutEnd);
      std::array<long long, 3> end{};
      if (!pointOf(target.substr(11), end, far)) return refuse(backTexts::badNumber);
      SourceMove move;
      move.kind = SourceMoveKind::arc;
      // The search starts at the comma behind the centre, so a centre coordinate of -1.00 is not
      // taken for the axis. The radius is not read, as centre and end settle the arc.
      move.clockwise = rest.find(",-1.00,", axisAt) != std::string_view::npos;
      for (std::size_t axis = 0; axis < 3; ++axis) {
        move.end[axis] = static_cast<ExactLength>(end[axis]) * exactGridStep;
        move.centre[axis] = static_cast<ExactLength>(centre[axis]) * exactGridStep;
      }
      ExactPoint from{static_cast<ExactLength>(writer.grid[0]) * exactGridStep,
                      static_cast<ExactLength>(writer.grid[1]) * exactGridStep,
                      static_cast<ExactLength>(writer.grid[2]) * exactGridStep};
      if (pendingFeed != 0) writeFeedBlock(writer, pendingFeed);
      pendingFeed = 0;
      writeSourceArc(writer, move, from, 0);
      continue;
    }
    if (statement.starts_with("      ARCSLP/START,")) {
      PendingArc pending;
      pending.statement = std::string(statement);
      pending.line = number;
      if (!parseArc(statement, pending)) return refuse(backTexts::badNumber);
      arc = pending;
      continue;
    }
    return refuse(backTexts::unknownWord);
  }
  if (arc) {
    report.refuse(arc->line, "ARCSLP", backTexts::circleWithoutEnd);
    return false;
  }
  // A feed after the last move is still written. It can be waiting only after FROM/, so the writer
  // has been started by then.
  if (pendingFeed != 0) writeFeedBlock(writer, pendingFeed);
  if (!started) {
    // Input with only blank lines or FINI still starts the writer, from the start values the
    // caller passed in.
    startUpWriter(writer, out, start, {0.0f, 0.0f, 0.0f});
  }
  return true;
}
