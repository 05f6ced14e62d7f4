// Console texts as the program writes and reads them on this platform.
#pragma once

#include <string>

/// An expected console text (UTF-8, LF) as the program writes it: the same
/// on POSIX; in the OEM code page with CR LF when redirected on Windows.
std::string consoleText(const std::string& utf8Text);

/// A text (UTF-8) in the console's encoding with its line ends untouched:
/// answers as a user types them, texts on a binary stream. The same on
/// POSIX; the OEM code page on Windows, as for a DOS-style tool.
std::string inConsoleEncoding(const std::string& utf8Text);
