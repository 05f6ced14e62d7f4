#include "back/arc_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "blocks/block_interpretation.h"
#include "cl/block_emission.h"

namespace {

constexpr double centreAgreement = 0.0002;  // mm: the apt form's 4 decimals and the sums of the words
constexpr double angleAgreement = 0.006;    // degrees: the legacy form's 2 decimals
constexpr double pointAgreement = 0.0002;   // mm
constexpr double pi = 3.14159265358979323846;
constexpr double smallestSweep = 0.01;  // degrees: the legacy form's angle step
// Below this ratio of I to J (or J to I), two centres put the start at
// angles 2·atan(ratio) apart, under about 0.03°: too close for the check by angles alone.
constexpr double unclearAngles = 2.5e-4;

/// A number as the CL forms write it (an optional '-', digits, '.', at
/// most 4 decimals): read as whole units of its last decimal, exactly, then
/// scaled; false for anything else (a word).
bool fixedNumber(const char* at, const char* end, double& value) {
  bool negative = at < end && *at == '-';
  if (negative) ++at;
  long long units = 0;
  int decimals = -1;
  if (at == end) return false;
  for (; at < end; ++at) {
    if (*at == '.' && decimals < 0) {
      decimals = 0;
    } else if (*at >= '0' && *at <= '9' && units < 100000000000000LL && decimals < 4) {
      units = units * 10 + (*at - '0');
      if (decimals >= 0) ++decimals;
    } else {
      return false;
    }
  }
  constexpr double scale[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
  value = static_cast<double>(units) / scale[decimals < 0 ? 0 : decimals];
  if (negative) value = -value;
  return true;
}

/// Up to eight numbers of a statement after its '/', up to the line end;
/// the words among them (START, ENDARC …) are skipped.
struct Numbers {
  std::array<double, 8> values{};
  std::size_t count = 0;
};

Numbers numbersAfterSlash(std::string_view line) {
  Numbers numbers;
  std::size_t slash = line.find('/');
  if (slash == std::string_view::npos) return numbers;
  const char* at = line.data() + slash + 1;
  const char* end = line.data() + line.size();
  while (at < end && numbers.count < numbers.values.size()) {
    const char* comma = static_cast<const char*>(std::memchr(at, ',', static_cast<std::size_t>(end - at)));
    const char* fieldEnd = comma == nullptr ? end : comma;
    double value = 0.0;
    if (fixedNumber(at, fieldEnd, value)) numbers.values[numbers.count++] = value;
    if (comma == nullptr) break;
    at = comma + 1;
  }
  return numbers;
}

bool near(double a, double b, double by) {
  return std::fabs(a - b) <= by;
}

/// The first two lines of a block's CL text (without line ends); false unless there are exactly two.
bool twoLines(std::string_view text, std::string_view& first, std::string_view& second) {
  std::size_t end = text.find('\n');
  if (end == std::string_view::npos || end + 1 >= text.size()) return false;
  first = text.substr(0, end);
  std::string_view rest = text.substr(end + 1);
  std::size_t secondEnd = rest.find('\n');
  if (secondEnd == std::string_view::npos || secondEnd + 1 != rest.size()) return false;
  second = rest.substr(0, secondEnd);
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (!second.empty() && second.back() == '\r') second.remove_suffix(1);
  return true;
}

/// Takes the FEDRAT/ line that `state` wrote for the block's F word off the
/// front of `text`. True when the block has no F word (`feed` negative) and
/// no feed was written, or when the first line is a FEDRAT/ of exactly
/// `feed`: the converter decoded the code to that feed (the same product of
/// mantissa and scale, to 1e-9 of it) and the line shows it (to its one or
/// four decimals). An arc after a feed change stays one block that way.
bool feedAsAsked(const ConverterState& state, std::string_view& text, double feed) {
  if (feed < 0.0) return !state.move.feedChanged;
  std::size_t end = text.find('\n');
  if (end == std::string_view::npos || !state.move.feedChanged || !near(state.move.feed, feed, 1e-9 * feed)) {
    return false;
  }
  std::string_view line = text.substr(0, end);
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::size_t statement = line.find_first_not_of(' ');
  if (statement == std::string_view::npos || !line.substr(statement).starts_with("FEDRAT/")) return false;
  Numbers numbers = numbersAfterSlash(line);
  if (numbers.count != 1 || !near(numbers.values[0], feed, 0.05)) return false;
  text.remove_prefix(end + 1);
  return true;
}

/// Runs one block through `state` from the start point of `arc`; its CL text.
std::string_view convertBlock(ConverterState& state, std::string_view block, const IntendedArc& arc) {
  clearSink(state.output);
  state.motionMode = arc.motionBefore;
  state.plane = 17;
  state.prevX = state.curX = arc.startX;
  state.prevY = state.curY = arc.startY;
  state.prevZ = state.curZ = arc.startZ;
  state.written = {arc.startX, arc.startY, arc.startZ};  // the circle form starts its arc there
  resetBlockFields(state);
  state.blockText = block;
  interpretBlock(state, block);
  emitBlock(state);
  return sinkText(state.output);
}

/// The angle of a point about a centre, degrees from 0 up to 360.
double angleAbout(double x, double y, double cx, double cy) {
  double degrees = std::atan2(y - cy, x - cx) * 180.0 / pi;
  return degrees < 0.0 ? degrees + 360.0 : degrees;
}

/// Whether two angles agree, 0 and 360 being one.
bool sameAngle(double a, double b) {
  double difference = std::fmod(std::fabs(a - b), 360.0);
  return std::min(difference, 360.0 - difference) <= angleAgreement;
}

void setUp(ConverterState& state, Console& console, OutputProfile profile, ArcOutput arcs) {
  state.console = &console;
  state.profile = profile;
  state.arcOutput = arcs;
  state.warnings.checked = true;
  state.warnings.shown = false;
}

}  // namespace

bool arcBlockSurelyConverts(const ArcPiece& piece, double arcTolerance) {
  const long long sx = piece.startX, sy = piece.startY, ex = piece.endX, ey = piece.endY;
  // The converter takes the quadrant of the start, and with it the centre
  // and the angle formulas, from the signs of the X and Y increments and the
  // sense; an increment of 0 picks by rules of its own (left to the
  // converter). A block with an F word is left to the converter as well,
  // which checks the FEDRAT/ it writes before the arc.
  long long dx = ex - sx, dy = ey - sy;
  if (piece.feedWord || dx == 0 || dy == 0) return false;
  // Counter-clockwise travel to the upper left starts right of and above
  // the centre; clockwise travel turns the picture over.
  bool right = piece.clockwise ? dy < 0 : dy > 0;
  bool above = piece.clockwise ? dx > 0 : dx < 0;
  // That centre is the one meant (a start on an axis through the centre has
  // I or J 0, and either side gives it) when start and end both lie in that
  // closed quadrant, where the quadrant's formulas give each point's own angle.
  auto onSide = [](long long value, bool plus) { return plus ? value >= 0 : value <= 0; };
  if (!onSide(sx, right) || !onSide(ex, right) || !onSide(sy, above) || !onSide(ey, above)) return false;
  // Ahead in the block's sense by 0.0101° at least (the check's least sweep
  // is 0.01°); within one quadrant it is at most a right angle.
  long long cross = sx * ey - sy * ex;  // exact: the words have at most 7 digits
  if (piece.clockwise) cross = -cross;
  if (cross <= 0) return false;
  constexpr double leastSine = 1.7627825445e-4;  // sin 0.0101°
  auto square = [](long long value) { return static_cast<double>(value) * static_cast<double>(value); };
  double startSquared = square(sx) + square(sy);
  double endSquared = square(ex) + square(ey);
  if (square(cross) < leastSine * leastSine * startSquared * endSquared) return false;
  // A radius (√(I² + J²)) clearly above the one written straight.
  double leastRadius = (arcTolerance + 1e-5) * 100.0;
  if (startSquared <= leastRadius * leastRadius) return false;
  // I and J far enough from each other's multiples that the start angle
  // tells the centre (or one of them 0: the centres lie half a turn apart).
  long long a = sx < 0 ? -sx : sx, b = sy < 0 ? -sy : sy;
  double small = static_cast<double>(std::min(a, b)), large = static_cast<double>(std::max(a, b));
  return small == 0.0 || small > 2.0 * unclearAngles * large;
}

void setUpArcChecker(ArcChecker& checker) {
  checker.console.out.file = nullptr;
  setUp(checker.circle, checker.console, OutputProfile::apt, ArcOutput::circle);
  setUp(checker.arcslp, checker.console, OutputProfile::legacy, ArcOutput::arcslp);
}

std::string_view legacyTextOf(ArcChecker& checker, std::string_view block, const IntendedArc& arc) {
  std::string_view text = convertBlock(checker.arcslp, block, arc);
  bool refused = (checker.arcslp.block.notes & (noteFullCircle | noteInvalidNumber)) != 0;
  clearSink(checker.console.out);
  return refused ? std::string_view() : text;
}

bool arcBlockConvertsAsMeant(ArcChecker& checker, std::string_view block, const IntendedArc& arc) {
  // A piece keeps to one quadrant. One whose end lies at its start's angle
  // (on another radius) would be read as a full circle by a CL reader.
  double startAngle = angleAbout(arc.startX, arc.startY, arc.centreX, arc.centreY);
  double endAngle = angleAbout(arc.endX, arc.endY, arc.centreX, arc.centreY);
  double sweep = std::fmod((arc.clockwise ? startAngle - endAngle : endAngle - startAngle) + 720.0, 360.0);
  if (sweep < smallestSweep || sweep > 90.0 + angleAgreement) {
    return false;
  }
  // The standard forms write an arc whose radius is not above their
  // tolerance as a straight move, with a warning: such a piece is written
  // straight here already (with a margin for the decimal steps of the
  // subtraction: the converter takes the radius from the I and J words).
  constexpr double radiusMargin = 1e-6;
  if (std::hypot(arc.startX - arc.centreX, arc.startY - arc.centreY) <=
      checker.circle.arcTolerance + radiusMargin) {
    return false;
  }
  // The legacy form: ARCSLP/START,a,ENDARC,b,RADIUS,r,CLW|CCLW and the TAB GOTO/.
  std::string_view first, second;
  std::string_view text = convertBlock(checker.arcslp, block, arc);
  bool quiet = checker.arcslp.block.notes == 0;
  clearSink(checker.console.out);
  if (!quiet || !feedAsAsked(checker.arcslp, text, arc.feed) || !twoLines(text, first, second) ||
      !first.starts_with("      ARCSLP/START,") || first.ends_with(",CLW") != arc.clockwise) {
    return false;
  }
  Numbers angles = numbersAfterSlash(first);  // START and ENDARC are words: the numbers are a, b, r
  if (angles.count != 3 || !sameAngle(angles.values[0], startAngle) ||
      !sameAngle(angles.values[1], endAngle)) {
    return false;
  }
  // The start angle tells the converter's centre among the four that I and
  // J allow (start ± I, start ± J), unless two of them put the start at
  // angles closer than the form shows (I or J tiny beside the other), or I
  // or J is 0 on a block that travels along an axis, where the converter
  // takes another quadrant's angle formulas for the centre it took: then
  // the apt form's CIRCLE/ centre, to 0.0001 mm, tells it.
  double a = std::fabs(arc.startX - arc.centreX), b = std::fabs(arc.startY - arc.centreY);
  double small = std::min(a, b);
  bool alongAnAxis = arc.endX == arc.startX || arc.endY == arc.startY;
  if (small > unclearAngles * std::max(a, b) || (small == 0.0 && !alongAnAxis)) {
    return true;  // with I or J 0 the centres lie half a turn apart, told apart by the start angle
  }
  text = convertBlock(checker.circle, block, arc);
  quiet = checker.circle.block.notes == 0;
  clearSink(checker.console.out);
  if (!quiet || !feedAsAsked(checker.circle, text, arc.feed) || !twoLines(text, first, second) ||
      !first.starts_with("CIRCLE/") || !second.starts_with("GOTO/")) {
    return false;
  }
  Numbers circle = numbersAfterSlash(first);
  Numbers end = numbersAfterSlash(second);
  return circle.count == 7 && near(circle.values[0], arc.centreX, centreAgreement) &&
         near(circle.values[1], arc.centreY, centreAgreement) && (circle.values[5] < 0.0) == arc.clockwise &&
         end.count == 3 && near(end.values[0], arc.endX, pointAgreement) &&
         near(end.values[1], arc.endY, pointAgreement);
}
