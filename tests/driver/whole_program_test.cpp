// Whole part programs converted in memory: the CL text and the console messages.
#include <gtest/gtest.h>

#include <string>

#include "driver/conversion_run.h"
#include "io/console.h"

namespace {

struct Conversion {
  std::string cl;
  std::string console;
};

Conversion convert(const std::string& program, float x = 0, float y = 0, float z = 0) {
  Console console;
  Conversion result;
  result.cl = convertInMemory(program, x, y, z, console);
  result.console = sinkText(console.out);
  return result;
}

TEST(WholeProgram, EmptyProgramGivesHeaderFromAndFini) {
  EXPECT_EQ(convert("").cl, "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      FINI");
  EXPECT_EQ(convert("\x1a"
                    "G1X100\r\n")
                .cl,
            "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      FINI");
}

TEST(WholeProgram, SmallCompleteFile) {
  Conversion c = convert("F550\r\nG1X1000\r\nG3X1000Y1000J1000\r\n", 10, 20, 5);
  EXPECT_EQ(c.cl,
            "2 3 ##\r\n"
            "      FROM/10.00,20.00,5.00\r\n"
            "      FEDRAT/50.0\r\n"
            "      GOTO/20.00,20.00,5.00\r\n"
            "      ARCSLP/START,270.00,ENDARC,360.00,RADIUS,10.00,CCLW\r\n"
            "\tGOTO/30.00,30.00,5.00\r\n"
            "      FINI");
  EXPECT_EQ(c.console, "");
}

TEST(WholeProgram, InvalidFeedIsReportedAndWrittenUndecoded) {
  Conversion c = convert("F250X100\nF-550\nF-\nF-0\nF4300\n");
  EXPECT_EQ(c.cl,
            "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n"
            "      FEDRAT/250.0\r\n      GOTO/1.00,0.00,0.00\r\n"
            "      FEDRAT/-550.0\r\n      FEDRAT/0.0\r\n      FEDRAT/0.0\r\n      FEDRAT/4300.0\r\n"
            "      FINI");
  EXPECT_EQ(c.console, "Неверно задана подача!\nНеверно задана подача!\nНеверно задана подача!\n");
}

TEST(WholeProgram, BlockWithANumberBeyondSinglePrecisionIsRefusedWhole) {
  const std::string huge(40, '9');
  Conversion c = convert("G1X100\nF550G2X" + huge + "\nY100\n");
  EXPECT_EQ(c.cl,
            "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      GOTO/1.00,0.00,0.00\r\n"
            "      GOTO/1.00,1.00,0.00\r\n      FINI");
  EXPECT_EQ(c.console, "\nОшибка!!! Недопустимое число в кадре:\nF550G2X" + huge +
                           "\nУдалите данный кадр из UP-программы!!!\n");
}

TEST(WholeProgram, PerBlockFieldsAreResetBetweenBlocks) {
  // A dwell, a feed and absent words of one block must not leak into the next.
  Conversion c = convert("G4X100F550\nY100\nZ100\n");
  EXPECT_EQ(c.cl,
            "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      FEDRAT/50.0\r\n"
            "      GOTO/0.00,1.00,0.00\r\n      GOTO/0.00,1.00,1.00\r\n      FINI");
}

TEST(WholeProgram, CoordinatesTooLongToKeepAreWrittenInFullEveryTime) {
  // The statement writers keep the text of a coordinate to copy it while it
  // does not change; a text of 40 characters is too long to keep. X goes out
  // to such a number and back to 0 while Y moves.
  const std::string word = "3" + std::string(38, '0');                        // 3e38 units
  const std::string far = "3000000005497756" + std::string(21, '0') + ".00";  // 3e38f x 0.01 mm
  Conversion c = convert("G1X" + word + "\nY100\nX-" + word + "\nY100\n");
  EXPECT_EQ(c.cl,
            "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n"
            "      GOTO/" +
                far +
                ",0.00,0.00\r\n"
                "      GOTO/" +
                far +
                ",1.00,0.00\r\n"
                "      GOTO/0.00,1.00,0.00\r\n"
                "      GOTO/0.00,2.00,0.00\r\n      FINI");
  EXPECT_EQ(c.console, "");
}

}  // namespace
