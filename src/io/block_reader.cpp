#include "io/block_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr char ctrlZ = '\x1a';

/// Bytes read at once.
constexpr std::size_t chunkSize = 1u << 16;

/// Room in front of each chunk for the unconsumed end of the one before.
constexpr std::size_t carrySize = 128;

/// Every block is found within this many bytes: at most `maxBlockLength`
/// characters, a CR LF counting as one.
constexpr std::size_t blockReach = maxBlockLength + 1;

/// Reads the next chunk into the other buffer, after the unconsumed bytes of
/// this one. The buffer being left keeps the last block read in place.
void readNextChunk(BlockReader& reader) {
  std::size_t tail = reader.end - reader.pos;  // less than `blockReach`
  std::string& next = reader.buffers[1 - reader.current];
  if (next.empty()) {
    next.resize(carrySize + chunkSize);
  }
  std::size_t start = carrySize - tail;
  if (tail > 0) {
    std::memcpy(next.data() + start, reader.buffers[reader.current].data() + reader.pos, tail);
  }
  std::size_t got = readInputInto(reader.source, next.data() + carrySize, chunkSize);
  reader.current = 1 - reader.current;
  reader.pos = start;
  reader.end = carrySize + got;
}

/// Takes the common block where it lies: a whole line, short enough, of
/// printable characters only (none up to Ctrl-Z, which include every
/// character with a rule of its own), ending LF or CR LF. Anything else is
/// left to the character-by-character rules: returns false and consumes
/// nothing.
bool takePlainLine(BlockReader& reader, char* window, Block& block) {
  char* start = window + reader.pos;
  std::size_t reach = std::min(reader.end - reader.pos, blockReach);
  auto* newline = static_cast<char*>(std::memchr(start, '\n', reach));
  if (newline == nullptr) {
    return false;
  }
  auto found = static_cast<std::size_t>(newline - start);
  std::size_t length = found > 0 && start[found - 1] == '\r' ? found - 1 : found;
  if (length + 1 > maxBlockLength) {
    return false;
  }
  // The lowest byte in one loop without a branch per byte; a text with a
  // control character is read again by the rules.
  auto lowest = static_cast<unsigned char>(UCHAR_MAX);
  for (std::size_t i = 0; i < length; ++i) {
    lowest = std::min(lowest, static_cast<unsigned char>(start[i]));
  }
  if (lowest <= static_cast<unsigned char>(ctrlZ)) {
    return false;
  }
  start[length] = '\n';  // the CR of a CR LF: the buffer is ours
  block.text = std::string_view(start, length + 1);
  reader.pos += found + 1;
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
  block.text = {};
  block.splitsLine = false;
  if (reader.ended) {
    return false;
  }
  if (reader.end - reader.pos < blockReach && !reader.source.exhausted) {
    readNextChunk(reader);
  }
  // From here the whole block and the byte after it are at hand: `blockReach`
  // bytes or the rest of the input.
  char* window = reader.buffers[reader.current].data();
  if (takePlainLine(reader, window, block)) {
    reader.midLine = false;
    return true;
  }
  std::string& text = reader.built[reader.nextBuilt];
  reader.nextBuilt = 1 - reader.nextBuilt;
  text.clear();
  std::size_t consumed = 0;
  bool textEnded = false;  // a NUL was met: the rest of the block is ignored
  bool lineEnded = false;
  while (consumed < maxBlockLength) {
    if (reader.pos == reader.end) {
      reader.ended = true;
      break;
    }
    char c = window[reader.pos];
    if (c == ctrlZ) {
      reader.ended = true;
      break;
    }
    ++reader.pos;
    ++consumed;
    if (c == '\r' && reader.pos < reader.end && window[reader.pos] == '\n') {
      ++reader.pos;  // CR LF is one line end
      c = '\n';
    }
    textEnded = textEnded || c == '\0';
    if (!textEnded) {
      text.push_back(c);
    }
    if (c == '\n') {
      ++reader.line;
      lineEnded = true;
      break;
    }
  }
  block.text = text;
  // Cut at the limit, with more of the line to come (a Ctrl-Z would end the input).
  bool cut =
      consumed == maxBlockLength && !lineEnded && reader.pos < reader.end && window[reader.pos] != ctrlZ;
  block.splitsLine = cut && !reader.midLine;
  reader.midLine = cut;
  return consumed > 0;
}
