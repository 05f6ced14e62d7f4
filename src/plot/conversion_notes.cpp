#include "plot/conversion_notes.h"

#include "cl/number_format.h"
#include "plot/plot_messages.h"

namespace {

void appendNumber(std::vector<unsigned char>& bytes, long long value) {
  auto rest = static_cast<unsigned long long>(value);
  while (rest >= 0x80) {
    bytes.push_back(static_cast<unsigned char>((rest & 0x7f) | 0x80));
    rest >>= 7;
  }
  bytes.push_back(static_cast<unsigned char>(rest));
}

long long takeNumber(const std::vector<unsigned char>& bytes, std::size_t& at) {
  unsigned long long value = 0;
  int shift = 0;
  while (at < bytes.size() && shift < 64) {
    unsigned char byte = bytes[at++];
    value |= static_cast<unsigned long long>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) break;
    shift += 7;
  }
  return static_cast<long long>(value);
}

}  // namespace

void addBlockLines(BlockLines& blocks, long long lines) {
  if (lines == blocks.runCount) {
    ++blocks.runLength;
    return;
  }
  if (blocks.runCount >= 0) {
    appendNumber(blocks.runs, blocks.runCount);
    appendNumber(blocks.runs, blocks.runLength);
  }
  blocks.runCount = lines;
  blocks.runLength = 1;
}

BlockLinesCursor blockLinesCursor(const BlockLines& blocks) {
  BlockLinesCursor cursor;
  cursor.blocks = &blocks;
  return cursor;
}

bool nextBlockLines(BlockLinesCursor& cursor, long long& lines) {
  const BlockLines& blocks = *cursor.blocks;
  while (cursor.left == 0) {
    if (cursor.at < blocks.runs.size()) {
      cursor.count = takeNumber(blocks.runs, cursor.at);
      cursor.left = takeNumber(blocks.runs, cursor.at);
    } else if (!cursor.lastRun && blocks.runCount >= 0) {
      cursor.lastRun = true;
      cursor.count = blocks.runCount;
      cursor.left = blocks.runLength;
    } else {
      return false;
    }
  }
  --cursor.left;
  lines = cursor.count;
  return true;
}

std::string toolText(double diameter, double cornerRadius) {
  std::string text(plotMessages::toolLabel);
  appendFixed(text, diameter, 2);
  text.append(plotMessages::toolCornerLabel);
  appendFixed(text, cornerRadius, 2);
  text.append(plotMessages::millimetres);
  return text;
}
