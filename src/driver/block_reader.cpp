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

/// True for the characters with a rule of their own: the line ends, Ctrl-Z
/// and NUL. All others are copied as they come.
bool hasOwnRule(char c) {
  return c == '\n' || c == '\r' || c == ctrlZ || c == '\0';
}

/// The ordinary characters at the reading position, at most `limit`, within
/// the bytes at hand.
std::string_view ordinaryRun(const BlockReader& reader, std::size_t limit) {
  std::string_view rest = reader.window.substr(reader.windowPos, limit);
  std::size_t length = 0;
  while (length < rest.size() && !hasOwnRule(rest[length])) {
    ++length;
  }
  return rest.substr(0, length);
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
  block.text.clear();
  block.line = reader.line;
  std::size_t consumed = 0;
  bool textEnded = false;  // a NUL was met: the rest of the block is ignored
  while (consumed < maxBlockLength) {
    int next = peekByte(reader);
    if (next < 0) {
      break;
    }
    char c = static_cast<char>(next);
    if (!hasOwnRule(c)) {  // most of a block: taken as a whole run
      std::string_view run = ordinaryRun(reader, maxBlockLength - consumed);
      if (!textEnded) {
        block.text.append(run);
      }
      reader.windowPos += run.size();
      consumed += run.size();
      continue;
    }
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
