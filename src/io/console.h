// The console: texts in the console's encoding, typed answers, the key wait.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "io/text_sink.h"

/// The console of a run. The program's texts are UTF-8 in the source and are
/// written in the console's encoding (see platform.h); file names and blocks
/// of the part program are echoed in it too. Output is buffered and flushed
/// before anything is read. A console without an output file keeps its text
/// in `out.pending` (conversions in memory).
struct Console {
  std::FILE* in = nullptr;     ///< answers and the key press
  TextSink out;                ///< texts for the user (standard output or error)
  void* converter = nullptr;   ///< POSIX: iconv descriptor from UTF-8, or null to write UTF-8
  unsigned codePage = 0;       ///< Windows: code page of a redirected stream, 0 for UTF-8
  bool consoleWindow = false;  ///< Windows: `out` is a console window, written as UTF-16
  int pushedBack = -1;         ///< a typed byte read ahead and put back
  std::string typedLine;       ///< Windows: a line typed in the console window, as UTF-8
  std::size_t typedPos = 0;    ///< next byte of `typedLine`

  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();
};

/// Sets up `console` to read from `in` and write to `out`.
void openConsole(Console& console, std::FILE* in, std::FILE* out);

/// Writes one of the program's own texts (UTF-8), converted for the console.
void say(Console& console, std::string_view text);

/// Writes a text whose single "%s" stands for a file name.
void sayWithName(Console& console, std::string_view textWithSlot, std::string_view name);

/// Writes a text whose single "%s" stands for a block of the part program.
void sayWithBlock(Console& console, std::string_view textWithSlot, std::string_view block);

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
