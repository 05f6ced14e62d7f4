// A part program whose reading fails part-way must not pass for converted,
// nor cost the user the CL file converted from it before.
#include <gtest/gtest.h>

#include <iterator>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

TEST(ReadError, IsReportedAndLeavesTheEarlierClFileAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "needs /proc/self/mem";
#endif
  // Reading /proc/self/mem at offset 0 fails with an I/O error, also for root.
  fs::path dir = scratchFolder("read-error");
  fs::create_symlink("/proc/self/mem", dir / "MEM.UP");
  const std::string earlier = "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      FINI";
  writeFileBytes(dir / "MEM_t.dat", earlier);

  ProgramRun dialogue;
  dialogue.workDir = dir;
  dialogue.standardInput = "MEM.UP\n0 0 0\n";
  ProgramResult result = runProgram(UP2CL_PROGRAM, dialogue);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standardOutput,
            "\nВВЕДИТЕ ИМЯ ВХОДНОГО ФАЙЛА:\nВведите координаты начальной точки:\nx=y=z="
            " Ошибка чтения входного файла!\n");
  EXPECT_EQ(readFileBytes(dir / "MEM_t.dat"), earlier);

  ProgramRun batch;
  batch.workDir = dir;
  batch.arguments = {"MEM.UP"};
  result = runProgram(UP2CL_PROGRAM, batch);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standardError, "MEM.UP: Ошибка чтения входного файла!\n");
  EXPECT_EQ(readFileBytes(dir / "MEM_t.dat"), earlier);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
      << "no temporary file left";
  fs::remove_all(dir);
}

}  // namespace
