// The CL files of a batch run committed in groups: a file's "written" line
// comes only once the file is there, complete, and a run killed at any
// moment leaves each CL file either as it was or complete.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

/// Starts the program in `dir` with its standard error going to `errorFile`.
pid_t startIn(const fs::path& dir, const fs::path& errorFile, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), UP2CL_PROGRAM);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int none = open("/dev/null", O_RDWR);
    dup2(none, 0);
    dup2(none, 1);
    dup2(err, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C.UTF-8", 1);
    execv(UP2CL_PROGRAM, pointers.data());
    _exit(127);
  }
  return pid;
}

std::string blocks(int count, int seed) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "X" + std::to_string(1 + (i * 7 + seed) % 500) + "Y1\r\n";
  return text;
}

// A part program on a pipe holds up the run; the file before it is
// committed all the same (a group waits only so long), and its line comes
// only when its CL file is complete under its name.
TEST(CommitGroups, AWrittenLineComesOnlyOnceTheFileIsThere) {
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    fs::path dir = scratchFolder("groups-line");
    writeFileBytes(dir / "A.UP", blocks(50, 1));
    writeFileBytes(dir / "B.UP", blocks(50, 2));
    ASSERT_EQ(mkfifo((dir / "F.UP").c_str(), 0644), 0);
    ProgramRun reference;  // the complete CL file of A
    reference.workDir = scratchFolder("groups-line-reference");
    writeFileBytes(reference.workDir / "A.UP", blocks(50, 1));
    reference.arguments = {"A.UP"};
    ASSERT_EQ(runProgram(UP2CL_PROGRAM, reference).status, 0);
    std::string completeA = readFileBytes(reference.workDir / "A_t.dat");

    fs::path errors = dir.parent_path() / (dir.filename().string() + ".stderr");
    pid_t pid = startIn(dir, errors, {"-j", jobs, "A.UP", "F.UP", "B.UP"});
    ASSERT_GT(pid, 0);
    const std::string written = consoleText("Файл A_t.dat записан на диск!\n");
    bool seen = false;
    for (int i = 0; i < 10000 && !seen; ++i) {
      seen = readFileBytes(errors).find(written) != std::string::npos;
      if (seen) {
        EXPECT_EQ(readFileBytes(dir / "A_t.dat"), completeA) << "the line came before the file";
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    EXPECT_TRUE(seen) << "A's line waits for the file after it";
    int fifo = open((dir / "F.UP").c_str(), O_WRONLY);
    std::string text = blocks(10, 3);
    EXPECT_EQ(write(fifo, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fifo);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFileBytes(errors),
              consoleText("Файл A_t.dat записан на диск!\nФайл F_t.dat записан на диск!\n"
                          "Файл B_t.dat записан на диск!\nup2cl: переведено файлов: 3, "
                          "из них с ошибками: 0, с предупреждениями: 0; не переведено: 0\n"));
    fs::remove(errors);
    fs::remove_all(dir);
    fs::remove_all(reference.workDir);
  }
}

// Killed (SIGKILL: nothing of the program runs) once its first CL file is
// reported and then a while later, early to late in the run: every CL file
// is the earlier one or the complete new one.
TEST(CommitGroups, AKilledRunLeavesEachClFileAsItWasOrComplete) {
  constexpr int files = 300;
  std::vector<std::string> names;
  fs::path reference = scratchFolder("groups-kill-reference");
  for (int i = 0; i < files; ++i) {
    names.push_back("P" + std::to_string(i) + ".UP");
    writeFileBytes(reference / names.back(), blocks(200, i));
  }
  ProgramRun complete;
  complete.workDir = reference;
  complete.arguments = {"-q", "-j", "0"};
  complete.arguments.insert(complete.arguments.end(), names.begin(), names.end());
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, complete).status, 0);
  const std::string written = consoleText(" записан на диск!\n");
  int sawBoth = 0;
  for (int delayMs : {0, 5, 20, 60, 150}) {
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(std::to_string(delayMs) + " ms, -j " + jobs);
      fs::path dir = scratchFolder("groups-kill");
      for (const std::string& name : names) {
        fs::copy_file(reference / name, dir / name);
        writeFileBytes(dir / (name.substr(0, name.size() - 3) + "_t.dat"), "earlier");
      }
      std::vector<std::string> arguments = {"-j", jobs};
      arguments.insert(arguments.end(), names.begin(), names.end());
      fs::path errors = dir.parent_path() / (dir.filename().string() + ".stderr");
      pid_t pid = startIn(dir, errors, arguments);
      ASSERT_GT(pid, 0);
      for (int i = 0; i < 20000 && readFileBytes(errors).find(written) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      int earlier = 0;
      int done = 0;
      for (const std::string& name : names) {
        std::string cl = name.substr(0, name.size() - 3) + "_t.dat";
        std::string bytes = readFileBytes(dir / cl);
        if (bytes == "earlier") {
          ++earlier;
        } else {
          EXPECT_EQ(bytes, readFileBytes(reference / cl)) << cl;
          ++done;
        }
      }
      EXPECT_GT(done, 0) << "a CL file was reported written";
      sawBoth += earlier > 0 && done > 0;
      fs::remove(errors);
      fs::remove_all(dir);
    }
  }
  EXPECT_GT(sawBoth, 0) << "no kill came in the middle of the run";
  fs::remove_all(reference);
}

}  // namespace
