#include <windows.h>
// windows.h first: the headers below need its types.
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>

#include "io/console.h"
#include "io/path_name.h"
#include "io/platform.h"

namespace {

std::wstring widen(std::string_view text, UINT codePage) {
  if (text.empty()) {
    return {};
  }
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string narrow(std::wstring_view text, UINT codePage) {
  if (text.empty()) {
    return {};
  }
  int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::string recode(std::string_view text, UINT from, UINT to) {
  return narrow(widen(text, from), to);
}

HANDLE handleOf(std::FILE* file) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

bool isConsoleWindow(std::FILE* file) {
  DWORD mode = 0;
  return file != nullptr && GetConsoleMode(handleOf(file), &mode) != 0;
}

/// Reads the next line typed into the console window, as UTF-8; false at
/// the end of the input (Ctrl-Z at the start of a line).
bool readConsoleLine(Console& console) {
  wchar_t buffer[1024];
  DWORD got = 0;
  if (ReadConsoleW(handleOf(console.in), buffer, 1024, &got, nullptr) == 0 || got == 0 || buffer[0] == 0x1a) {
    return false;
  }
  console.typedLine = narrow(std::wstring_view(buffer, got), CP_UTF8);
  console.typedPos = 0;
  return true;
}

/// Reads the next line of redirected answers: a DOS-style tool takes them in
/// the OEM code page. A line without end comes in pieces of a few KiB (a
/// double-byte character kept whole), so that memory stays bounded.
bool readRedirectedLine(Console& console) {
  constexpr std::size_t piece = 4096;
  std::string line;
  for (int c = std::getc(console.in); c != EOF; c = std::getc(console.in)) {
    line.push_back(static_cast<char>(c));
    bool leadByte = IsDBCSLeadByteEx(CP_OEMCP, static_cast<BYTE>(c)) != 0;
    if (c == '\n' || (line.size() >= piece && !leadByte)) {
      break;
    }
  }
  if (line.empty()) {
    return false;
  }
  console.typedLine = recode(line, CP_OEMCP, CP_UTF8);
  console.typedPos = 0;
  return true;
}

FileIdentity identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  FileIdentity identity;
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(handle, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return identity;
  }
  identity.regular = true;
  identity.device = info.dwVolumeSerialNumber;
  identity.number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return identity;
}

/// An existing file opened only to look at it (no access asked, every share allowed).
HANDLE openToInspect(const std::string& name, DWORD flags) {
  return CreateFileW(widen(name, CP_UTF8).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

/// The errno-style cause of the last failed Windows call.
int lastErrorCause() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}

/// The start of the name of every temporary file; the maker's process id,
/// thread id and attempt follow, each after a '-'.
constexpr std::string_view temporaryPrefix = ".up2cl-";

/// The byte that a temporary file's lock covers: far beyond any data, since
/// a lock on Windows also keeps the file's other handles from that range.
constexpr DWORD lockOffsetHigh = 0x7FFFFFFF;

/// Locks the lock byte of `handle` without waiting; false when another
/// handle holds it.
bool lockTemporary(HANDLE handle) {
  OVERLAPPED at{};
  at.OffsetHigh = lockOffsetHigh;
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

/// The console's input mode from before the key wait, and whether the wait
/// has changed it, for the control handler.
struct SavedInputMode {
  HANDLE input = INVALID_HANDLE_VALUE;
  DWORD mode = 0;
  std::atomic<bool> held{false};
};
SavedInputMode savedInputMode;

// The temporary files being written (one for each file converted at once),
// for the console control handler, which runs on a thread of its own: every
// control event (Ctrl-C, Ctrl-Break, closing the console window, logging off,
// shutting down) removes them (they were opened with FILE_SHARE_DELETE, so
// they go once the process ends) and gives the console its input mode back
// before the program ends as it would have; no new one is made after that.
// Each keeps a handle holding its lock until it is renamed or removed. A
// name may be recorded twice for a moment (two threads trying the same name).
struct PendingTemporary {
  std::wstring name;
  HANDLE lock = INVALID_HANDLE_VALUE;
};
CRITICAL_SECTION pendingLock;
std::vector<PendingTemporary> pendingTemporaries;
bool runEnding = false;

BOOL WINAPI endRunOnControl(DWORD) {
  EnterCriticalSection(&pendingLock);
  runEnding = true;
  for (const PendingTemporary& pending : pendingTemporaries) {
    DeleteFileW(pending.name.c_str());
  }
  LeaveCriticalSection(&pendingLock);
  if (savedInputMode.held.load()) {
    SetConsoleMode(savedInputMode.input, savedInputMode.mode);
  }
  return FALSE;  // then the default handler ends the process
}

/// Installs the control handler, once.
void installControlHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    InitializeCriticalSection(&pendingLock);
    SetConsoleCtrlHandler(endRunOnControl, TRUE);
  });
}

/// Records `name` before the file is made; false once the run is ending.
bool recordTemporary(const std::wstring& name) {
  installControlHandler();
  EnterCriticalSection(&pendingLock);
  bool recorded = !runEnding && pendingTemporaries.size() < maxPendingTemporaries;
  if (recorded) {
    pendingTemporaries.push_back({name});
  }
  LeaveCriticalSection(&pendingLock);
  return recorded;
}

/// Keeps `lock` (a handle holding the file's lock) with the record of `name`.
void keepLock(const std::wstring& name, HANDLE lock) {
  EnterCriticalSection(&pendingLock);
  auto found = std::find_if(pendingTemporaries.begin(), pendingTemporaries.end(),
                            [&](const PendingTemporary& pending) { return pending.name == name; });
  if (found != pendingTemporaries.end() && found->lock == INVALID_HANDLE_VALUE) {
    found->lock = lock;
    lock = INVALID_HANDLE_VALUE;
  }
  LeaveCriticalSection(&pendingLock);
  if (lock != INVALID_HANDLE_VALUE) {
    CloseHandle(lock);
  }
}

/// Forgets the record of a temporary file that is renamed or removed, and
/// lets go of its lock.
void forgetTemporary(const std::wstring& name) {
  HANDLE lock = INVALID_HANDLE_VALUE;
  EnterCriticalSection(&pendingLock);
  auto found = std::find_if(pendingTemporaries.begin(), pendingTemporaries.end(),
                            [&](const PendingTemporary& pending) { return pending.name == name; });
  if (found != pendingTemporaries.end()) {
    lock = found->lock;
    pendingTemporaries.erase(found);
  }
  LeaveCriticalSection(&pendingLock);
  if (lock != INVALID_HANDLE_VALUE) {
    CloseHandle(lock);
  }
}

/// The digits at the start of `text` as a number (taken off `text`), or
/// false when there are none or too many.
bool takeNumber(std::wstring_view& text, DWORD& number) {
  std::size_t digits = 0;
  unsigned long long value = 0;
  for (; digits < text.size() && text[digits] >= L'0' && text[digits] <= L'9'; ++digits) {
    value = value * 10 + static_cast<unsigned long long>(text[digits] - L'0');
    if (digits >= 10) {
      return false;
    }
  }
  if (digits == 0 || value > 0xFFFFFFFFull) {
    return false;
  }
  number = static_cast<DWORD>(value);
  text.remove_prefix(digits);
  return true;
}

/// True when `name` is a temporary file of this program: the prefix, then
/// the maker's process id (put in `maker`), thread id and attempt, each
/// after a '-'.
bool isTemporaryName(std::wstring_view name, DWORD& maker) {
  std::wstring prefix = widen(temporaryPrefix, CP_UTF8);
  if (name.substr(0, prefix.size()) != prefix) {
    return false;
  }
  name.remove_prefix(prefix.size());
  DWORD thread = 0;
  DWORD attempt = 0;
  if (!takeNumber(name, maker) || name.empty() || name.front() != L'-') {
    return false;
  }
  name.remove_prefix(1);
  if (!takeNumber(name, thread) || name.empty() || name.front() != L'-') {
    return false;
  }
  name.remove_prefix(1);
  return takeNumber(name, attempt) && name.empty() && maker != 0;
}

/// True unless no running process has that id (one that may not be looked
/// at lives too).
bool processLives(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) {
    return GetLastError() != ERROR_INVALID_PARAMETER;
  }
  DWORD code = 0;
  bool running = GetExitCodeProcess(process, &code) == 0 || code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

/// Removes the temporary file `path` when no run holds its lock: its run
/// was ended beyond any handler (killed, a power cut).
void removeIfAbandoned(const std::wstring& path) {
  HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) != 0 &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      lockTemporary(handle)) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;  // this very file, whatever its name is by now
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  }
  CloseHandle(handle);  // lets go of the lock, and deletes it
}

/// Once in a run for each folder it writes to: removes the temporary files
/// that ended runs left there. A file is left alone while its lock is held
/// (its run is converting, also on another machine) and while a process of
/// its maker's id lives (between making the file and locking it).
void removeAbandonedTemporaries(const std::string& folder) {
  static std::mutex lock;
  static std::set<std::string> done;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!done.insert(folder).second) {
      return;
    }
  }
  std::wstring wideFolder = widen(folder, CP_UTF8);
  std::wstring pattern = wideFolder + widen(temporaryPrefix, CP_UTF8) + L"*";
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  DWORD self = GetCurrentProcessId();
  do {
    DWORD maker = 0;
    if (isTemporaryName(found.cFileName, maker) && maker != self && !processLives(maker)) {
      removeIfAbandoned(wideFolder + found.cFileName);
    }
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
}

std::string folderOf(const std::string& path) {
  return std::string(folderPart(path));
}

}  // namespace

StandardDescriptors openClosedStandardDescriptors() {
  // A missing standard handle leaves its stream without a descriptor; the C
  // runtime keeps descriptors 0, 1 and 2 for the standard streams all the
  // same, so a file opened later never takes one. The stream is opened on the
  // null device so that what is written to it goes nowhere; should that fail,
  // the stream only stays unusable, and the run goes on.
  StandardDescriptors found;
  std::FILE* streams[] = {stdin, stdout, stderr};
  for (std::FILE* stream : streams) {
    int fd = _fileno(stream);
    if (fd < 0 || _get_osfhandle(fd) < 0) {
      found.inputWasClosed = found.inputWasClosed || stream == stdin;
      found.outputWasClosed = found.outputWasClosed || stream == stdout;
      (void)std::freopen("NUL", stream == stdin ? "rb" : "wb", stream);
    }
  }
  return found;
}

void setUpConsoleEncoding(Console& console) {
  console.consoleWindow = isConsoleWindow(console.out.file);
  console.codePage = console.out.file == nullptr || console.consoleWindow ? 0 : GetOEMCP();
  if (console.consoleWindow) {
    console.controls = ControlEcho::visibleUtf8;  // written as UTF-16 from UTF-8
  }
}

void releaseConsoleEncoding(Console&) {}

void appendTextForConsole(Console& console, std::string_view utf8Text) {
  if (console.codePage == 0) {
    appendSink(console.out, utf8Text);
  } else {
    appendSink(console.out, recode(utf8Text, CP_UTF8, console.codePage));
  }
}

void appendNameForConsole(Console& console, std::string_view name) {
  appendTextForConsole(console, name);  // names are held as UTF-8
}

void appendProgramBytesForConsole(Console& console, std::string_view bytes) {
  if (console.consoleWindow) {
    appendSink(console.out, recode(bytes, CP_OEMCP, CP_UTF8));
  } else {
    appendSink(console.out, bytes);  // already in the OEM code page of a DOS file
  }
}

void writeConsolePending(Console& console) {
  if (!console.consoleWindow || console.out.file == nullptr) {  // no file: the text stays in memory
    flushSink(console.out);
    errno = 0;
    if (console.out.file != nullptr && std::fflush(console.out.file) != 0 && !console.out.failed) {
      console.out.failed = true;  // what the stream's buffer held is lost
      console.out.error = errno;
    }
    return;
  }
  std::fflush(console.out.file);
  std::wstring wide = widen(sinkText(console.out), CP_UTF8);
  DWORD written = 0;
  WriteConsoleW(handleOf(console.out.file), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  clearSink(console.out);
}

int readTypedByte(Console& console) {
  if (console.typedPos >= console.typedLine.size()) {
    bool more = isConsoleWindow(console.in) ? readConsoleLine(console) : readRedirectedLine(console);
    if (!more) {
      return -1;
    }
  }
  return static_cast<unsigned char>(console.typedLine[console.typedPos++]);
}

bool consoleWindowIsOwn() {
  // Started from cmd or a script, the shell is attached too; started from
  // the desktop, the window was made for this program alone.
  std::array<DWORD, 2> attached{};
  return GetConsoleProcessList(attached.data(), static_cast<DWORD>(attached.size())) == 1;
}

void waitForKeyPress(Console& console) {
  if (isConsoleWindow(console.in)) {
    installControlHandler();
    savedInputMode.input = handleOf(console.in);
    GetConsoleMode(savedInputMode.input, &savedInputMode.mode);
    savedInputMode.held.store(true);  // the key read changes the mode for a while
    int key = _getch();
    if (key == 0 || key == 0xE0) {
      _getch();  // an arrow or function key comes as two codes
    }
    savedInputMode.held.store(false);
  }
}

std::FILE* openNamedFile(const std::string& name, const char* mode) {
  return _wfopen(widen(name, CP_UTF8).c_str(), widen(mode, CP_UTF8).c_str());
}

bool isDirectory(std::FILE* file) {
  struct _stat64 info {};
  return _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFDIR) != 0;
}

bool isDirectoryName(const std::string& name) {
  DWORD attributes = GetFileAttributesW(widen(name, CP_UTF8).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileIdentity identityOfName(const std::string& name) {
  HANDLE handle = openToInspect(name, 0);
  FileIdentity identity = identityOfHandle(handle);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
  }
  return identity;
}

FileIdentity identityOfOpenFile(std::FILE* file) {
  return file == nullptr ? FileIdentity{} : identityOfHandle(handleOf(file));
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.regular && b.regular && a.device == b.device && a.number == b.number;
}

OutputName inspectOutputName(const std::string& name) {
  HANDLE handle = openToInspect(name, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    int cause = lastErrorCause();
    return cause == ENOENT ? OutputName{} : OutputName{OutputNameKind::refused, cause};
  }
  DWORD type = GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = type == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (type == FILE_TYPE_CHAR) {
    return {OutputNameKind::writeThrough, 0, true};  // NUL, CON
  }
  if (!known) {
    return {OutputNameKind::notAFile, 0};  // a named pipe
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {OutputNameKind::refused, EISDIR};
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return {OutputNameKind::writeThrough, 0};  // a symbolic link
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return {OutputNameKind::refused, EACCES};
  }
  return {OutputNameKind::regularFile, 0};
}

std::FILE* createTemporaryBeside(const std::string& finalName, std::string& temporaryName, int& error) {
  std::string folder = folderOf(finalName);
  removeAbandonedTemporaries(folder);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = folder + std::string(temporaryPrefix) + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetCurrentThreadId()) + "-" +
                       std::to_string(attempt);  // the thread too: files converted at once in one folder
    std::wstring wide = widen(name, CP_UTF8);
    if (!recordTemporary(wide)) {
      error = EINTR;
      return nullptr;
    }
    HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      forgetTemporary(wide);
      if (GetLastError() == ERROR_FILE_EXISTS) {
        continue;
      }
      error = lastErrorCause();
      return nullptr;
    }
    // Locked while this run lives, through a handle of its own that stays
    // open until the file is renamed or removed (the stream is closed before
    // that), so that a later run never takes it for one an ended run left.
    HANDLE lock =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock != INVALID_HANDLE_VALUE) {
      lockTemporary(lock);
      keepLock(wide, lock);
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (file == nullptr) {
      error = errno;
      fd < 0 ? CloseHandle(handle) : _close(fd);
      DeleteFileW(wide.c_str());
      forgetTemporary(wide);
      return nullptr;
    }
    temporaryName = name;
    return file;
  }
  error = EEXIST;
  return nullptr;
}

void startWritingToDisk(std::FILE*, std::uint64_t, std::uint64_t) {
  // FlushFileBuffers is the only way and it waits: the sync at the end does it all.
}

bool syncToDisk(std::FILE* file, int& error) {
  if (FlushFileBuffers(handleOf(file)) == 0) {
    error = lastErrorCause();
    return false;
  }
  return true;
}

bool replaceWithTemporary(const std::string& temporaryName, const std::string& finalName, int& error, bool) {
  std::wstring temporary = widen(temporaryName, CP_UTF8);
  if (MoveFileExW(temporary.c_str(), widen(finalName, CP_UTF8).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    error = lastErrorCause();
    DeleteFileW(temporary.c_str());
    forgetTemporary(temporary);
    return false;
  }
  forgetTemporary(temporary);
  return true;
}

void removeTemporary(const std::string& temporaryName) {
  std::wstring temporary = widen(temporaryName, CP_UTF8);
  DeleteFileW(temporary.c_str());
  forgetTemporary(temporary);
}

std::string systemErrorText(int error) {
  return std::strerror(error);
}

std::vector<std::string> programArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    arguments.push_back(narrow(wide[i], CP_UTF8));
  }
  LocalFree(wide);
  return arguments;
}

void useBinaryMode(std::FILE* stream) {
  _setmode(_fileno(stream), _O_BINARY);
}

void releaseScratchBytes(std::FILE*, std::uint64_t, std::uint64_t) {
  // A hole needs a sparse file: the file is freed when it is closed.
}

std::FILE* openScratchFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"u2c", 0, name) == 0) {
    return nullptr;
  }
  HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "w+b");
  if (file == nullptr) {
    fd < 0 ? CloseHandle(handle) : _close(fd);
  }
  return file;
}
