#include "io/block_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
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

/// The characters below this byte value are the line ends and every
/// character with a rule of its own (NUL, Ctrl-Z); a plain line has none of
/// them before its end.
constexpr unsigned char firstPlainByte = 0x1b;

/// The place of the first byte below `firstPlainByte` among the `reach` bytes
/// at `start`, or `reach` when there is none. `readable` bytes may be read
/// from `start` (at least `reach`): eight at a time where they allow it, each
/// word tested at once (bytes of 0x80 and above are never below).
std::size_t firstSpecialByte(const char* start, std::size_t reach, std::size_t readable) {
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    for (; at < reach && at + 8 <= readable; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, start + at, 8);
      // The lowest bit set marks the first byte below: a borrow only ever
      // runs towards the higher bytes.
      std::uint64_t below = (word - ones * firstPlainByte) & ~word & highBits;
      if (below != 0) {
        return std::min(reach, at + static_cast<std::size_t>(std::countr_zero(below)) / 8);
      }
    }
  }
  for (; at < reach; ++at) {
    if (static_cast<unsigned char>(start[at]) < firstPlainByte) {
      return at;
    }
  }
  return reach;
}

/// Takes the common block where it lies: a whole line, short enough, of
/// printable characters only (none below `firstPlainByte`), ending LF or
/// CR LF. Anything else is left to the character-by-character rules: returns
/// false and consumes nothing.
bool takePlainLine(BlockReader& reader, std::string& buffer, Block& block) {
  char* start = buffer.data() + reader.pos;
  std::size_t reach = std::min(reader.end - reader.pos, blockReach);
  std::size_t length = firstSpecialByte(start, reach, buffer.size() - reader.pos);
  std::size_t lineEnd = length;  // the LF
  if (lineEnd < reach && start[lineEnd] == '\r') {
    ++lineEnd;
  }
  if (lineEnd >= reach || start[lineEnd] != '\n' || length + 1 > maxBlockLength) {
    return false;
  }
  start[length] = '\n';  // the CR of a CR LF: the buffer is ours
  block.text = std::string_view(start, length + 1);
  reader.pos += lineEnd + 1;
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
  std::string& buffer = reader.buffers[reader.current];
  if (takePlainLine(reader, buffer, block)) {
    reader.midLine = false;
    return true;
  }
  const char* window = buffer.data();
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
    if (c == '\0' && reader.nulLine == 0) {
      reader.nulLine = block.line;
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
