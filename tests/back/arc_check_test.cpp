// The check of circular blocks by their words alone against the converter's
// own reading of the same blocks.
#include "back/arc_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr double pi = 3.14159265358979323846;

/// A circular block from the grid point `start` about `centre` to `end`,
/// written as the part-program writer writes it, with what the check needs.
struct Block {
  std::string text;
  IntendedArc arc;
  ArcPiece piece;
};

Block blockOf(std::array<long long, 3> start, std::array<long long, 2> centre, std::array<long long, 3> end,
              bool clockwise, int motionBefore, bool feedWord) {
  auto word = [](char letter, long long value) {
    return value == 0 ? std::string() : letter + std::to_string(value);
  };
  int motion = clockwise ? 2 : 3;
  Block block;
  block.text = "N7";
  if (motion != motionBefore) block.text += clockwise ? "G02" : "G03";
  block.text += word('X', end[0] - start[0]) + word('Y', end[1] - start[1]) + word('Z', end[2] - start[2]) +
                word('I', std::llabs(centre[0] - start[0])) + word('J', std::llabs(centre[1] - start[1]));
  if (feedWord) block.text += "F630";  // 300 mm/min
  block.text += "\n";
  // The converter's frame: the single-precision start point plus the words.
  std::array<double, 3> conv;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    conv[axis] = static_cast<double>(static_cast<float>(static_cast<double>(start[axis]) / 100.0));
  }
  auto inConverter = [&](std::size_t axis, long long units) {
    return conv[axis] + static_cast<double>(static_cast<float>(units - start[axis])) * 0.01;
  };
  block.arc = {conv[0],
               conv[1],
               conv[2],
               inConverter(0, centre[0]),
               inConverter(1, centre[1]),
               inConverter(0, end[0]),
               inConverter(1, end[1]),
               clockwise,
               motionBefore,
               feedWord ? 300.0 : -1.0};
  block.piece = {start[0] - centre[0],
                 start[1] - centre[1],
                 end[0] - centre[0],
                 end[1] - centre[1],
                 clockwise,
                 feedWord};
  return block;
}

struct Checker {
  ArcChecker checker;
  Checker() { setUpArcChecker(checker); }
  bool sure(const Block& block) { return arcBlockSurelyConverts(block.piece, checker.circle.arcTolerance); }
  bool converts(const Block& block) { return arcBlockConvertsAsMeant(checker, block.text, block.arc); }
};

TEST(ArcCheckByWords, NeverAcceptsWhatTheConverterRefuses) {
  // Pieces of one quadrant or a little more (as the writer makes them, and
  // the failures it splits), of radius 0.01 mm to 10 km, anywhere under
  // 100,000 mm, starting and ending on the quadrant's axes or off them, in
  // both senses, after every mode, a few with a feed word: wherever the words
  // alone say yes, the converter reading the block must say yes too.
  Checker checker;
  std::mt19937_64 random(29);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  long long sure = 0, sureAndConverts = 0, converts = 0;
  for (int n = 0; n < 200000; ++n) {
    double radius = std::pow(10.0, unit(random) * 6.0);  // grid units
    std::array<long long, 2> centre{static_cast<long long>((unit(random) - 0.5) * 1.6e7),
                                    static_cast<long long>((unit(random) - 0.5) * 1.6e7)};
    int quadrant = static_cast<int>(unit(random) * 4.0);
    bool clockwise = unit(random) < 0.5;
    double low = quadrant * pi / 2.0, high = low + pi / 2.0;
    double sweep = std::pow(10.0, -7.0 + unit(random) * 7.2) * pi / 2.0;
    double from = unit(random) < 0.3 ? (clockwise ? high : low) : low + unit(random) * (high - low);
    double to = clockwise ? from - sweep : from + sweep;
    if (unit(random) < 0.3) to = clockwise ? low : high;
    auto at = [&](double angle, double r) {
      return std::array<long long, 3>{centre[0] + std::llround(r * std::cos(angle)),
                                      centre[1] + std::llround(r * std::sin(angle)), 0};
    };
    std::array<long long, 3> start = at(from, radius);
    std::array<long long, 3> end = at(to, radius + (unit(random) - 0.5) * 1.2);
    if (unit(random) < 0.2) end[2] = static_cast<long long>((unit(random) - 0.5) * 2000.0);
    // What the writer asks before the check: words of 7 digits, the end on its circle.
    bool fits = true;
    for (long long value :
         {end[0] - start[0], end[1] - start[1], centre[0] - start[0], centre[1] - start[1]}) {
      fits = fits && std::llabs(value) <= 9999999;
    }
    double startRadius =
        std::hypot(static_cast<double>(start[0] - centre[0]), static_cast<double>(start[1] - centre[1]));
    double endRadius =
        std::hypot(static_cast<double>(end[0] - centre[0]), static_cast<double>(end[1] - centre[1]));
    if (!fits || std::fabs(endRadius - startRadius) > 0.99 || start == end) continue;
    Block block =
        blockOf(start, centre, end, clockwise, 1 + static_cast<int>(unit(random) * 3.0), unit(random) < 0.02);
    bool byWords = checker.sure(block);
    bool byConverter = checker.converts(block);
    sure += byWords;
    converts += byConverter;
    sureAndConverts += byWords && byConverter;
    if (byWords && !byConverter)
      ADD_FAILURE() << "accepted by its words, refused by the converter: " << block.text;
  }
  // The words decide a good part of the blocks the converter accepts.
  EXPECT_EQ(sure, sureAndConverts);
  EXPECT_GT(sure * 2, converts) << sure << " of " << converts;
}

TEST(ArcCheckByWords, LeavesTheTrapsToTheConverter) {
  Checker checker;
  struct Case {
    const char* what;
    std::array<long long, 3> start;
    std::array<long long, 2> centre;
    std::array<long long, 3> end;
    bool clockwise;
    bool feedWord;
    bool sure;
  };
  const Case cases[] = {
      {"inside one quadrant", {966, 259, 0}, {0, 0}, {707, 707, 0}, false, false, true},
      {"from the +X axis to the +Y axis", {1000, 0, 0}, {0, 0}, {0, 1000, 0}, false, false, true},
      {"clockwise in the third quadrant", {-17, -1000, 0}, {0, 0}, {-1000, -17, 0}, true, false, true},
      // The trap: from -0.05, 10 the Y increment rounds to 0 and the
      // converter takes the other side (359.89°).
      {"an increment of 0", {-5, 1000, 0}, {0, 0}, {-17, 1000, 0}, false, false, false},
      {"a FEDRAT/ before the arc", {966, 259, 0}, {0, 0}, {707, 707, 0}, false, true, false},
      {"into the next quadrant", {100, 995, 0}, {0, 0}, {-100, 995, 0}, false, false, false},
      {"backwards", {707, 707, 0}, {0, 0}, {966, 259, 0}, false, false, false},
      {"I tiny beside J", {1, 100000, 0}, {0, 0}, {-5000, 99875, 0}, false, false, false},
      {"a radius the forms write straight", {1, 0, 0}, {0, 0}, {0, 1, 0}, false, false, false},
  };
  for (const Case& c : cases) {
    Block block = blockOf(c.start, c.centre, c.end, c.clockwise, 1, c.feedWord);
    EXPECT_EQ(checker.sure(block), c.sure) << c.what;
    if (c.sure) {
      EXPECT_TRUE(checker.converts(block)) << c.what;
    }
  }
}

TEST(ArcCheckOfFeeds, TheFedratBeforeTheArcMustBeTheFeedAsked) {
  // An arc block after a feed change carries F: the converter writes its
  // FEDRAT/ before the ARCSLP/, and the block is good when that is exactly
  // the feed asked for.
  Checker checker;
  struct Case {
    const char* what;
    const char* feedWord;
    double feed;  // what the writer means it to be; negative: no F word meant
    bool converts;
  };
  const Case cases[] = {
      {"no F word", "", -1.0, true},
      {"F630: 300 mm/min", "F630", 300.0, true},
      {"F301: the smallest feed, shown as 0.0", "F301", 0.01, true},
      {"F799: the largest", "F799", 9900.0, true},
      {"another feed than the one meant", "F630", 450.0, false},
      {"a feed one band off", "F530", 300.0, false},
      {"an F word not meant", "F630", -1.0, false},
      {"an F word missing", "", 300.0, false},
      {"a code the converter refuses", "F47", 47.0, false},
  };
  for (bool clockwise : {false, true}) {
    for (bool unequal : {false, true}) {
      // I and J alike (told by the angles) or I tiny beside J (told by the circle form).
      std::array<long long, 3> start =
          unequal ? std::array<long long, 3>{-1, 100000, 0} : std::array<long long, 3>{966, 259, 0};
      std::array<long long, 3> end =
          unequal ? std::array<long long, 3>{-5000, 99875, 0} : std::array<long long, 3>{707, 707, 0};
      if (clockwise) start[0] = -start[0], end[0] = -end[0];  // the mirror image turns the other way
      for (const Case& c : cases) {
        Block block = blockOf(start, {0, 0}, end, clockwise, 1, false);
        block.text.insert(block.text.size() - 1, c.feedWord);
        block.arc.feed = c.feed;
        EXPECT_EQ(checker.converts(block), c.converts) << c.what << ": " << block.text;
      }
    }
  }
}

}  // namespace
