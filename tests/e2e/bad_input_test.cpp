// Hostile input, end to end: the built program run with piped answers on
// files and names no user should give it. Each run must end with a clear
// message and exit status and leave a complete CL file or none.
//
// Most rows of that table are golden cases (tests/golden/): random_bytes
// (4096 bytes of Python's random.Random(3).randbytes; the first Ctrl-Z, at
// byte 479, ends the program), nul_bytes, ctrl_z_only, input_is_directory,
// missing_input, output_blocked, output_is_input, file_size_limit,
// long_name (10,000 characters), cyrillic_name, no_name_typed,
// empty_answers and blank_start_answers. Here are the rows a folder cannot
// hold: a file too large to commit, a device and a hard link. Output names
// that are FIFOs, links, devices or inputs of the run, and runs ended by a
// signal or a full disk, are in output_files_test.cpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string namePrompt = "\nВВЕДИТЕ ИМЯ ВХОДНОГО ФАЙЛА:\n";
const std::string startDialogue = "Введите координаты начальной точки:\nx=y=z=";
const std::string cannotWrite = "Не может записать выходной файл !\n";

std::string writtenReport(const std::string& clName) {
  return "\nФайл " + clName + " записан на диск!\nДля продолжения нажмите любую клавишу!\n";
}

class BadInput : public testing::Test {
 protected:
  void SetUp() override {
    const char* name = testing::UnitTest::GetInstance()->current_test_info()->name();
    run.workDir = scratchFolder(std::string("bad-input-") + name);  // of this process alone
    run.standardInput = "P.UP\n0 0 0\n";
  }
  void TearDown() override { fs::remove_all(run.workDir); }

  ProgramRun run;
};

TEST_F(BadInput, OneLineOf100MegabytesIsConvertedIn98CharacterBlocks) {
  // "X1" fifty million times: every 98 characters make a block that moves
  // 0.01 mm in X; the last block holds the 16 characters left and the line end.
  constexpr long pairs = 50'000'000;
  constexpr long blocks = (2 * pairs + 97) / 98;
  {
    std::string program;
    program.reserve(2 * pairs + 2);
    for (long i = 0; i < pairs; ++i) program += "X1";
    program += "\r\n";
    writeFileBytes(run.workDir / "P.UP", program);
  }
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standardOutput, consoleText(namePrompt + startDialogue + writtenReport("P_t.dat")));
  std::string expected = "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n";
  for (long k = 1; k <= blocks; ++k) {
    std::string hundredths = std::to_string(k % 100);
    expected += "      GOTO/" + std::to_string(k / 100) + "." + std::string(2 - hundredths.size(), '0') +
                hundredths + ",0.00,0.00\r\n";
  }
  expected += "      FINI";
  std::string cl = readFileBytes(run.workDir / "P_t.dat");
  EXPECT_EQ(cl.size(), expected.size());
  EXPECT_TRUE(cl == expected) << "the CL file differs from the expected " << blocks << " moves";
}

TEST_F(BadInput, FullDiskIsReportedInsteadOfSuccess) {
  // The CL file's name leads to /dev/full: every write fails with ENOSPC, also for root.
#ifdef _WIN32
  GTEST_SKIP() << "needs /dev/full";
#endif
  writeFileBytes(run.workDir / "P.UP", "G1X100\r\n");
  fs::create_symlink("/dev/full", run.workDir / "P_t.dat");

  ProgramResult result = runProgram(UP2CL_PROGRAM, run);

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standardOutput, consoleText(namePrompt + startDialogue + cannotWrite));
  EXPECT_TRUE(fs::is_symlink(run.workDir / "P_t.dat"));
  EXPECT_EQ(readFileBytes(run.workDir / "P.UP"), "G1X100\r\n");
}

TEST_F(BadInput, CLFileHardLinkedToThePartProgramIsNotOverwritten) {
  // Two names, one file: writing the CL file would truncate the part program.
  writeFileBytes(run.workDir / "P.UP", "G1X100\r\n");
  fs::create_hard_link(run.workDir / "P.UP", run.workDir / "P_t.dat");

  ProgramResult result = runProgram(UP2CL_PROGRAM, run);

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standardOutput, consoleText(namePrompt + cannotWrite));
  EXPECT_EQ(readFileBytes(run.workDir / "P.UP"), "G1X100\r\n");
}

}  // namespace
