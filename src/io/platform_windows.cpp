#include <windows.h>
// windows.h first: the headers below need its types.
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "io/console.h"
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
/// the OEM code page.
bool readRedirectedLine(Console& console) {
  std::string line;
  for (int c = std::getc(console.in); c != EOF; c = std::getc(console.in)) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') {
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

// The temporary files being written (one for each file converted at once),
// for the console control handler, which runs on a thread of its own:
// Ctrl-C, Ctrl-Break or closing the console window removes them (they were
// opened with FILE_SHARE_DELETE, so they go once the process ends) before
// the program ends as it would have; no new one is made after that. A name
// may be recorded twice for a moment (two threads trying the same name).
CRITICAL_SECTION pendingLock;
std::vector<std::wstring> pendingTemporaries;
bool runEnding = false;

BOOL WINAPI removePendingOnControl(DWORD) {
  EnterCriticalSection(&pendingLock);
  runEnding = true;
  for (const std::wstring& name : pendingTemporaries) {
    DeleteFileW(name.c_str());
  }
  LeaveCriticalSection(&pendingLock);
  return FALSE;  // then the default handler ends the process
}

/// Records `name` before the file is made; false once the run is ending.
bool recordTemporary(const std::wstring& name) {
  static std::once_flag installed;
  std::call_once(installed, [] {
    InitializeCriticalSection(&pendingLock);
    SetConsoleCtrlHandler(removePendingOnControl, TRUE);
  });
  EnterCriticalSection(&pendingLock);
  bool recorded = !runEnding && pendingTemporaries.size() < maxPendingTemporaries;
  if (recorded) {
    pendingTemporaries.push_back(name);
  }
  LeaveCriticalSection(&pendingLock);
  return recorded;
}

void forgetTemporary(const std::wstring& name) {
  EnterCriticalSection(&pendingLock);
  auto found = std::find(pendingTemporaries.begin(), pendingTemporaries.end(), name);
  if (found != pendingTemporaries.end()) {
    pendingTemporaries.erase(found);
  }
  LeaveCriticalSection(&pendingLock);
}

std::string folderOf(const std::string& path) {
  std::size_t end = path.find_last_of(folderEnds);
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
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
    if (console.out.file != nullptr) {
      std::fflush(console.out.file);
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

void waitForKeyPress(Console& console) {
  if (isConsoleWindow(console.in)) {
    int key = _getch();
    if (key == 0 || key == 0xE0) {
      _getch();  // an arrow or function key comes as two codes
    }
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
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = folder + ".up2cl-" + std::to_string(GetCurrentProcessId()) + "-" +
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
