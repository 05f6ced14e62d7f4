/*
 * On Windows, text goes from UTF-8 through UTF-16 to the OEM code page, and console output then
 * also gets its line ends expanded; elsewhere both functions return their input unchanged.
 */
#include "console_text.h"

#ifdef _WIN32
#include <windows.h>

namespace {

std::string toOemCodePage(const std::string& utf8Text) {
  int size = static_cast<int>(utf8Text.size());
  // With no output buffer the call only returns the length needed; the second call fills a string
  // of that size.
  int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), size, wide.data(), wideLength);
  int length = WideCharToMultiByte(CP_OEMCP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, wide.data(), wideLength, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::string consoleText(const std::string& utf8Text) {
  std::string withCrLf;
  for (char c : toOemCodePage(utf8Text)) {
    // The input must use bare LF: "a\nb" becomes "a\r\nb", but "\r\n" would become "\r\r\n".
    if (c == '\n') withCrLf.push_back('\r');
    withCrLf.push_back(c);
  }
  return withCrLf;
}

std::string inConsoleEncoding(const std::string& utf8Text) {
  return toOemCodePage(utf8Text);
}

#else

std::string consoleText(const std::string& utf8Text) {
  return utf8Text;
}

std::string inConsoleEncoding(const std::string& utf8Text) {
  return utf8Text;
}

#endif
