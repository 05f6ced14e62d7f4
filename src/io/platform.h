// What differs between POSIX systems and Windows: the console's encoding,
// reading typed answers, the key wait, file names and the command line.
// Exactly one of platform_posix.cpp and platform_windows.cpp is built.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct Console;

/// The characters that end the folder part of a path (on Windows also the
/// ':' of a drive, as in C:A.UP).
#ifdef _WIN32
inline constexpr std::string_view pathSeparators = "/\\";
inline constexpr std::string_view folderEnds = "/\\:";
#else
inline constexpr std::string_view pathSeparators = "/";
inline constexpr std::string_view folderEnds = "/";
#endif

/// The longest name of a file the system opens, in bytes as the program
/// holds names: PATH_MAX less its terminating NUL on POSIX; on Windows
/// 32,767 UTF-16 units of a long path, each at most 3 bytes of UTF-8.
#ifdef _WIN32
inline constexpr std::size_t longestPathName = 32767 * 3;
#elif defined(PATH_MAX)
inline constexpr std::size_t longestPathName = PATH_MAX - 1;
#else
inline constexpr std::size_t longestPathName = 4095;
#endif

/// How the standard descriptors were found at the start.
struct StandardDescriptors {
  bool opened = true;            ///< false when a closed one could not be opened on the null device
  bool inputWasClosed = false;   ///< descriptor 0 was closed: standard input reads as empty
  bool outputWasClosed = false;  ///< descriptor 1 was closed: what goes to standard output is lost
};

/// Opens each of the standard descriptors 0, 1 and 2 that is closed on the
/// null device, so that no file the program opens later takes a console
/// stream's descriptor (a CL file opened as descriptor 2 would receive the
/// block messages). Says whether standard input and output were closed, so
/// that a part program read from the one, or a file asked for on the other,
/// is refused instead of being taken from or lost in the null device.
StandardDescriptors openClosedStandardDescriptors();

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
/// settings are restored also when a signal (as for createTemporaryBeside)
/// ends the wait.
void waitForKeyPress(Console& console);

/// True when the program's console window is its own: no other program is
/// attached to it, as when it was started from the desktop, so the window
/// closes as soon as the program ends. Always false on POSIX systems, where
/// a terminal outlives the programs run in it.
bool consoleWindowIsOwn();

/// Opens a file by the program's name for it (UTF-8 on Windows).
std::FILE* openNamedFile(const std::string& name, const char* mode);

/// True when the open file is a directory.
bool isDirectory(std::FILE* file);

/// True when `name` names a folder.
bool isDirectoryName(const std::string& name);

/// Which regular file a name or an open stream reaches, whatever the path or
/// link it goes by: its device (volume) and file number. Anything but a
/// regular file (nothing, a device, a pipe, a terminal) is never the same
/// file as another: `regular` is false.
struct FileIdentity {
  bool regular = false;
  std::uint64_t device = 0;
  std::uint64_t number = 0;
};

/// The identity of the file `name` reaches (through symbolic links).
FileIdentity identityOfName(const std::string& name);

/// The identity of an open stream (standard output included).
FileIdentity identityOfOpenFile(std::FILE* file);

/// True when both are the same regular file.
bool sameFile(const FileIdentity& a, const FileIdentity& b);

/// What stands under the name of an output file before it is written.
enum class OutputNameKind {
  absent,        ///< nothing: a new file is made
  regularFile,   ///< a regular file the user may write: it is replaced
  writeThrough,  ///< a device or a symbolic link: written through as it is
  notAFile,      ///< a FIFO, a socket or another special file: refused
  refused,       ///< a folder, a file the user may not write, a bad path: see `error`
};

struct OutputName {
  OutputNameKind kind = OutputNameKind::absent;
  int error = 0;        ///< errno-style cause when `kind` is `refused`
  bool device = false;  ///< written through to a device (also by a link): it cannot be read back
};

/// Looks at `name` without changing anything.
OutputName inspectOutputName(const std::string& name);

/// How many temporary files (see createTemporaryBeside) may be open at once:
/// two for each of the most files a run converts at the same time.
inline constexpr std::size_t maxPendingTemporaries = 256;

/// Creates a new, empty, hidden file in the folder of `finalName`, with the
/// permission bits (and, where allowed, the owner) of the file it is to
/// replace, or those a new file would get. Its name goes into `temporaryName`
/// and is recorded so that every catchable signal that ends the program
/// (SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
/// SIGABRT; on Windows every console control event) removes the file before
/// the program ends by it; each thread may have its own, up to `maxPendingTemporaries` in
/// all. The file is locked until it is renamed or removed, and the first
/// call for a folder in a run removes the temporary files there that no
/// living run holds (left by a killed run). Null, and the cause in `error`,
/// when it cannot be created (EACCES or EPERM: the folder takes no new file).
std::FILE* createTemporaryBeside(const std::string& finalName, std::string& temporaryName, int& error);

/// Opens a new scratch file for reading and writing that no name reaches
/// and that the system removes when it is closed or the program ends
/// (POSIX: tmpfile; Windows: in the user's temporary folder, deleted on
/// close, where the C library's tmpfile would try the drive's root). Null
/// when it cannot be made.
std::FILE* openScratchFile();

/// Says that bytes `offset` to `offset + length` of the scratch file `file`
/// will not be read again, so that the system frees them now (Linux: a hole
/// punched in them, the size unchanged) and not all at once when the file
/// is closed, which for a large file holds up the end of the run. Nothing
/// happens where the system cannot (other systems, a file system without
/// holes).
void releaseScratchBytes(std::FILE* file, std::uint64_t offset, std::uint64_t length);

/// Asks the system to begin writing bytes `offset` to `offset + length` of
/// `file` to the disk now, without waiting for it, so that the sync before
/// the file takes its name finds little left to write and the disk works
/// while the program converts. Nothing happens where the system has no such
/// request (Windows) or the file is not on a disk (a pipe, a device).
void startWritingToDisk(std::FILE* file, std::uint64_t offset, std::uint64_t length);

/// Hands everything written to `file` to the disk itself (fsync). False, and
/// the cause in `error`, when that fails.
bool syncToDisk(std::FILE* file, int& error);

/// Renames the closed temporary file to `finalName`, replacing what was
/// there in one step, and forgets the record; with `syncFolder` the new name
/// is synced to the disk with its folder (POSIX; Windows writes it through
/// either way), without it the caller syncs the folder. False, and the cause
/// in `error`.
bool replaceWithTemporary(const std::string& temporaryName, const std::string& finalName, int& error,
                          bool syncFolder = true);

/// Removes the closed temporary file and forgets the record.
void removeTemporary(const std::string& temporaryName);

/// The system's text for an errno-style cause ("No space left on device").
std::string systemErrorText(int error);

/// The command-line arguments as the program holds names (UTF-8 on Windows).
std::vector<std::string> programArguments(int argc, char** argv);

/// Makes a standard stream carry bytes unchanged (Windows would turn LF into
/// CR LF, and a Ctrl-Z into the end of the input).
void useBinaryMode(std::FILE* stream);
