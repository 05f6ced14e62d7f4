/*
 * Pins down how an output file name is derived from the typed name, by comparing literal inputs
 * with exact results. makeOutputName applies the rule to the whole string, so a dot in a folder
 * ends the name there. makeBatchOutputName applies it to the file name alone and then puts a
 * folder in front. The cases need no files on disk and share no state.
 */
#include "driver/output_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
  std::string typed;
  std::string expected;
};

TEST(MakeOutputName, FollowsTheLegacyNameRule) {
  // clang-format off
  const NameCase cases[] = {
      {"DETAL1.UP", "DETAL1_t.dat"},
      {"PROG", "PROG_t.dat"},
      {".UP", ".UP_t.dat"},     // a leading '.' is not a suffix
      {"..\\A.UP", "._t.dat"},  // a '.' in a directory part ends the name
      {"dir.d/prog.up", "dir_t.dat"},
      {"A.B.C", "A_t.dat"},
      {"A", "A_t.dat"},
      {".", "._t.dat"},
      {"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN_t.dat"},      // 14: unchanged
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO._t.dat"},   // 15: '.' appended
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO._t.dat"},  // 16: 16th replaced
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO.QRST_t.dat"},
      {"dir/longer_name_without_dot", "dir/longer_name.without_dot_t.dat"},
  };
  // clang-format on
  for (const NameCase& c : cases) {
    EXPECT_EQ(makeOutputName(c.typed), c.expected) << c.typed;
  }
}

TEST(MakeOutputName, LooksForTheDotInTheFirstEightyCharactersOnly) {
  std::string seventyNine(79, 'a');
  // The dot is the 80th character, the last position where it still counts as the start of a
  // suffix.
  EXPECT_EQ(makeOutputName(seventyNine + ".up"), seventyNine + "_t.dat");

  std::string eighty(80, 'a');
  // Here the dot is the 81st character, so the name counts as having none: index 15 is overwritten
  // and ".up" stays in the result.
  std::string expected = eighty + ".up";
  expected[15] = '.';
  EXPECT_EQ(makeOutputName(eighty + ".up"), expected + "_t.dat");
}

TEST(MakeOutputName, CountsCharactersNotBytesInUtf8Names) {
  // Nineteen Cyrillic letters of two bytes each: the 16th letter becomes '.'.
  const std::string nineteen = "ЧЕРТЕЖДЕТАЛИКОРПУСА";
  // Counted in bytes, index 15 would fall inside the eighth letter and split it.
  EXPECT_EQ(makeOutputName(nineteen), "ЧЕРТЕЖДЕТАЛИКОР.УСА_t.dat");
  EXPECT_EQ(makeOutputName("ЧЕРТЕЖДЕТАЛИКОР"), "ЧЕРТЕЖДЕТАЛИКОР._t.dat");  // fifteen: '.' appended
  EXPECT_EQ(makeOutputName("ДЕТАЛЬ.UP"), "ДЕТАЛЬ_t.dat");
  // Not UTF-8 (a DOS code page): bytes are characters.
  const std::string cp866(20, '\x84');
  EXPECT_EQ(makeOutputName(cp866), std::string(15, '\x84') + "." + std::string(4, '\x84') + "_t.dat");
  // Overlong forms are no UTF-8 either: ten of them are twenty characters.
  std::string overlong;
  // Taken as two-byte characters these would be ten, too short for a '.' to be put in.
  for (int i = 0; i < 10; ++i) overlong += "\xc0\xaf";
  std::string cut = overlong;
  cut[15] = '.';
  EXPECT_EQ(makeOutputName(overlong), cut + "_t.dat");
}

TEST(MakeOutputName, HandlesNamesOfAnyLength) {
  std::string typed(10000, 'n');
  std::string expected = typed;
  expected[15] = '.';
  EXPECT_EQ(makeOutputName(typed), expected + "_t.dat");
}

struct BatchNameCase {
  std::string file;
  // Empty keeps the input's own folder; otherwise this replaces it, and a separator is added only
  // if it doesn't already end in one.
  std::string outputFolder;
  std::string expected;
};

TEST(MakeBatchOutputName, KeepsTheFolderAndNamesTheFileByTheLegacyRule) {
  const BatchNameCase cases[] = {
      {"A.UP", "", "A_t.dat"},
      {"../progs.v2/A.UP", "", "../progs.v2/A_t.dat"},
      {"/data/progs.v2/A.UP", "", "/data/progs.v2/A_t.dat"},
      {"./.hidden.UP", "", "./.hidden_t.dat"},
      {"dir/P7.001", "", "dir/P7_t.dat"},
      {"dir/ABCDEFGHIJKLMNOP", "", "dir/ABCDEFGHIJKLMNO._t.dat"},  // the 16th of the file name
      {"../progs.v2/A.UP", "out", "out/A_t.dat"},
      {"../progs.v2/A.UP", "out/", "out/A_t.dat"},
      {"A.UP", "/tmp/x.y", "/tmp/x.y/A_t.dat"},
#ifdef _WIN32
      {"..\\progs.v2\\A.UP", "", "..\\progs.v2\\A_t.dat"},
      {"C:A.UP", "", "C:A_t.dat"},
      {"A.UP", "out\\", "out\\A_t.dat"},
#endif
  };
  for (const BatchNameCase& c : cases) {
    EXPECT_EQ(makeBatchOutputName(c.file, c.outputFolder), c.expected) << c.file << " in " << c.outputFolder;
  }
  // The first argument supplies only the folder, dir.v2/, while the file name comes from
  // makePlotName.
  EXPECT_EQ(placeOutput("dir.v2/A_t.dat", "", makePlotName("A_t.dat")), "dir.v2/A_t.svg");
}
}  // namespace
