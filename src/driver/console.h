// The console: texts in the console's encoding, typed answers, the key wait.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "driver/text_sink.h"

/// The console of a run. The program's texts are UTF-8 in the source and are
/// converted to the encoding of the locale's LC_CTYPE when that is not UTF-8;
/// names typed by the user and block texts are echoed as the bytes they are.
/// Output is buffered and flushed before anything is read.
struct Console {
  std::FILE* in = nullptr;    ///< answers and the key press
  TextSink out;               ///< texts for the user (standard output or error)
  void* converter = nullptr;  ///< iconv descriptor from UTF-8, or null to write UTF-8

  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();
};

/// Sets up `console` to read from `in` and write to `out` in the encoding
/// of the current LC_CTYPE locale.
void openConsole(Console& console, std::FILE* in, std::FILE* out);

/// Writes one of the program's own texts (UTF-8), converted for the console.
void say(Console& console, std::string_view text);

/// Writes bytes as they are (a typed name, a block of the part program).
void sayRaw(Console& console, std::string_view bytes);

/// Writes a text whose single "%s" stands for `rawArgument`.
void sayWith(Console& console, std::string_view textWithSlot, std::string_view rawArgument);

/// Hands all pending console output to the terminal.
void flushConsole(Console& console);

/// Reads one whitespace-delimited token, as scanf("%s") does. False at the
/// end of the input before any character of a token.
bool readToken(Console& console, std::string& token);

/// Reads one number as scanf("%f") does: leading blanks skipped, the longest
/// prefix of a number consumed, '.' as the decimal point whatever the locale.
/// An answer that is not a number stays unread and gives 0, and so does a
/// number that is not finite in single precision.
float readStartCoordinate(Console& console);

/// Waits for one key press without echo and without Enter when the input is
/// a terminal (its settings are restored, also when a signal ends the wait);
/// returns at once when the input is not a terminal.
void waitForKey(Console& console);
