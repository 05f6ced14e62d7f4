// The console: texts in the console's encoding, typed answers, the key wait.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "io/source_text.h"
#include "io/spill_file.h"
#include "io/text_sink.h"

/// How control characters in echoed names and blocks reach the console.
enum class ControlEcho {
  asIs,         ///< a pipe or a file: the bytes unchanged
  visible,      ///< a terminal: C0 controls and DEL shown as ^X
  visibleUtf8,  ///< a UTF-8 terminal: C1 controls (U+0080..U+009F) too, as M-^X
};

/// The turn of a console whose text must wait for the texts of others (the
/// files a run converts at once print in the order of the files): until the
/// turn is given the text is held, and it goes out only at the end of a
/// message (see flushConsole), each piece in one write, so that no write
/// ends inside a message. Held text beyond `heldConsoleText` in memory is
/// set aside in `spill`; only when that cannot be made does the writer wait
/// for the turn.
struct ConsoleTurn {
  std::mutex lock;
  std::condition_variable given;
  std::FILE* file = nullptr;  ///< where the text goes once the turn is given; null until then
  SpillFile spill;            ///< the held text beyond memory, whole messages; used by the writer only
};

/// How much text a console waiting for its turn holds in memory.
inline constexpr std::size_t heldConsoleText = 1u << 18;

/// The console of a run. The program's texts are UTF-8 in the source and are
/// written in the console's encoding (see platform.h); file names and blocks
/// of the part program are echoed in it too. Output is buffered and flushed
/// before anything is read. A console without an output file keeps its text
/// in `out` (conversions in memory: see `sinkText`).
struct Console {
  std::FILE* in = nullptr;                   ///< answers and the key press
  TextSink out;                              ///< texts for the user (standard output or error)
  void* iconvHandle = nullptr;               ///< POSIX: iconv descriptor from UTF-8, or null to write UTF-8
  unsigned codePage = 0;                     ///< Windows: code page of a redirected stream, 0 for UTF-8
  bool consoleWindow = false;                ///< Windows: `out` is a console window, written as UTF-16
  ControlEcho controls = ControlEcho::asIs;  ///< set from `out` by setUpConsoleEncoding
  std::string readAhead;                     ///< typed bytes read ahead and put back, the next one last
  std::string typedLine;                     ///< Windows: a line typed in the console window, as UTF-8
  std::size_t typedPos = 0;                  ///< next byte of `typedLine`
  ConsoleTurn* turn = nullptr;               ///< the turn this console waits for, or null (see ConsoleTurn)
  /// Blocks of the part program are echoed as text decoded by this rule
  /// (see `appendSourceText`) instead of as their bytes (the dialogue).
  bool decodesProgramText = false;
  SourceEncoding programEncoding;  ///< the rule's named encoding, if any

  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();
};

/// Sets up `console` to read from `in` and write to `out`.
void openConsole(Console& console, std::FILE* in, std::FILE* out);

/// From now on, blocks of the part program are shown as text: UTF-8 as it
/// is and other text as CP866, or decoded from `encodingName` when it is
/// not empty (a name `openSourceEncoding` knows). False when it does not.
bool showProgramTextDecoded(Console& console, const std::string& encodingName);

/// Writes one of the program's own texts (UTF-8), converted for the console.
void say(Console& console, std::string_view text);

/// Writes a text whose single "%s" stands for a file name. On a terminal the
/// control characters of the name are shown visibly (see ControlEcho), so
/// that a name or a block cannot retitle, clear or reprogram the terminal;
/// TAB and the line end (LF, CR LF) stay as they are.
void sayWithName(Console& console, std::string_view textWithSlot, std::string_view name);

/// Writes a text whose single "%s" stands for a block of the part program,
/// its control characters shown as for a name.
void sayWithBlock(Console& console, std::string_view textWithSlot, std::string_view block);

/// Hands all pending console output to the terminal, in one write. Called at
/// the end of a message (the next message begins with it): a console waiting
/// for its turn writes nothing before the turn is given, and then first what
/// it held.
void flushConsole(Console& console);

/// Hands all pending console output to the stream and flushes it. False,
/// and the cause in `error` (errno-style, or 0), when any write of this
/// console has failed since it was opened.
bool finishConsole(Console& console, int& error);

/// True once a write of any console to its stream has failed (a reader of
/// standard error that went away while SIGPIPE is ignored, a full disk):
/// texts were lost, so a batch run cannot end as if all went well.
bool consoleWriteFailed();

/// Gives the turn: the console waiting for it writes to `file` from now on.
void giveTurn(ConsoleTurn& turn, std::FILE* file);

/// Writes what `held` (a console that waited for `turn`, its writer done)
/// still holds to `console`: first the pieces set aside, then the text in
/// memory, each in one write.
void writeHeldText(Console& console, ConsoleTurn& turn, Console& held);

/// Reads one whitespace-delimited token, as scanf("%s") does, of at most
/// `limit` bytes. False at the end of the input before any character of a
/// token, and for a longer token: it is read no further than `limit` + 1
/// bytes (the rest stays unread), so that an answer without end (/dev/zero)
/// takes no more memory than that.
bool readToken(Console& console, std::string& token, std::size_t limit);

/// Reads one start coordinate: leading blanks skipped, then the longest
/// prefix that forms a decimal number (optional sign, digits with an
/// optional '.', an exponent only when digits follow it), '.' as the decimal
/// point whatever the locale; what follows that prefix stays unread. Empty
/// when no such prefix begins the answer (`-`, `.`, `inf`, the end of the
/// input): the answer then stays unread whole. A number beyond single
/// precision is consumed and gives 0.
std::optional<float> readStartCoordinate(Console& console);

/// Waits for one key press without echo and without Enter when the input is
/// a terminal (its settings are restored, also when a signal ends the wait);
/// returns at once when the input is not a terminal.
void waitForKey(Console& console);
