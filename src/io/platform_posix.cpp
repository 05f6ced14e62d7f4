#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "io/console.h"
#include "io/platform.h"

namespace {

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
      do {
        ++inPtr;
        --inLeft;
      } while (inLeft > 0 && (static_cast<unsigned char>(*inPtr) & 0xC0) == 0x80);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

struct termios savedTerminal;  // restored by the signal handler during the key wait

void restoreTerminalAndRaise(int signalNumber) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

}  // namespace

void setUpConsoleEncoding(Console& console) {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && !writesUtf8Unchanged(codeset)) {
    iconv_t cd = iconv_open(codeset, "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      console.converter = cd;
    }
  }
}

void releaseConsoleEncoding(Console& console) {
  if (console.converter != nullptr) {
    iconv_close(converterOf(console));
    console.converter = nullptr;
  }
}

void appendTextForConsole(Console& console, std::string_view utf8Text) {
  if (console.converter == nullptr) {
    console.out.pending.append(utf8Text);
  } else {
    appendConverted(console, utf8Text);
  }
}

void appendNameForConsole(Console& console, std::string_view name) {
  console.out.pending.append(name);  // typed or given in the console's own encoding
}

void appendProgramBytesForConsole(Console& console, std::string_view bytes) {
  console.out.pending.append(bytes);
}

void writeConsolePending(Console& console) {
  flushSink(console.out);
  if (console.out.file != nullptr) {
    std::fflush(console.out.file);
  }
}

int readTypedByte(Console& console) {
  int c = std::getc(console.in);
  return c == EOF ? -1 : c;
}

void waitForKeyPress(Console& console) {
  int fd = fileno(console.in);
  if (isatty(fd) == 0 || tcgetattr(fd, &savedTerminal) != 0) {
    return;
  }
  struct termios raw = savedTerminal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);  // Ctrl-C is a key like any other
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  auto previousTerm = std::signal(SIGTERM, restoreTerminalAndRaise);
  auto previousHup = std::signal(SIGHUP, restoreTerminalAndRaise);
  if (tcsetattr(fd, TCSANOW, &raw) == 0) {
    char key = 0;
    ssize_t got = read(fd, &key, 1);
    (void)got;
    tcsetattr(fd, TCSANOW, &savedTerminal);
  }
  std::signal(SIGTERM, previousTerm);
  std::signal(SIGHUP, previousHup);
}

std::FILE* openNamedFile(const std::string& name, const char* mode) {
  return std::fopen(name.c_str(), mode);
}

bool isDirectory(std::FILE* file) {
  struct stat info {};
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

bool namesOpenFile(const std::string& name, std::FILE* file) {
  struct stat named {};
  struct stat opened {};
  return stat(name.c_str(), &named) == 0 && fstat(fileno(file), &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void useBinaryMode(std::FILE*) {}  // POSIX streams never translate
