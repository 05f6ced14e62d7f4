#include "driver/block_reader.h"

namespace {

constexpr char ctrlZ = '\x1a';
constexpr std::size_t chunkSize = 1u << 16;

/// Makes sure at least one unconsumed byte is available; false at the end.
bool fillWindow(BlockReader& reader) {
  if (reader.windowPos < reader.window.size()) {
    return true;
  }
  if (reader.file == nullptr) {
    return false;
  }
  reader.chunk.resize(chunkSize);
  std::size_t got = std::fread(reader.chunk.data(), 1, chunkSize, reader.file);
  if (got == 0 && std::ferror(reader.file) != 0) {
    reader.readError = true;
  }
  reader.window = std::string_view(reader.chunk.data(), got);
  reader.windowPos = 0;
  return got > 0;
}

/// The next byte without consuming it, or -1 at the end of the input.
int peekByte(BlockReader& reader) {
  if (reader.ended || !fillWindow(reader)) {
    reader.ended = true;
    return -1;
  }
  return static_cast<unsigned char>(reader.window[reader.windowPos]);
}

/// Reads the common block at once: a whole line already at hand, short
/// enough, of printable characters only (none up to Ctrl-Z, which include
/// every character with a rule of its own), ending LF or CR LF. Anything
/// else is left to the character-by-character rules: returns false and
/// consumes nothing.
bool readPlainLine(BlockReader& reader, Block& block) {
  if (reader.ended) {
    return false;
  }
  // The line end counts as one character, even as CR LF: one byte more.
  std::string_view rest = reader.window.substr(reader.windowPos, maxBlockLength + 1);
  std::size_t length = 0;
  while (length < rest.size() &&
         static_cast<unsigned char>(rest[length]) > static_cast<unsigned char>(ctrlZ)) {
    ++length;
  }
  std::string_view lineEnd = rest.substr(length, 2);
  std::size_t lineEndLength = lineEnd.starts_with("\r\n") ? 2 : lineEnd.starts_with('\n') ? 1 : 0;
  if (lineEndLength == 0 || length + 1 > maxBlockLength) {
    return false;
  }
  block.text.assign(rest.substr(0, length));
  block.text.push_back('\n');
  reader.windowPos += length + lineEndLength;
  ++reader.line;
  return true;
}

}  // namespace

BlockReader memoryReader(std::string_view text) {
  BlockReader reader;
  reader.window = text;
  return reader;
}

BlockReader fileReader(std::FILE* file) {
  BlockReader reader;
  reader.file = file;
  return reader;
}

bool readBlock(BlockReader& reader, Block& block) {
  block.line = reader.line;
  if (readPlainLine(reader, block)) {
    return true;
  }
  block.text.clear();
  std::size_t consumed = 0;
  bool textEnded = false;  // a NUL was met: the rest of the block is ignored
  while (consumed < maxBlockLength) {
    int next = peekByte(reader);
    if (next < 0) {
      break;
    }
    char c = static_cast<char>(next);
    if (c == ctrlZ) {
      reader.ended = true;
      break;
    }
    ++reader.windowPos;
    ++consumed;
    if (c == '\r' && peekByte(reader) == '\n') {
      ++reader.windowPos;  // CR LF is one line end
      c = '\n';
    }
    textEnded = textEnded || c == '\0';
    if (!textEnded) {
      block.text.push_back(c);
    }
    if (c == '\n') {
      ++reader.line;
      break;
    }
  }
  return consumed > 0;
}
