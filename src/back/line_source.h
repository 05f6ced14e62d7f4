// Reading a source program line by line, in large pieces, without holding
// more of it than one line and one piece.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

/// A source file (or a text in memory) read line by line.
struct LineSource {
  std::FILE* file = nullptr;  ///< null: only `buffer` is read (a text in memory)
  std::string buffer;         ///< bytes read and not yet consumed, from `pos`
  std::size_t pos = 0;
  std::string line;          ///< a line that ran past the end of the buffer
  long long lineNumber = 0;  ///< of the line last read, from 1
  bool failed = false;       ///< a read error
  int error = 0;             ///< its errno-style cause
};

/// A source over a text in memory.
LineSource memorySource(std::string_view text);

/// Reads the next line into `line` without its line end (LF, CR LF, or a
/// lone CR); false at the end of the input or after a read error (`failed`).
/// The view stays valid until the next call.
bool readSourceLine(LineSource& source, std::string_view& line);
