/*
 * Builds point statements directly in the output sink and prepares program text and feed values
 * for a line of output. A point statement reserves its room once, fills it left to right and only
 * then becomes pending. Along the way `state.lastPoint` is read and refreshed for each axis, so
 * the coordinate texts depend on the statements written before.
 */
#include "cl/statement_text.h"

#include <charconv>
#include <cstring>

#include "state/converter_state.h"

namespace {

constexpr std::size_t maxPrintableText = 200;

/// Adds coordinate `axis` (0 to 2) of a point. Most moves leave one or two
/// coordinates as they were: their text is copied from the previous point.
void addCoordinate(StatementText& statement, ConverterState& state, std::size_t axis, double value,
                   int decimals) {
  static_assert(WrittenNumber::textCapacity <= maxFixedLength);  // each coordinate has that much room
  WrittenNumber& last = state.lastPoint[axis];
  char* at = statement.end;
  // A NaN equals nothing, itself included, so it is formatted afresh each time.
  if (last.length != 0 && last.value == value && last.decimals == decimals) {  // -0 == 0: both "0.00"
    std::memcpy(at, last.text.data(), last.text.size());  // the whole array: a fixed-size copy
    statement.end += last.length;
    return;
  }
  std::size_t length = formatFixed(value, decimals, at);
  statement.end += length;
  last.value = value;
  last.decimals = decimals;
  // Length 0 marks a text too long for the cache, so the next call formats again instead of
  // copying a truncated number.
  last.length = length <= last.text.size() ? length : 0;
  std::memcpy(last.text.data(), at, last.text.size());
}

}  // namespace

void writePointStatement(ConverterState& state, const PointWords& words, int decimals, double x, double y,
                         double z, std::string_view ending) {
  std::size_t wordBytes = words.opening.size() + words.beforeY.size() + words.beforeZ.size() + ending.size();
  StatementText statement = beginStatement(state.output, wordBytes, 3);
  addText(statement, words.opening);
  addCoordinate(statement, state, 0, x, decimals);
  addText(statement, words.beforeY);
  addCoordinate(statement, state, 1, y, decimals);
  addText(statement, words.beforeZ);
  addCoordinate(statement, state, 2, z, decimals);
  addText(statement, ending);
  endStatement(state.output, statement);
}

std::string_view lineEndText(const ConverterState& state) {
  return state.lineEnd == LineEnd::crlf ? "\r\n" : "\n";
}

std::string printableText(std::string_view text, TextUse use) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  if (text.size() > maxPrintableText) {
    std::size_t cut = maxPrintableText;
    // `text[cut]` is the first byte dropped: with a two-byte character at 199 and 200, the cut
    // moves back to 199.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
      --cut;  // not inside a UTF-8 character
    }
    text = text.substr(0, cut);
  }
  std::string printable(text);
  bool asciiOnly = use == TextUse::gcodeComment;
  for (char& c : printable) {
    auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F || (asciiOnly && code > 0x7F)) {
      c = '?';
    } else if (asciiOnly && (c == '(' || c == ')')) {
      c = c == '(' ? '[' : ']';
    }
  }
  return printable;
}

std::string shortestText(double value) {
  char text[32];
  // Without a format argument the shorter of fixed and scientific notation is taken: 100000 gives
  // 1e+05.
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, static_cast<std::size_t>(result.ptr - text));
}
