#include "io/console.h"

#include <atomic>
#include <charconv>
#include <cmath>

#include "io/platform.h"

namespace {

constexpr std::string_view textSlot = "%s";

/// Set once a write of any console to its stream has failed.
std::atomic<bool> writeFailed{false};

void noteFailedWrite(const Console& console) {
  if (console.out.failed) {
    writeFailed.store(true, std::memory_order_relaxed);
  }
}

bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c) {
  return c >= '0' && c <= '9';
}

int readChar(Console& console) {
  if (!console.readAhead.empty()) {
    int c = static_cast<unsigned char>(console.readAhead.back());
    console.readAhead.pop_back();
    return c;
  }
  return readTypedByte(console);
}

void unreadChar(Console& console, int c) {
  if (c >= 0) {
    console.readAhead.push_back(static_cast<char>(c));
  }
}

int skipBlanks(Console& console) {
  int c = readChar(console);
  while (isBlank(c)) {
    c = readChar(console);
  }
  return c;
}

/// Consumes the longest prefix of the input that forms a decimal number and
/// returns it (empty when there is none); every byte read past it is put
/// back, so `1e+x` leaves `e+x` and `--1` leaves `--1`.
std::string takeDecimalNumber(Console& console) {
  std::string text;
  std::size_t number = 0;  // length of the longest prefix of `text` that is a number
  int c = skipBlanks(console);
  auto take = [&] {
    text.push_back(static_cast<char>(c));
    c = readChar(console);
  };
  if (c == '+' || c == '-') {
    take();
  }
  bool digits = false;
  auto takeMantissaDigits = [&] {
    for (; isDigit(c); take()) {
      digits = true;
      number = text.size() + 1;
    }
  };
  takeMantissaDigits();
  if (c == '.') {
    take();
    number = digits ? text.size() : number;
    takeMantissaDigits();
  }
  if (digits && (c == 'e' || c == 'E')) {
    take();
    if (c == '+' || c == '-') {
      take();
    }
    for (; isDigit(c); take()) {
      number = text.size() + 1;
    }
  }
  unreadChar(console, c);
  for (std::size_t i = text.size(); i > number; --i) {
    unreadChar(console, static_cast<unsigned char>(text[i - 1]));
  }
  text.resize(number);
  return text;
}

/// Replaces the control characters in `text` from `from` on by visible
/// marks: C0 and DEL in caret notation (ESC is ^[), and with `utf8` the C1
/// controls U+0080..U+009F as M- and the caret form of their low 7 bits, as
/// `cat -v` shows them. TAB, LF and the CR of a CR LF stay.
void showControlsVisibly(TextSink& out, std::size_t from, bool utf8) {
  std::string_view text = sinkText(out);
  std::string shown;
  for (std::size_t i = from; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    bool lineEnd = byte == '\n' || (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    if (byte == '\t' || lineEnd) {
      shown.push_back(static_cast<char>(byte));
    } else if (byte < 0x20 || byte == 0x7F) {
      shown.push_back('^');
      shown.push_back(static_cast<char>(byte ^ 0x40));
    } else if (utf8 && byte == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      shown.append("M-^");
      shown.push_back(static_cast<char>((text[i + 1] & 0x7F) ^ 0x40));
      ++i;
    } else {
      shown.push_back(static_cast<char>(byte));
    }
  }
  out.used = from;
  appendSink(out, shown);
}

/// Hands the text to the file once enough has gathered (a console waiting
/// for its turn has no file yet: see holdUntilTurn).
void passOn(Console& console) {
  flushIfFull(console.out);
  noteFailedWrite(console);
}

/// Writes the pieces `spill` set aside through `console`, each in one write.
void writeSpilled(Console& console, SpillFile& spill) {
  for (std::size_t size; (size = nextPieceSize(spill)) != 0;) {
    writeConsolePending(console);  // the piece goes out alone
    if (readBackPiece(spill, sinkRoom(console.out, size))) {
      console.out.used += size;
      writeConsolePending(console);
    }
  }
}

/// At the end of a message of a console waiting for its turn: once the turn
/// is given, what was set aside and what is held go out and the console
/// writes to the turn's file from then on; before that, the text held beyond
/// `heldConsoleText` is set aside (when it cannot be, the writer waits for
/// the turn).
void holdUntilTurn(Console& console) {
  ConsoleTurn& turn = *console.turn;
  std::FILE* file = nullptr;
  {
    std::lock_guard<std::mutex> hold(turn.lock);
    file = turn.file;
  }
  if (file == nullptr && console.out.used >= heldConsoleText) {
    if (spillPiece(turn.spill, sinkText(console.out))) {
      clearSink(console.out);
      return;
    }
    std::unique_lock<std::mutex> hold(turn.lock);
    turn.given.wait(hold, [&turn] { return turn.file != nullptr; });
    file = turn.file;
  }
  if (file == nullptr) {
    return;
  }
  console.turn = nullptr;
  console.out.file = file;
  if (nextPieceSize(turn.spill) != 0) {
    std::string held = takeSinkText(console.out);
    writeSpilled(console, turn.spill);
    appendSink(console.out, held);
  }
}

enum class Inserted { name, programBytes };

void sayWithInserted(Console& console, std::string_view textWithSlot, std::string_view inserted,
                     Inserted kind) {
  std::size_t slot = textWithSlot.find(textSlot);
  appendTextForConsole(console, textWithSlot.substr(0, slot));
  if (slot != std::string_view::npos) {
    std::size_t from = console.out.used;
    if (kind == Inserted::name) {
      appendNameForConsole(console, inserted);
    } else if (console.decodesProgramText) {
      appendTextForConsole(console, sourceText(inserted, console.programEncoding));
    } else {
      appendProgramBytesForConsole(console, inserted);
    }
    if (console.controls != ControlEcho::asIs) {
      showControlsVisibly(console.out, from, console.controls == ControlEcho::visibleUtf8);
    }
    appendTextForConsole(console, textWithSlot.substr(slot + textSlot.size()));
  }
  passOn(console);
}

}  // namespace

Console::~Console() {
  flushConsole(*this);
  releaseConsoleEncoding(*this);
  closeSourceEncoding(programEncoding);
}

bool showProgramTextDecoded(Console& console, const std::string& encodingName) {
  console.decodesProgramText = true;
  return encodingName.empty() || openSourceEncoding(console.programEncoding, encodingName);
}

void openConsole(Console& console, std::FILE* in, std::FILE* out) {
  console.in = in;
  console.out.file = out;
  setUpConsoleEncoding(console);
}

void say(Console& console, std::string_view text) {
  appendTextForConsole(console, text);
  passOn(console);
}

void sayWithName(Console& console, std::string_view textWithSlot, std::string_view name) {
  sayWithInserted(console, textWithSlot, name, Inserted::name);
}

void sayWithBlock(Console& console, std::string_view textWithSlot, std::string_view block) {
  sayWithInserted(console, textWithSlot, block, Inserted::programBytes);
}

void flushConsole(Console& console) {
  if (console.turn != nullptr) {
    holdUntilTurn(console);
  }
  writeConsolePending(console);
  noteFailedWrite(console);
}

bool finishConsole(Console& console, int& error) {
  flushConsole(console);
  error = console.out.error;
  return !console.out.failed;
}

bool consoleWriteFailed() {
  return writeFailed.load(std::memory_order_relaxed);
}

void giveTurn(ConsoleTurn& turn, std::FILE* file) {
  std::lock_guard<std::mutex> hold(turn.lock);
  turn.file = file;
  turn.given.notify_all();
}

void writeHeldText(Console& console, ConsoleTurn& turn, Console& held) {
  writeConsolePending(console);
  writeSpilled(console, turn.spill);
  appendSink(console.out, sinkText(held.out));
  clearSink(held.out);
  held.turn = nullptr;
  writeConsolePending(console);
  noteFailedWrite(console);
}

bool readToken(Console& console, std::string& token, std::size_t limit) {
  flushConsole(console);
  token.clear();
  int c = skipBlanks(console);
  while (c >= 0 && !isBlank(c)) {
    token.push_back(static_cast<char>(c));
    if (token.size() > limit) {
      return false;
    }
    c = readChar(console);
  }
  unreadChar(console, c);
  return !token.empty();
}

std::optional<float> readStartCoordinate(Console& console) {
  flushConsole(console);
  std::string text = takeDecimalNumber(console);
  if (text.empty()) {
    return std::nullopt;
  }
  std::string_view digits = text;
  if (digits.front() == '+') {
    digits.remove_prefix(1);  // from_chars takes a minus but no plus
  }
  float value = 0.0f;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
    return 0.0f;  // beyond single precision
  }
  return value;
}

void waitForKey(Console& console) {
  flushConsole(console);
  waitForKeyPress(console);
}
