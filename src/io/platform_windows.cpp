#include <windows.h>
// windows.h first: the headers below need its types.
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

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

bool fileIdentity(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}

}  // namespace

bool openClosedStandardDescriptors() {
  // A missing standard handle leaves its stream without a descriptor; the C
  // runtime keeps descriptors 0, 1 and 2 for the standard streams all the
  // same, so a file opened later never takes one. The stream is opened on the
  // null device so that what is written to it goes nowhere; should that fail,
  // the stream only stays unusable, and the run goes on.
  std::FILE* streams[] = {stdin, stdout, stderr};
  for (std::FILE* stream : streams) {
    int fd = _fileno(stream);
    if (fd < 0 || _get_osfhandle(fd) < 0) {
      (void)std::freopen("NUL", stream == stdin ? "rb" : "wb", stream);
    }
  }
  return true;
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
    console.out.pending.append(utf8Text);
  } else {
    console.out.pending.append(recode(utf8Text, CP_UTF8, console.codePage));
  }
}

void appendNameForConsole(Console& console, std::string_view name) {
  appendTextForConsole(console, name);  // names are held as UTF-8
}

void appendProgramBytesForConsole(Console& console, std::string_view bytes) {
  if (console.consoleWindow) {
    console.out.pending.append(recode(bytes, CP_OEMCP, CP_UTF8));
  } else {
    console.out.pending.append(bytes);  // already in the OEM code page of a DOS file
  }
}

void writeConsolePending(Console& console) {
  if (!console.consoleWindow) {
    flushSink(console.out);
    if (console.out.file != nullptr) {
      std::fflush(console.out.file);
    }
    return;
  }
  std::fflush(console.out.file);
  std::wstring wide = widen(console.out.pending, CP_UTF8);
  DWORD written = 0;
  WriteConsoleW(handleOf(console.out.file), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  console.out.pending.clear();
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

bool namesOpenFile(const std::string& name, std::FILE* file) {
  HANDLE named =
      CreateFileW(widen(name, CP_UTF8).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION namedInfo{};
  BY_HANDLE_FILE_INFORMATION openInfo{};
  bool same = fileIdentity(named, namedInfo) && fileIdentity(handleOf(file), openInfo) &&
              namedInfo.dwVolumeSerialNumber == openInfo.dwVolumeSerialNumber &&
              namedInfo.nFileIndexHigh == openInfo.nFileIndexHigh &&
              namedInfo.nFileIndexLow == openInfo.nFileIndexLow;
  if (named != INVALID_HANDLE_VALUE) {
    CloseHandle(named);
  }
  return same;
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
