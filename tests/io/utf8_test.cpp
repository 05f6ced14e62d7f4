// The UTF-8 rule shared by the output names and the picture's texts.
#include "io/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(Utf8, TellsWellFormedSequencesFromOtherBytes) {
  struct Case {
    std::string_view text;
    std::size_t firstLength;  // of the sequence at the start
    bool wholeText;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"A"sv, 1, true},
      {"\x00"sv, 1, true},
      {"Д"sv, 2, true},
      {"€"sv, 3, true},
      {"\xf0\x9f\x94\xa7"sv, 4, true},   // U+1F527
      {"\xf4\x8f\xbf\xbf"sv, 4, true},   // U+10FFFF, the last code point
      {"\xed\x9f\xbf"sv, 3, true},       // U+D7FF, below the surrogates
      {"\x80"sv, 0, false},              // a continuation byte alone
      {"\xc0\x80"sv, 0, false},          // overlong NUL
      {"\xc1\xbf"sv, 0, false},          // overlong
      {"\xe0\x80\xaf"sv, 0, false},      // overlong '/'
      {"\xf0\x80\x80\xaf"sv, 0, false},  // overlong '/'
      {"\xed\xa0\x80"sv, 0, false},      // a surrogate
      {"\xf4\x90\x80\x80"sv, 0, false},  // beyond U+10FFFF
      {"\xf5\x80\x80\x80"sv, 0, false},
      {"\xd0"sv, 0, false},      // cut by the end
      {"\xe2\x82"sv, 0, false},  // cut by the end
      {"\xd0"
       "A"sv,
       0, false},                    // cut by a byte that does not continue it
      {"\xc4\xc5\xd4"sv, 0, false},  // KOI8-R
      {"ДЕТАЛЬ.dat\x84"sv, 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8SequenceLength(c.text, 0), c.firstLength) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(isUtf8(c.text), c.wholeText) << testing::PrintToString(std::string(c.text));
  }
  EXPECT_TRUE(isUtf8(""));
}

}  // namespace
