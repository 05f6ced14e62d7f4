/*
 * Console output gathers as bytes in one sink, where the program's UTF-8 texts arrive already
 * converted to the locale's codeset and raw names arrive untouched, so the two kinds keep their
 * order. The functions that read answers or wait for a key flush that sink first, which puts a
 * prompt on the screen before the program blocks. Answers are read a character at a time with at
 * most one pushed back, so what does not belong to an answer stays for the next read. The key wait
 * bypasses the stream and reads the terminal's descriptor directly.
 */
#include "driver/console.h"

#include <iconv.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>

namespace {

constexpr std::string_view textSlot = "%s";

bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c) {
  return c >= '0' && c <= '9';
}

/// Codesets that need no conversion: UTF-8 itself, and plain ASCII (the C
/// locale), where the Russian texts cannot be shown in any other way and
/// today's terminals expect UTF-8.
bool writesUtf8Unchanged(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
         codeset.empty();
}

iconv_t converterOf(const Console& console) {
  return static_cast<iconv_t>(console.converter);
}

// Each pass converts as much as fits in the 256-byte buffer. E2BIG only means that the buffer is
// full, so the loop goes on from where iconv moved `inPtr`.
void appendConverted(Console& console, std::string_view text) {
  iconv_t cd = converterOf(console);
  char* inPtr = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    console.out.pending.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A character the console cannot show: a question mark in its place.
      console.out.pending.push_back('?');
      // Skips the lead byte and its continuation bytes (10xxxxxx), so a two-byte Cyrillic letter
      // gives one question mark, not two. At least one byte is always dropped, which guarantees
      // that the loop ends.
      do {
        ++inPtr;
        --inLeft;
      } while (inLeft > 0 && (static_cast<unsigned char>(*inPtr) & 0xC0) == 0x80);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

int readChar(Console& console) {
  return std::getc(console.in);
}

void unreadChar(Console& console, int c) {
  if (c != EOF) {
    std::ungetc(c, console.in);
  }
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
  // The character that ends the run is put back by the failing `takeIf`, so the caller's next read
  // sees it.
  for (int c = readChar(console); takeIf(console, c, isDigit(c), text); c = readChar(console)) {
    ++count;
  }
  return count;
}

/// Consumes the letters of `word` as long as they match (case-insensitive).
void takeWord(Console& console, std::string_view word, std::string& text) {
  for (char expected : word) {
    int c = readChar(console);
    bool matches = c != EOF && (c | 0x20) == expected;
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
  if (c != EOF && ((c | 0x20) == 'i' || (c | 0x20) == 'n')) {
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
  // An exponent mark is taken even when no digits follow: "1e" is consumed whole, and
  // `readStartCoordinate` then gives 0 because the conversion stops before the "e".
  c = readChar(console);
  if (takeIf(console, c, c == 'e' || c == 'E', text)) {
    c = readChar(console);
    takeIf(console, c, c == '+' || c == '-', text);
    takeDigits(console, text);
  }
  return text;
}

// Global because a signal handler receives nothing but the signal number. It must be filled before
// the handlers are installed.
struct termios savedTerminal;  // restored by the signal handler during the key wait

void restoreTerminalAndRaise(int signalNumber) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  // With the default action back in place, raising the signal again ends the process as that
  // signal normally would, so its parent sees the true cause.
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

}  // namespace

Console::~Console() {
  flushConsole(*this);
  if (converter != nullptr) {
    iconv_close(converterOf(*this));
  }
}

// The program's locale must be set before this call, since the codeset is taken from it. If iconv
// has no such conversion, `converter` stays null and texts go out as UTF-8.
void openConsole(Console& console, std::FILE* in, std::FILE* out) {
  console.in = in;
  console.out.file = out;
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && !writesUtf8Unchanged(codeset)) {
    iconv_t cd = iconv_open(codeset, "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      console.converter = cd;
    }
  }
}

void say(Console& console, std::string_view text) {
  if (console.converter == nullptr) {
    console.out.pending.append(text);
  } else {
    appendConverted(console, text);
  }
  if (console.out.pending.size() >= sinkFlushSize) {
    flushConsole(console);
  }
}

void sayRaw(Console& console, std::string_view bytes) {
  writeSink(console.out, bytes);
}

void sayWith(Console& console, std::string_view textWithSlot, std::string_view rawArgument) {
  std::size_t slot = textWithSlot.find(textSlot);
  // Without a slot, `find` gives npos and this writes the whole text.
  say(console, textWithSlot.substr(0, slot));
  if (slot != std::string_view::npos) {
    sayRaw(console, rawArgument);
    say(console, textWithSlot.substr(slot + textSlot.size()));
  }
}

void flushConsole(Console& console) {
  flushSink(console.out);
  if (console.out.file != nullptr) {
    std::fflush(console.out.file);
  }
}

bool readToken(Console& console, std::string& token) {
  flushConsole(console);
  token.clear();
  int c = readChar(console);
  while (isBlank(c)) {
    c = readChar(console);
  }
  while (c != EOF && !isBlank(c)) {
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
  // `from_chars` accepts a leading minus but not a plus, so "+5" is passed on as "5".
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
  }
  float value = 0.0f;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be used up: "1e99" fails as out of range for a float, and "inf" is turned
  // away by the finiteness test below.
  bool whole = error == std::errc() && end == digits.data() + digits.size();
  if (!whole || !std::isfinite(value)) {
    return 0.0f;  // not a number, out of range, or not finite
  }
  return value;
}

void waitForKey(Console& console) {
  flushConsole(console);
  int fd = fileno(console.in);
  if (isatty(fd) == 0 || tcgetattr(fd, &savedTerminal) != 0) {
    return;
  }
  struct termios raw = savedTerminal;
  // With ISIG off, Ctrl-C counts as a key press and raises no signal.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  auto previousTerm = std::signal(SIGTERM, restoreTerminalAndRaise);
  auto previousHup = std::signal(SIGHUP, restoreTerminalAndRaise);
  if (tcsetattr(fd, TCSANOW, &raw) == 0) {
    char key = 0;
    // Reading the descriptor skips what the stream has buffered, so the newline left after the
    // last typed answer is not taken for the key.
    ssize_t got = read(fd, &key, 1);
    (void)got;
    tcsetattr(fd, TCSANOW, &savedTerminal);
  }
  std::signal(SIGTERM, previousTerm);
  std::signal(SIGHUP, previousHup);
}
