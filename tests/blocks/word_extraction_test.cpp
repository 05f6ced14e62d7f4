#include "blocks/word_extraction.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

struct WordCase {
  const char* block;
  char letter;
  const char* value;  // empty: absent
};

TEST(ExtractWord, FindsTheValueTextOfTheFirstOccurrence) {
  // clang-format off
  const WordCase cases[] = {
      {"N10G01X-500Y200", 'X', "-500"},
      {"N10G01X-500Y200", 'Y', "200"},
      {"N10G01X-500Y200", 'Z', ""},
      {"N10G01X-500Y200", 'G', "01"},
      {"N10G01X-500Y200", 'N', "10"},
      {"X Y100", 'X', ""},              // a blank follows the letter
      {"Y100X", 'X', ""},               // letter at the very end
      {"X\n", 'X', ""},                 // letter before the line end
      {"X-", 'X', "-"},                 // signs and points alone are a value text
      {"X.", 'X', "."},
      {"X+1.2-3Y", 'X', "+1.2-3"},
      {"X12.5.1\n", 'X', "12.5.1"},
      {"x100X200", 'x', "100"},         // case-sensitive
      {"x100", 'X', ""},
      {"XAX100", 'X', ""},              // only the first occurrence counts
      {"X1;X2", 'X', "1"},
  };
  // clang-format on
  for (const WordCase& c : cases) {
    EXPECT_EQ(extractWord(c.block, c.letter), c.value) << c.block << " " << c.letter;
  }
}

TEST(ExtractWord, NeverCutsALongValueText) {
  std::string digits(97, '7');
  EXPECT_EQ(extractWord("X" + digits, 'X'), digits);
}

// Letters and value texts anywhere in a long block, after runs of value
// characters that belong to no word, are found whole.
TEST(ExtractWords, FindsEveryLetterAtAnyPlaceOfALongBlock) {
  constexpr WordLetters<3> letters = wordLetters<3>({'X', 'Y', 'F'});
  for (std::size_t padding = 50; padding < 140; ++padding) {
    std::string block = std::string(padding, '*') + "X12.5-3" + std::string(padding % 7, '+') + "YX9F";
    std::array<std::string_view, 3> words = extractWords(block, letters);
    EXPECT_EQ(words[0], "12.5-3" + std::string(padding % 7, '+')) << padding;
    EXPECT_EQ(words[1], "") << padding;  // Y followed by a letter
    EXPECT_EQ(words[2], "") << padding;  // F at the end
    EXPECT_EQ(extractWord(block + "7", 'F'), "7") << padding;
  }
}

}  // namespace
