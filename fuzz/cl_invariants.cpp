#include "cl_invariants.h"

#include <charconv>
#include <optional>

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view header = "2 3 ##\r\n";
constexpr std::string_view fromWord = "      FROM/";
constexpr std::string_view gotoWord = "      GOTO/";
constexpr std::string_view fedratWord = "      FEDRAT/";
constexpr std::string_view arcslpWord = "      ARCSLP/START,";
constexpr std::string_view arcEndGotoWord = "\tGOTO/";
constexpr std::string_view circleWord = "      CIRCLE/";
constexpr std::string_view fini = "      FINI";
constexpr double fullCircleDegrees = 360.0;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

/// Consumes `prefix` from the front of `text` when it is there.
bool take(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) {
    return false;
  }
  text.remove_prefix(prefix.size());
  return true;
}

/// Consumes a run of digits; returns how many.
std::size_t takeDigits(std::string_view& text) {
  std::size_t count = 0;
  while (count < text.size() && isDigit(text[count])) {
    ++count;
  }
  text.remove_prefix(count);
  return count;
}

/// Consumes a fixed-point number with exactly `decimals` decimals and
/// returns its value: an optional minus, "0" or digits without a leading
/// zero, the point, the decimals.
std::optional<double> takeFixed(std::string_view& text, std::size_t decimals) {
  std::string_view number = text;
  std::string_view rest = text;
  take(rest, "-");
  std::string_view integer = rest;
  std::size_t integerDigits = takeDigits(rest);
  if (integerDigits == 0 || (integerDigits > 1 && integer[0] == '0')) {
    return std::nullopt;
  }
  if (!take(rest, ".") || takeDigits(rest) != decimals) {
    return std::nullopt;
  }
  number = number.substr(0, number.size() - rest.size());
  double value = 0.0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  text = rest;
  return value;
}

/// Consumes "x,y,z" with two decimals each.
bool takePoint(std::string_view& text) {
  return takeFixed(text, 2) && take(text, ",") && takeFixed(text, 2) && take(text, ",") && takeFixed(text, 2);
}

bool isAngle(std::optional<double> degrees) {
  return degrees && *degrees >= 0.0 && *degrees <= fullCircleDegrees;
}

bool takeRadius(std::string_view& text) {
  std::optional<double> radius = takeFixed(text, 2);
  return radius && *radius >= 0.0;
}

/// Consumes "a,ENDARC,b,RADIUS,r,CLW" or ",CCLW", after "ARCSLP/START,".
bool takeArcSlpRest(std::string_view& text) {
  if (!isAngle(takeFixed(text, 2)) || !take(text, ",ENDARC,") || !isAngle(takeFixed(text, 2))) {
    return false;
  }
  if (!take(text, ",RADIUS,") || !takeRadius(text)) {
    return false;
  }
  return take(text, ",CLW") || take(text, ",CCLW");
}

/// Consumes "xc,yc,zc,0.00,0.00,k,r" with k 1.00 or -1.00, after "CIRCLE/".
bool takeCircleRest(std::string_view& text) {
  return takePoint(text) && (take(text, ",0.00,0.00,1.00,") || take(text, ",0.00,0.00,-1.00,")) &&
         takeRadius(text);
}

/// Splits off the first line, which must end CR LF; none when it does not.
std::optional<std::string_view> takeLine(std::string_view& text) {
  std::size_t end = text.find(lineEnd);
  if (end == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end + lineEnd.size());
  return line;
}

std::string describe(std::string_view what, std::string_view line) {
  return std::string(what) + ": \"" + std::string(line) + "\"";
}

/// Checks that the next line of `rest` is the GOTO `word` ends a circle with.
std::string takeCircleEnd(std::string_view& rest, std::string_view word, std::string_view statement) {
  std::optional<std::string_view> endGoto = takeLine(rest);
  std::string_view fields = endGoto.value_or("");
  if (!endGoto || !take(fields, word) || !takePoint(fields) || !fields.empty()) {
    return describe(statement, endGoto.value_or(rest));
  }
  return "";
}

/// Checks one statement line; an ARCSLP or CIRCLE line also takes the GOTO
/// that ends it from `rest`. Returns the problem, or an empty text.
std::string checkStatement(std::string_view line, std::string_view& rest) {
  std::string_view fields = line;
  if (take(fields, gotoWord)) {
    return takePoint(fields) && fields.empty() ? "" : describe("malformed GOTO", line);
  }
  if (take(fields, fedratWord)) {
    return takeFixed(fields, 1) && fields.empty() ? "" : describe("malformed FEDRAT", line);
  }
  if (take(fields, arcslpWord)) {
    if (!takeArcSlpRest(fields) || !fields.empty()) {
      return describe("malformed ARCSLP", line);
    }
    return takeCircleEnd(rest, arcEndGotoWord, "ARCSLP without its TAB GOTO");
  }
  if (take(fields, circleWord)) {
    if (!takeCircleRest(fields) || !fields.empty()) {
      return describe("malformed CIRCLE", line);
    }
    return takeCircleEnd(rest, gotoWord, "CIRCLE without its GOTO");
  }
  return describe("not a statement", line);
}

}  // namespace

StatementCheck checkStatements(std::string_view lines) {
  StatementCheck check;
  while (!lines.empty()) {
    std::optional<std::string_view> line = takeLine(lines);
    if (!line) {
      check.problem = describe("line without CR LF", lines);
      return check;
    }
    check.problem = checkStatement(*line, lines);
    if (!check.problem.empty()) {
      return check;
    }
    ++check.statements;
  }
  return check;
}

std::string checkClFile(std::string_view cl, std::size_t blockCount) {
  std::string_view rest = cl;
  if (!take(rest, header)) {
    return "no header";
  }
  std::optional<std::string_view> from = takeLine(rest);
  std::string_view fromFields = from.value_or("");
  if (!from || !take(fromFields, fromWord) || !takePoint(fromFields) || !fromFields.empty()) {
    return describe("malformed FROM", from.value_or(rest));
  }
  if (!rest.ends_with(fini)) {
    return "FINI is not the end of the file";
  }
  rest.remove_suffix(fini.size());
  StatementCheck statements = checkStatements(rest);
  if (!statements.problem.empty()) {
    return statements.problem;
  }
  if (statements.statements > 2 * blockCount) {
    return std::to_string(statements.statements) + " statements from " + std::to_string(blockCount) +
           " blocks";
  }
  return "";
}
