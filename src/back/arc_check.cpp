#include "back/arc_check.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "blocks/block_interpretation.h"
#include "cl/block_emission.h"

namespace {

constexpr double centreAgreement = 0.0002;  // mm: the apt form's 4 decimals and the sums of the words
constexpr double angleAgreement = 0.006;    // degrees: the legacy form's 2 decimals
constexpr double pointAgreement = 0.0002;   // mm
constexpr double pi = 3.14159265358979323846;
constexpr double smallestSweep = 0.01;  // degrees: the legacy form's angle step

/// The numbers of a statement after its '/', up to the line end.
bool numbersAfterSlash(std::string_view line, std::vector<double>& numbers) {
  numbers.clear();
  std::size_t slash = line.find('/');
  if (slash == std::string_view::npos) return false;
  std::string_view rest = line.substr(slash + 1);
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string_view field = rest.substr(0, comma);
    double value = 0.0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error == std::errc() && end == field.data() + field.size()) {
      numbers.push_back(value);
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return true;
}

/// Splits the CL text of one block into its lines (without line ends).
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

/// Runs one block through `state` from the start point of `arc`; its CL text.
std::string_view convertBlock(ConverterState& state, std::string_view block, const IntendedArc& arc) {
  clearSink(state.output);
  state.motionMode = arc.motionBefore;
  state.plane = 17;
  state.prevX = state.curX = arc.startX;
  state.prevY = state.curY = arc.startY;
  state.prevZ = state.curZ = arc.startZ;
  state.lastPoint = {};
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

bool near(double a, double b, double by) {
  return std::fabs(a - b) <= by;
}

void setUp(ConverterState& state, Console& console, OutputProfile profile, ArcOutput arcs) {
  state.console = &console;
  state.profile = profile;
  state.arcOutput = arcs;
  state.warnings.checked = true;
  state.warnings.shown = false;
}

}  // namespace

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
  std::vector<double> numbers;
  // The apt form: CIRCLE/ centre, its axis (the sense) and radius, then GOTO/ to the end point.
  std::string_view text = convertBlock(checker.circle, block, arc);
  bool quiet = checker.circle.block.notes == 0 && checker.circle.blockMessages == 0;
  clearSink(checker.console.out);
  std::vector<std::string_view> lines = linesOf(text);
  if (!quiet || lines.size() != 2 || !lines[0].starts_with("CIRCLE/") || !lines[1].starts_with("GOTO/")) {
    return false;
  }
  numbersAfterSlash(lines[0], numbers);
  if (numbers.size() != 7 || !near(numbers[0], arc.centreX, centreAgreement) ||
      !near(numbers[1], arc.centreY, centreAgreement) || (numbers[5] < 0.0) != arc.clockwise) {
    return false;
  }
  numbersAfterSlash(lines[1], numbers);
  if (numbers.size() != 3 || !near(numbers[0], arc.endX, pointAgreement) ||
      !near(numbers[1], arc.endY, pointAgreement)) {
    return false;
  }
  // The legacy form: ARCSLP/START,a,ENDARC,b,RADIUS,r,CLW|CCLW and the TAB GOTO/.
  text = convertBlock(checker.arcslp, block, arc);
  quiet = checker.arcslp.block.notes == 0;
  clearSink(checker.console.out);
  lines = linesOf(text);
  if (!quiet || lines.size() != 2 || !lines[0].starts_with("      ARCSLP/START,")) {
    return false;
  }
  numbersAfterSlash(lines[0], numbers);  // START and ENDARC are words: the numbers are a, b, r
  if (numbers.size() != 3 || lines[0].ends_with(",CLW") != arc.clockwise) {
    return false;
  }
  return sameAngle(numbers[0], startAngle) && sameAngle(numbers[1], endAngle);
}
