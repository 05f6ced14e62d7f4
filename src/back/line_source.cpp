#include "back/line_source.h"

#include <cerrno>

namespace {

constexpr std::size_t pieceSize = 1u << 16;

/// Reads the next piece into the buffer, keeping nothing before `pos`; false
/// at the end (or on an error).
bool refill(LineSource& source) {
  if (source.file == nullptr || source.failed) {
    return false;
  }
  source.buffer.resize(pieceSize);
  errno = 0;
  std::size_t got = std::fread(source.buffer.data(), 1, pieceSize, source.file);
  source.buffer.resize(got);
  source.pos = 0;
  if (got == 0 && std::ferror(source.file)) {
    source.failed = true;
    source.error = errno;
  }
  return got > 0;
}

}  // namespace

LineSource memorySource(std::string_view text) {
  LineSource source;
  source.buffer.assign(text);
  return source;
}

bool readSourceLine(LineSource& source, std::string_view& line) {
  source.line.clear();
  bool any = false;
  for (;;) {
    if (source.pos >= source.buffer.size() && !refill(source)) {
      if (!any || source.failed) {
        return false;
      }
      break;  // a last line without a line end
    }
    any = true;
    std::string_view rest(source.buffer.data() + source.pos, source.buffer.size() - source.pos);
    std::size_t end = 0;
    // Bytes above CR are no line end: one comparison for nearly every byte.
    while (end < rest.size() &&
           (static_cast<unsigned char>(rest[end]) > '\r' || (rest[end] != '\n' && rest[end] != '\r'))) {
      ++end;
    }
    if (end == rest.size()) {
      source.line.append(rest);
      source.pos = source.buffer.size();
      continue;
    }
    char ending = rest[end];
    source.pos += end + 1;
    if (source.line.empty()) {
      line = rest.substr(0, end);
    } else {
      source.line.append(rest.substr(0, end));
      line = source.line;
    }
    if (ending == '\r') {
      // CR LF is one line end, even when the LF comes with the next piece.
      if (source.pos >= source.buffer.size() && line.data() != source.line.data()) {
        source.line.assign(line);
        line = source.line;
      }
      if ((source.pos < source.buffer.size() || refill(source)) && source.buffer[source.pos] == '\n') {
        ++source.pos;
      }
    }
    ++source.lineNumber;
    return true;
  }
  line = source.line;
  ++source.lineNumber;
  return true;
}
