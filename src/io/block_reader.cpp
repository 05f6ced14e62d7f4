#include "io/block_reader.h"

#include <algorithm>
#include <climits>

namespace {

constexpr char ctrlZ = '\x1a';

/// The next byte without consuming it, or -1 at the end of the input.
int peekByte(BlockReader& reader) {
  if (reader.ended || !fillInput(reader.source)) {
    reader.ended = true;
    return -1;
  }
  return static_cast<unsigned char>(reader.source.window[reader.source.windowPos]);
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
  std::string_view rest = reader.source.window.substr(reader.source.windowPos, maxBlockLength + 1);
  std::size_t newline = rest.find('\n');
  if (newline == std::string_view::npos) {
    return false;
  }
  std::size_t length = newline > 0 && rest[newline - 1] == '\r' ? newline - 1 : newline;
  if (length + 1 > maxBlockLength) {
    return false;
  }
  // Copies the text and finds its lowest byte in one loop without a branch
  // per byte; a text with a control character is read again by the rules.
  block.text.resize(length + 1);
  char* copy = block.text.data();
  auto lowest = static_cast<unsigned char>(UCHAR_MAX);
  for (std::size_t i = 0; i < length; ++i) {
    copy[i] = rest[i];
    lowest = std::min(lowest, static_cast<unsigned char>(rest[i]));
  }
  if (lowest <= static_cast<unsigned char>(ctrlZ)) {
    return false;
  }
  copy[length] = '\n';
  std::size_t lineEndLength = newline + 1 - length;
  reader.source.windowPos += length + lineEndLength;
  ++reader.line;
  return true;
}

}  // namespace

BlockReader memoryReader(std::string_view text) {
  BlockReader reader;
  reader.source = memoryInput(text);
  return reader;
}

BlockReader fileReader(std::FILE* file) {
  BlockReader reader;
  reader.source = fileInput(file);
  return reader;
}

bool readBlock(BlockReader& reader, Block& block) {
  block.line = reader.line;
  block.splitsLine = false;
  if (readPlainLine(reader, block)) {
    reader.midLine = false;
    return true;
  }
  block.text.clear();
  std::size_t consumed = 0;
  bool textEnded = false;  // a NUL was met: the rest of the block is ignored
  bool lineEnded = false;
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
    ++reader.source.windowPos;
    ++consumed;
    if (c == '\r' && peekByte(reader) == '\n') {
      ++reader.source.windowPos;  // CR LF is one line end
      c = '\n';
    }
    textEnded = textEnded || c == '\0';
    if (!textEnded) {
      block.text.push_back(c);
    }
    if (c == '\n') {
      ++reader.line;
      lineEnded = true;
      break;
    }
  }
  // Cut at the limit, with more of the line to come (a Ctrl-Z would end the input).
  int next = consumed == maxBlockLength && !lineEnded ? peekByte(reader) : -1;
  bool cut = next >= 0 && static_cast<char>(next) != ctrlZ;
  block.splitsLine = cut && !reader.midLine;
  reader.midLine = cut;
  return consumed > 0;
}
