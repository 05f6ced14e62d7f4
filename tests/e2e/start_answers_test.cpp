// Start answers that only begin like a number, end to end: the longest
// decimal prefix of an answer is the coordinate; an answer with no such
// prefix stays unread, and every later prompt gives 0 without waiting for
// the answers typed after it.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

struct StartAnswerCase {
  const char* answers;    // typed after the name; "7 8 9" follows on a line of its own
  const char* from;       // the FROM/ statement's coordinates
  bool laterPromptWaits;  // a prompt after the first answer takes "7"
};

TEST(StartAnswers, TakeTheLongestDecimalPrefixAndStopAtAnAnswerThatIsNone) {
  const StartAnswerCase cases[] = {
      {"1 2 3", "1.00,2.00,3.00", false},
      {"5", "5.00,7.00,8.00", true},
      {"1e 2 3", "1.00,0.00,0.00", false},  // the 'e' stays unread
      {"1e+x 2", "1.00,0.00,0.00", false},
      {"1.5x 2", "1.50,0.00,0.00", false},
      {"--1 2 3", "0.00,0.00,0.00", false},
      {"-", "0.00,0.00,0.00", false},
      {"+", "0.00,0.00,0.00", false},
      {".", "0.00,0.00,0.00", false},
      {"-. 2", "0.00,0.00,0.00", false},
      {"+-1 2", "0.00,0.00,0.00", false},
      {"inf 2 3", "0.00,0.00,0.00", false},
      {"nan", "0.00,0.00,0.00", false},
      {"abc", "0.00,0.00,0.00", false},
      {"0x10 2", "0.00,0.00,0.00", false},  // 0, then "x10" is no number
      {"5 -", "5.00,0.00,0.00", false},
      {"5 6 +", "5.00,6.00,0.00", false},
      {".5 -.5 5.", "0.50,-0.50,5.00", false},
      {"+2 1E2 3e-1", "2.00,100.00,0.30", false},
      {"1,5 2 3", "1.00,0.00,0.00", false},
      {"1e39 2 3", "0.00,2.00,3.00", false},  // beyond single precision: consumed, 0
      {"-1e400 2", "0.00,2.00,7.00", true},
      {"1e-60 2 3", "0.00,2.00,3.00", false},
  };
  fs::path dir = scratchFolder("start-answers");
  writeFileBytes(dir / "P.UP", "G1X100\r\n");
  for (const StartAnswerCase& c : cases) {
    SCOPED_TRACE(c.answers);
    ProgramRun run;
    run.workDir = dir;
    run.standardInput = inConsoleEncoding(std::string("P.UP\n") + c.answers + "\n7 8 9\n");
    ProgramResult result = runProgram(UP2CL_PROGRAM, run);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.standardOutput.find(consoleText("Введите координаты начальной точки:\nx=y=z=")),
              std::string::npos)
        << result.standardOutput;
    std::string cl = readFileBytes(dir / "P_t.dat");
    std::string from = std::string("      FROM/") + c.from + "\r\n";
    EXPECT_NE(cl.find(from), std::string::npos) << cl;
    EXPECT_EQ(cl.find("7.00") != std::string::npos, c.laterPromptWaits) << cl;
  }
  fs::remove_all(dir);
}

}  // namespace
