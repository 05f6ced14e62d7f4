// What differs between POSIX systems and Windows: the console's encoding,
// reading typed answers, the key wait, file names and the command line.
// Exactly one of platform_posix.cpp and platform_windows.cpp is built.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct Console;

/// The characters that separate the folders of a path.
#ifdef _WIN32
inline constexpr std::string_view pathSeparators = "/\\";
#else
inline constexpr std::string_view pathSeparators = "/";
#endif

/// Opens each of the standard descriptors 0, 1 and 2 that is closed on the
/// null device, so that no file the program opens later takes a console
/// stream's descriptor (a CL file opened as descriptor 2 would receive the
/// block messages). False when that is not possible.
bool openClosedStandardDescriptors();

/// Chooses how `console.out` is encoded: on POSIX the codeset of LC_CTYPE
/// (UTF-8 unchanged); on Windows UTF-16 through the console when the stream
/// is a console window, the OEM code page when it is redirected. Sets
/// `console.controls` from whether `out` is a terminal.
void setUpConsoleEncoding(Console& console);

/// Frees what `setUpConsoleEncoding` took.
void releaseConsoleEncoding(Console& console);

/// Appends one of the program's texts (UTF-8) in the console's encoding.
void appendTextForConsole(Console& console, std::string_view utf8Text);

/// Appends a file name as the program holds it (the system's bytes on POSIX,
/// UTF-8 on Windows) in the console's encoding.
void appendNameForConsole(Console& console, std::string_view name);

/// Appends bytes of the part program (a DOS file: the OEM code page on
/// Windows, the bytes as they are on POSIX) in the console's encoding.
void appendProgramBytesForConsole(Console& console, std::string_view bytes);

/// Hands the pending console output to the terminal or the redirected stream.
void writeConsolePending(Console& console);

/// The next byte typed (UTF-8 on Windows), or -1 at the end of the input.
int readTypedByte(Console& console);

/// Waits for one key press without echo and without Enter when the input is
/// a terminal; returns at once when it is not. The whole key is read (the
/// rest of an arrow or function key's sequence too), and the terminal's
/// settings are restored also when a signal ends the wait.
void waitForKeyPress(Console& console);

/// Opens a file by the program's name for it (UTF-8 on Windows).
std::FILE* openNamedFile(const std::string& name, const char* mode);

/// True when the open file is a directory.
bool isDirectory(std::FILE* file);

/// True when `name` names the file that is open as `file`.
bool namesOpenFile(const std::string& name, std::FILE* file);

/// The command-line arguments as the program holds names (UTF-8 on Windows).
std::vector<std::string> programArguments(int argc, char** argv);

/// Makes a standard stream carry bytes unchanged (Windows would turn LF into
/// CR LF, and a Ctrl-Z into the end of the input).
void useBinaryMode(std::FILE* stream);
