#include "io/source_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Shown {
  const char* what;
  std::string bytes;
  std::string text;
};

TEST(SourceText, KeepsUtf8AndReadsAnyOtherTextAsCp866) {
  const Shown cases[] = {
      {"ASCII", "N10G01X100", "N10G01X100"},
      {"UTF-8 letters", "(\xD0\x94\xD0\xB5\xD1\x82\xD0\xB0\xD0\xBB\xD1\x8C)", "(Деталь)"},
      {"CP866 letters", "(\x84\xA5\xE2\xA0\xAB\xEC)", "(Деталь)"},
      {"CP866 Ё, ё, №", "\xF0\xF1\xFC", "Ёё№"},
      // One byte that is not UTF-8 makes the whole text CP866: a DOS text
      // whose letters happen to pair up as UTF-8 is still one text.
      {"CP866 that is partly UTF-8", "\xD0\x94 \xA5", "╨Ф е"},
      {"a UTF-8 sequence cut short", "X1\xD0", "X1╨"},
      {"a lone surrogate", "\xED\xA0\x80", "эаА"},
  };
  for (const Shown& c : cases) {
    EXPECT_EQ(sourceText(c.bytes), c.text) << c.what;
  }
}

TEST(SourceText, Cp866TableIsTheSystemsCp866) {
  SourceEncoding cp866;
  ASSERT_TRUE(openSourceEncoding(cp866, "CP866"));
  for (int b = 0x80; b <= 0xFF; ++b) {
    // A text of one high byte is never UTF-8, so the table decodes it.
    std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(sourceText(byte), sourceText(byte, cp866)) << "byte " << b;
  }
  closeSourceEncoding(cp866);
}

TEST(SourceText, NamedEncodingDecodesEveryText) {
  SourceEncoding koi8;
  ASSERT_TRUE(openSourceEncoding(koi8, "KOI8-R"));
  EXPECT_EQ(sourceText("(\xE4\xC5\xD4\xC1\xCC\xD8)", koi8), "(Деталь)");
  EXPECT_EQ(sourceText("N1", koi8), "N1");
  closeSourceEncoding(koi8);

  SourceEncoding utf8;
  ASSERT_TRUE(openSourceEncoding(utf8, "UTF-8"));
  EXPECT_EQ(sourceText("A\xFF"
                       "B",
                       utf8),
            "A\xEF\xBF\xBD"
            "B")
      << "an undecodable byte is one U+FFFD";
  closeSourceEncoding(utf8);

  SourceEncoding unknown;
  EXPECT_FALSE(openSourceEncoding(unknown, "NO-SUCH-CODE-PAGE"));
  EXPECT_EQ(sourceText("\x84", unknown), "Д") << "an encoding that did not open leaves the CP866 rule";
}

}  // namespace
