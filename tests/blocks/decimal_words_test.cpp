#include "blocks/decimal_words.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr WordLetters<3> letters = wordLetters<3>({'X', 'Y', 'F'});

/// The words as the plain steps find them: extractWords, then convertDecimal.
std::array<DecimalWord, 3> plainSteps(std::string_view block) {
  std::array<std::string_view, 3> values = extractWords(block, letters);
  std::array<DecimalWord, 3> words{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!values[i].empty()) {
      words[i] = {true, convertDecimal(values[i])};
    }
  }
  return words;
}

/// The block in memory of exactly its size: a read past its end is caught
/// by the sanitizers.
struct ExactCopy {
  std::unique_ptr<char[]> bytes;
  std::string_view view;
  explicit ExactCopy(std::string_view block)
      : bytes(new char[block.size()]), view(bytes.get(), block.size()) {
    std::memcpy(bytes.get(), block.data(), block.size());
  }
};

/// Empty when both agree bit for bit (a -0 is not a 0), on the points too,
/// and the one pass says it converted a value text whenever a number has a
/// point or is out of range; else what differs.
std::string difference(std::string_view block) {
  DecimalWords<3> read = readDecimalWords(ExactCopy(block).view, letters);
  const std::array<DecimalWord, 3>& fast = read.words;
  std::array<DecimalWord, 3> plain = plainSteps(block);
  for (std::size_t i = 0; i < fast.size(); ++i) {
    bool same = fast[i].present == plain[i].present &&
                std::bit_cast<std::uint32_t>(fast[i].number.value) ==
                    std::bit_cast<std::uint32_t>(plain[i].number.value) &&
                fast[i].number.outOfRange == plain[i].number.outOfRange &&
                fast[i].number.point == plain[i].number.point;
    if (!same) {
      return "word " + std::to_string(i) + ": " + std::to_string(fast[i].number.value) + " instead of " +
             std::to_string(plain[i].number.value);
    }
    if (!read.converted && (plain[i].number.point || plain[i].number.outOfRange)) {
      return "word " + std::to_string(i) + ": not said to be converted";
    }
  }
  return "";
}

// Every block of up to six characters over letters, signs, points, digits
// and other characters: the one pass gives what the two steps give.
TEST(ReadDecimalWords, GivesWhatFindingAndConvertingGiveOnEveryShortBlock) {
  constexpr std::string_view alphabet = "XY-+.07 x";
  std::string block;
  for (std::size_t length = 0; length <= 6; ++length) {
    std::size_t total = 1;
    for (std::size_t i = 0; i < length; ++i) {
      total *= alphabet.size();
    }
    for (std::size_t n = 0; n < total; ++n) {
      block.clear();
      for (std::size_t rest = n, i = 0; i < length; ++i, rest /= alphabet.size()) {
        block.push_back(alphabet[rest % alphabet.size()]);
      }
      ASSERT_EQ(difference(block), "") << block;
    }
  }
}

// Value texts about the seven digits single precision holds exactly, and
// beyond its range.
TEST(ReadDecimalWords, GivesWhatFindingAndConvertingGiveOnLongNumbers) {
  // clang-format off
  const char* values[] = {
      "1234567", "-1234567", "+1234567", "12345678", "-99999999", "16777217", "0000000", "-0000000",
      "00000001", "1234567.", "1234567.5", "123456.5", "9999999-1", "5-3", "-.5", "+.", "1e5",
      "340282350000000000000000000000000000000", "-3402823500000000000000000000000000000000",
      "0.0000000000000000000000000000000000000000000001", "999999999999999999999",
  };
  // clang-format on
  for (const char* value : values) {
    // The last one is longer than any block the reader gives.
    for (std::string block : {"X" + std::string(value), "N1Y2X" + std::string(value) + "F7",
                              "X" + std::string(value) + "X5Y" + std::string(value),
                              std::string(150, '*') + "Y" + std::string(value) + "X" + std::string(value)}) {
      EXPECT_EQ(difference(block), "") << block;
    }
  }
}

// Digit runs are read eight bytes at a time: every length and digit at
// every place, with and without leading zeros, at the end of a block and
// before another word.
TEST(ReadDecimalWords, ReadsEveryWholeNumberOfUpToSevenDigits) {
  for (std::uint32_t n = 0; n < 10000000; n += n < 100000 ? 1 : 7) {
    std::string digits = std::to_string(n);
    for (const std::string& value : {digits, std::string(7 - digits.size(), '0') + digits, "-" + digits}) {
      for (const std::string& block : {"X" + value, "N5X" + value + "Y1\n"}) {
        std::array<DecimalWord, 3> words = readDecimalWords(ExactCopy(block).view, letters).words;
        float expected = value[0] == '-' ? -static_cast<float>(n) : static_cast<float>(n);
        ASSERT_TRUE(words[0].present) << block;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(words[0].number.value), std::bit_cast<std::uint32_t>(expected))
            << block;
      }
    }
  }
}

}  // namespace
