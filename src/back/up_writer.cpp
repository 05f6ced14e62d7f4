#include "back/up_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "back/feed_choice.h"

namespace {

/// How far (grid units) a circular block's end may lie off its circle: just
/// under the 0.01 mm promised, so that a CL file's four decimals keep it.
constexpr double endOffCircle = 0.99;

/// Longest block the writer makes, line end included: far below the 98 a
/// block may hold (N with 19 digits, G, four words of 8 characters and two
/// of 9, F with 3 digits).
constexpr std::size_t blockRoom = 96;

struct BlockText {
  char text[blockRoom];
  std::size_t length = 0;
};

void add(BlockText& block, std::string_view text) {
  for (char c : text) block.text[block.length++] = c;
}

void addNumber(BlockText& block, long long value) {
  auto [end, error] = std::to_chars(block.text + block.length, block.text + blockRoom, value);
  (void)error;
  block.length = static_cast<std::size_t>(end - block.text);
}

void addWord(BlockText& block, char letter, long long value) {
  if (value == 0) return;
  block.text[block.length++] = letter;
  addNumber(block, value);
}

/// N, then the G word when the block changes the interpolation mode.
void beginBlock(UpWriter& writer, BlockText& block, int motion) {
  add(block, "N");
  addNumber(block, ++writer.blockNumber);
  if (motion != 0 && motion != writer.motion) {
    add(block, motion == 1 ? "G01" : motion == 2 ? "G02" : "G03");
  }
}

void addFeed(UpWriter& writer, BlockText& block, int feedCode) {
  if (feedCode != 0 && feedCode != writer.feedCode) {
    add(block, "F");
    addNumber(block, feedCode);
  }
}

/// Ends the block with its line end and writes it.
void endBlock(UpWriter& writer, BlockText& block) {
  block.text[block.length++] = '\r';
  block.text[block.length++] = '\n';
  char* room = sinkRoom(*writer.out, block.length);
  std::memcpy(room, block.text, block.length);
  keepWritten(*writer.out, block.length);
}

/// Moves the tool by whole grid units, as the converter adds the words.
void advance(UpWriter& writer, const std::array<long long, 3>& increment) {
  if (writer.moveOfBlock != nullptr) writer.moveOfBlock->push_back(writer.move);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    writer.grid[axis] += increment[axis];
    writer.conv[axis] += static_cast<double>(static_cast<float>(increment[axis])) * 0.01;
  }
}

/// One linear block of at most 7-digit words.
void writeLinearBlock(UpWriter& writer, const std::array<long long, 3>& increment, int feedCode) {
  BlockText block;
  beginBlock(writer, block, 1);
  addWord(block, 'X', increment[0]);
  addWord(block, 'Y', increment[1]);
  addWord(block, 'Z', increment[2]);
  addFeed(writer, block, feedCode);
  endBlock(writer, block);
  writer.motion = 1;
  if (feedCode != 0) writer.feedCode = feedCode;
  advance(writer, increment);
  ++writer.straightBlocks;
}

}  // namespace

void startUpWriter(UpWriter& writer, TextSink& out, const std::array<long long, 3>& start,
                   const std::array<float, 3>& startMillimetres) {
  writer.out = &out;
  writer.grid = start;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    writer.conv[axis] = static_cast<double>(startMillimetres[axis]);
  }
  setUpArcChecker(writer.checker);
}

void writeStraightMove(UpWriter& writer, const std::array<long long, 3>& target, int feedCode) {
  std::array<long long, 3> from = writer.grid;
  long long longest = 0;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    longest = std::max(longest, std::llabs(target[axis] - from[axis]));
  }
  if (longest == 0) return;
  long long pieces = (longest + largestWord - 1) / largestWord;
  for (long long piece = 1; piece <= pieces; ++piece) {
    std::array<long long, 3> increment;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // The place after this piece, rounded on the line: the words stay within 7 digits.
      long long travel = target[axis] - from[axis];
      long long reached = from[axis] + (travel * piece) / pieces;
      increment[axis] = reached - writer.grid[axis];
    }
    writeLinearBlock(writer, increment, feedCode);
  }
}

bool writeArcBlock(UpWriter& writer, const std::array<long long, 3>& target,
                   const std::array<long long, 2>& centre, bool clockwise, int feedCode) {
  std::array<long long, 3> increment;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    increment[axis] = target[axis] - writer.grid[axis];
  }
  long long i = std::llabs(centre[0] - writer.grid[0]);
  long long j = std::llabs(centre[1] - writer.grid[1]);
  for (long long word : {increment[0], increment[1], increment[2], i, j}) {
    if (std::llabs(word) > largestWord) return false;
  }
  // The end must lie within 0.01 mm of the block's own circle, whose radius
  // the converter takes from I and J.
  double endRadius =
      std::hypot(static_cast<double>(target[0] - centre[0]), static_cast<double>(target[1] - centre[1]));
  if (std::fabs(endRadius - std::hypot(static_cast<double>(i), static_cast<double>(j))) > endOffCircle) {
    return false;
  }
  int motion = clockwise ? 2 : 3;
  bool feedWord = feedCode != 0 && feedCode != writer.feedCode;  // as addFeed writes it
  BlockText block;
  beginBlock(writer, block, motion);
  addWord(block, 'X', increment[0]);
  addWord(block, 'Y', increment[1]);
  addWord(block, 'Z', increment[2]);
  addWord(block, 'I', i);
  addWord(block, 'J', j);
  addFeed(writer, block, feedCode);
  add(block, "\n");
  // The converter's frame: its start point plus the words, as it adds them.
  auto inConverter = [&writer](std::size_t axis, long long units) {
    long long from = writer.grid[axis];
    return writer.conv[axis] + static_cast<double>(static_cast<float>(units - from)) * 0.01;
  };
  IntendedArc arc{writer.conv[0],
                  writer.conv[1],
                  writer.conv[2],
                  inConverter(0, centre[0]),
                  inConverter(1, centre[1]),
                  inConverter(0, target[0]),
                  inConverter(1, target[1]),
                  clockwise,
                  writer.motion,
                  feedWord ? feedOfCode(feedCode) : -1.0};
  // Most blocks are told good by their words alone; the converter reads the rest.
  ArcPiece piece{writer.grid[0] - centre[0],
                 writer.grid[1] - centre[1],
                 target[0] - centre[0],
                 target[1] - centre[1],
                 clockwise,
                 feedWord};
  if (!arcBlockSurelyConverts(piece, writer.checker.circle.arcTolerance) &&
      !arcBlockConvertsAsMeant(writer.checker, std::string_view(block.text, block.length), arc)) {
    --writer.blockNumber;
    return false;
  }
  --block.length;  // the checked text's '\n' becomes CR LF
  endBlock(writer, block);
  writer.motion = motion;
  if (feedCode != 0) writer.feedCode = feedCode;
  advance(writer, increment);
  ++writer.arcBlocks;
  return true;
}

namespace {

BlockText givenBlock(long long number, int motionInForce, int motion,
                     const std::array<long long, 3>& increment, long long i, long long j, int feedCode) {
  BlockText block;
  add(block, "N");
  addNumber(block, number);
  if (motion != 0 && motion != motionInForce) {
    add(block, motion == 1 ? "G01" : motion == 2 ? "G02" : "G03");
  }
  bool moves = motion != 0;
  if (moves && increment[0] == 0 && increment[1] == 0 && increment[2] == 0) {
    add(block, "X0");
  }
  addWord(block, 'X', increment[0]);
  addWord(block, 'Y', increment[1]);
  addWord(block, 'Z', increment[2]);
  addWord(block, 'I', i);
  addWord(block, 'J', j);
  if (feedCode != 0) {
    add(block, "F");
    addNumber(block, feedCode);
  }
  return block;
}

}  // namespace

void writeBlockAsGiven(UpWriter& writer, int motion, const std::array<long long, 3>& increment, long long i,
                       long long j, int feedCode) {
  BlockText block = givenBlock(++writer.blockNumber, writer.motion, motion, increment, i, j, feedCode);
  endBlock(writer, block);
  if (feedCode != 0) writer.feedCode = feedCode;
  if (motion == 0) return;
  writer.motion = motion;
  advance(writer, increment);
  ++(motion == 1 ? writer.straightBlocks : writer.arcBlocks);
}

void writeFeedBlock(UpWriter& writer, int feedCode) {
  writeBlockAsGiven(writer, 0, {0, 0, 0}, 0, 0, feedCode);
}

std::string blockTextAsGiven(const UpWriter& writer, int motion, const std::array<long long, 3>& increment,
                             long long i, long long j, int feedCode) {
  BlockText block = givenBlock(writer.blockNumber + 1, writer.motion, motion, increment, i, j, feedCode);
  return std::string(block.text, block.length) + "\n";
}

void writeDwellBlock(UpWriter& writer, long long hundredths) {
  BlockText block;
  beginBlock(writer, block, 0);
  add(block, "G04X");
  addNumber(block, std::min(hundredths, largestWord));
  endBlock(writer, block);
}

void finishUpWriter(UpWriter& writer) {
  BlockText block;
  beginBlock(writer, block, 0);
  add(block, "M02");
  endBlock(writer, block);
}
