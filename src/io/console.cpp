#include "io/console.h"

#include <charconv>
#include <cmath>

#include "io/platform.h"

namespace {

constexpr std::string_view textSlot = "%s";

bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c) {
  return c >= '0' && c <= '9';
}

int readChar(Console& console) {
  if (console.pushedBack >= 0) {
    int c = console.pushedBack;
    console.pushedBack = -1;
    return c;
  }
  return readTypedByte(console);
}

void unreadChar(Console& console, int c) {
  console.pushedBack = c;
}

/// Consumes `c` into `text` when `accepted`; otherwise puts it back.
bool takeIf(Console& console, int c, bool accepted, std::string& text) {
  if (accepted) {
    text.push_back(static_cast<char>(c));
  } else {
    unreadChar(console, c);
  }
  return accepted;
}

/// Consumes a run of decimal digits; returns how many.
int takeDigits(Console& console, std::string& text) {
  int count = 0;
  for (int c = readChar(console); takeIf(console, c, isDigit(c), text); c = readChar(console)) {
    ++count;
  }
  return count;
}

/// Consumes the letters of `word` as long as they match (case-insensitive).
void takeWord(Console& console, std::string_view word, std::string& text) {
  for (char expected : word) {
    int c = readChar(console);
    bool matches = c >= 0 && (c | 0x20) == expected;
    if (!takeIf(console, c, matches, text)) {
      return;
    }
  }
}

/// Consumes the characters scanf("%f") would consume for one number and
/// returns them; the first character that cannot continue a number is left.
std::string takeNumberText(Console& console) {
  std::string text;
  int c = readChar(console);
  while (isBlank(c)) {
    c = readChar(console);
  }
  if (c == '+' || c == '-') {
    text.push_back(static_cast<char>(c));
    c = readChar(console);
  }
  if (c >= 0 && ((c | 0x20) == 'i' || (c | 0x20) == 'n')) {
    unreadChar(console, c);
    takeWord(console, (c | 0x20) == 'i' ? "infinity" : "nan", text);
    return text;
  }
  unreadChar(console, c);
  int digits = takeDigits(console, text);
  c = readChar(console);
  if (takeIf(console, c, c == '.', text)) {
    digits += takeDigits(console, text);
  }
  if (digits == 0) {
    return text;
  }
  c = readChar(console);
  if (takeIf(console, c, c == 'e' || c == 'E', text)) {
    c = readChar(console);
    takeIf(console, c, c == '+' || c == '-', text);
    takeDigits(console, text);
  }
  return text;
}

enum class Inserted { name, programBytes };

void sayWithInserted(Console& console, std::string_view textWithSlot, std::string_view inserted,
                     Inserted kind) {
  std::size_t slot = textWithSlot.find(textSlot);
  appendTextForConsole(console, textWithSlot.substr(0, slot));
  if (slot != std::string_view::npos) {
    if (kind == Inserted::name) {
      appendNameForConsole(console, inserted);
    } else {
      appendProgramBytesForConsole(console, inserted);
    }
    appendTextForConsole(console, textWithSlot.substr(slot + textSlot.size()));
  }
  flushIfFull(console.out);
}

}  // namespace

Console::~Console() {
  flushConsole(*this);
  releaseConsoleEncoding(*this);
}

void openConsole(Console& console, std::FILE* in, std::FILE* out) {
  console.in = in;
  console.out.file = out;
  setUpConsoleEncoding(console);
}

void say(Console& console, std::string_view text) {
  appendTextForConsole(console, text);
  flushIfFull(console.out);
}

void sayWithName(Console& console, std::string_view textWithSlot, std::string_view name) {
  sayWithInserted(console, textWithSlot, name, Inserted::name);
}

void sayWithBlock(Console& console, std::string_view textWithSlot, std::string_view block) {
  sayWithInserted(console, textWithSlot, block, Inserted::programBytes);
}

void flushConsole(Console& console) {
  writeConsolePending(console);
}

bool readToken(Console& console, std::string& token) {
  flushConsole(console);
  token.clear();
  int c = readChar(console);
  while (isBlank(c)) {
    c = readChar(console);
  }
  while (c >= 0 && !isBlank(c)) {
    token.push_back(static_cast<char>(c));
    c = readChar(console);
  }
  unreadChar(console, c);
  return !token.empty();
}

float readStartCoordinate(Console& console) {
  flushConsole(console);
  std::string text = takeNumberText(console);
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
  }
  float value = 0.0f;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  bool whole = error == std::errc() && end == digits.data() + digits.size();
  if (!whole || !std::isfinite(value)) {
    return 0.0f;  // not a number, out of range, or not finite
  }
  return value;
}

void waitForKey(Console& console) {
  flushConsole(console);
  waitForKeyPress(console);
}
