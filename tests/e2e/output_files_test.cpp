// Output files end to end: where batch runs put them, that one run never
// writes one file twice nor over any of its inputs, that a CL file is
// complete or untouched whatever ends the run, and what the console says.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <fstream>
#include <regex>
#include <thread>
#include <tuple>
#endif

#include <map>
#include <set>
#include <string>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string namePrompt = "\nВВЕДИТЕ ИМЯ ВХОДНОГО ФАЙЛА:\n";
const std::string startDialogue = "Введите координаты начальной точки:\nx=y=z=";
const std::string cannotWrite = "Не может записать выходной файл !\n";
const std::string earlierCl =
    "2 3 ##\r\n      FROM/9.00,9.00,9.00\r\n      FINI";  // an earlier, good CL file
const std::string fullCircle = "G2X0Y0\r\n";

std::string clOf(const std::string& gotoX) {
  return "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      GOTO/" + gotoX + ",0.00,0.00\r\n      FINI";
}

/// Every file below a folder (links and special files too), by relative name.
std::set<std::string> namesBelow(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_directory()) names.insert(fs::relative(entry.path(), dir).generic_string());
  }
  return names;
}

ProgramResult runIn(const fs::path& dir, const std::vector<std::string>& arguments,
                    const std::string& answers = "") {
  ProgramRun run;
  run.workDir = dir;
  run.arguments = arguments;
  run.standardInput = answers;
  return runProgram(UP2CL_PROGRAM, run);
}

TEST(OutputFiles, BatchNamesKeepTheFolderAndDashDPutsThemElsewhere) {
  fs::path dir = scratchFolder("files-folders");
  fs::create_directories(dir / "progs.v2");
  fs::create_directories(dir / "work");
  fs::create_directories(dir / "out");
  writeFileBytes(dir / "progs.v2" / "A.UP", "G1X100\r\n");
  writeFileBytes(dir / "progs.v2" / "B.UP", "G1X200\r\n");

  ProgramResult beside = runIn(dir / "work", {"-q", "../progs.v2/A.UP", "../progs.v2/B.UP"});
  EXPECT_EQ(beside.status, 0);
  EXPECT_EQ(beside.standardError, "");
  EXPECT_EQ(readFileBytes(dir / "progs.v2" / "A_t.dat"), clOf("1.00"));
  EXPECT_EQ(readFileBytes(dir / "progs.v2" / "B_t.dat"), clOf("2.00"));
  EXPECT_TRUE(fs::is_empty(dir / "work"));

  ProgramResult elsewhere =
      runIn(dir / "work", {"--svg", "-d", "../out", "../progs.v2/A.UP", "../progs.v2/B.UP"});
  EXPECT_EQ(elsewhere.status, 0);
  EXPECT_EQ(
      elsewhere.standardError,
      consoleText(
          "Файл ../out/A_t.dat записан на диск!\nФайл ../out/A_t.svg записан на диск!\n"
          "Файл ../out/B_t.dat записан на диск!\nФайл ../out/B_t.svg записан на диск!\n"
          "up2cl: переведено файлов: 2, из них с ошибками: 0, с предупреждениями: 0; не переведено: 0\n"));
  EXPECT_EQ(namesBelow(dir / "out"), (std::set<std::string>{"A_t.dat", "A_t.svg", "B_t.dat", "B_t.svg"}));

  ProgramResult plotted = runIn(dir / "work", {"-q", "--plot", "--output-dir=../out", "../progs.v2/A_t.dat"});
  EXPECT_EQ(plotted.status, 0);
  EXPECT_EQ(readFileBytes(dir / "out" / "A_t.svg").rfind("<?xml", 0), 0u);

  ProgramResult missing = runIn(dir / "work", {"-d", "../nowhere", "../progs.v2/A.UP"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.standardError,
            consoleText("up2cl: нет папки «../nowhere» для --output-dir\nПодробнее: up2cl --help\n"));

  // The dialogue keeps the legacy rule on the whole typed name.
  ProgramResult dialogue = runIn(dir / "work", {}, "../progs.v2/A.UP\n0 0 0\n");
  EXPECT_EQ(dialogue.status, 0);
  EXPECT_EQ(readFileBytes(dir / "work" / "._t.dat"), clOf("1.00"));
  fs::remove_all(dir);
}

TEST(OutputFiles, TwoInputsOfOneRunNeverWriteOneClFile) {
  fs::path dir = scratchFolder("files-collision");
  writeFileBytes(dir / "P7.001", "G1X100\r\n");
  writeFileBytes(dir / "P7.002", "G1X200\r\n");

  ProgramResult result = runIn(dir, {"P7.001", "P7.002", "./P7.001"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.standardError,
      consoleText(
          "Файл P7_t.dat записан на диск!\n"
          "P7.002: не переведён: CL-файл P7_t.dat уже записан в этом запуске из P7.001\n"
          "./P7.001: не переведён: CL-файл ./P7_t.dat уже записан в этом запуске из P7.001\n"
          "up2cl: переведено файлов: 1, из них с ошибками: 0, с предупреждениями: 0; не переведено: 2\n"));
  EXPECT_EQ(readFileBytes(dir / "P7_t.dat"), clOf("1.00"));
  fs::remove_all(dir);
}

TEST(OutputFiles, NoOutputOfARunIsOneOfItsInputs) {
  fs::path dir = scratchFolder("files-inputs");
  const std::string program = "G1X100\r\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string refused;  // the output named in the message
  };
  const Case cases[] = {
      {{"--svg", "-o", "P.dat", "P.svg"}, "P.svg"},  // the picture of P.dat would be the part program
      {{"--svg", "Q.UP"}, "Q_t.svg"},                // a second name of the part program
      {{"A.UP", "A_t.dat"}, "A_t.dat"},              // the CL file of one input is another input
  };
  for (const Case& c : cases) {
    for (const char* name : {"P.svg", "Q.UP", "A.UP", "A_t.dat"}) writeFileBytes(dir / name, program);
    fs::remove(dir / "Q_t.svg");
    fs::create_hard_link(dir / "Q.UP", dir / "Q_t.svg");
    ProgramResult result = runIn(dir, c.arguments);
    EXPECT_EQ(result.status, 1) << c.refused;
    EXPECT_NE(result.standardError.find(consoleText(
                  c.refused + ": Не может записать выходной файл: это входной файл этого запуска\n")),
              std::string::npos)
        << result.standardError;
    for (const char* name : {"P.svg", "Q.UP", "A.UP", "A_t.dat"})
      EXPECT_EQ(readFileBytes(dir / name), program);
  }
  fs::remove_all(dir);
}

TEST(OutputFiles, SummaryAndStrict) {
  fs::path dir = scratchFolder("files-summary");
  writeFileBytes(dir / "GOOD.UP", "G1X100\r\n");
  writeFileBytes(dir / "ARC.UP", fullCircle);
  writeFileBytes(dir / "C.dat", clOf("1.00"));
  writeFileBytes(dir / "HALF.UP", "G02X2000Y0I1000\r\n");   // converted, with a warning only
  writeFileBytes(dir / "XZ.UP", "G18G02X100Z100I100\r\n");  // converted, its CL file not to be used
  writeFileBytes(dir / "PIC.UP", "G1X100\r\n");
  fs::create_directory(dir / "PIC_t.svg");  // its CL file is written, its picture or page not
  fs::create_directory(dir / "PIC_t.html");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string summary;  // the last line, or "" for none
  };
  const std::string oneError =
      "up2cl: переведено файлов: 2, из них с ошибками: 1, с предупреждениями: 0; не переведено: 0\n";
  const std::string oneWarning =
      "up2cl: переведено файлов: 2, из них с ошибками: 0, с предупреждениями: 1; не переведено: 0\n";
  const std::string oneFailed =
      "up2cl: переведено файлов: 1, из них с ошибками: 1, с предупреждениями: 0; не переведено: 1\n";
  const std::string oneUnusable =
      "up2cl: переведено файлов: 2, из них с ошибками: 1, с предупреждениями: 0; не переведено: 0\n";
  const Case cases[] = {
      {{"GOOD.UP", "GOOD.UP"},
       1,
       "up2cl: переведено файлов: 1, из них с ошибками: 0, с предупреждениями: 0; не переведено: 1\n"},
      {{"GOOD.UP", "ARC.UP"}, 0, oneError},
      {{"--strict", "GOOD.UP", "ARC.UP"}, 1, oneError},
      {{"--strict", "GOOD.UP"}, 0, ""},
      {{"--strict", "ARC.UP"}, 1, ""},
      {{"-q", "--strict", "GOOD.UP", "ARC.UP"}, 1, oneError},  // -q still tells which file failed
      {{"-q", "GOOD.UP", "ARC.UP"}, 0, oneError},              // and which had errors
      {{"-q", "GOOD.UP", "HALF.UP"}, 0, ""},                   // but not of warnings only
      {{"-q", "--strict", "GOOD.UP", "HALF.UP"}, 1, oneWarning},
      {{"--strict", "HALF.UP"}, 1, ""},        // a warning counts
      {{"--strict", "-w", "HALF.UP"}, 0, ""},  // warnings turned off count for nothing
      {{"GOOD.UP", "HALF.UP"}, 0, oneWarning},
      {{"ARC.UP", "NOPE.UP"}, 1, oneFailed},
      {{"XZ.UP"}, 1, ""},  // a CL file that must not be used fails the run, also without --strict
      {{"GOOD.UP", "XZ.UP"}, 1, oneUnusable},
      {{"-q", "GOOD.UP", "XZ.UP"}, 1, oneUnusable},
      {{"--svg", "GOOD.UP", "PIC.UP"}, 1, oneError},  // the failed picture is the error
      {{"--html", "GOOD.UP", "PIC.UP"}, 1, oneError},
      {{"-d", ".", "GOOD.UP", "ARC.UP"}, 0, oneError},
      {{"-q", "--plot", "C.dat", "./C.dat"}, 1, ""},
      {{"--plot", "C.dat", "NOPE.dat"}, 1, "up2cl: нарисовано файлов: 1; не нарисовано: 1\n"},
  };
  for (const Case& c : cases) {
    ProgramResult result = runIn(dir, c.arguments);
    std::string arguments;
    for (const std::string& a : c.arguments) arguments += a + " ";
    EXPECT_EQ(result.status, c.status) << arguments;
    std::string summary = consoleText(c.summary);
    bool endsWithSummary = result.standardError.size() >= summary.size() &&
                           result.standardError.compare(result.standardError.size() - summary.size(),
                                                        summary.size(), summary) == 0;
    EXPECT_TRUE(endsWithSummary) << arguments << "\n" << result.standardError;
    if (c.summary.empty()) {
      EXPECT_EQ(result.standardError.find("up2cl: переведено"), std::string::npos) << arguments;
    }
    if (arguments.find("ARC.UP") != std::string::npos) {
      EXPECT_TRUE(fs::exists(dir / "ARC_t.dat")) << "written also when it counts as failed";
    }
    if (arguments.find("PIC.UP") != std::string::npos) {
      EXPECT_TRUE(fs::exists(dir / "PIC_t.dat")) << arguments;
    }
    if (arguments.find("XZ.UP") != std::string::npos) {
      EXPECT_TRUE(fs::exists(dir / "XZ_t.dat")) << arguments;
      bool quiet = arguments.find("-q") != std::string::npos;
      EXPECT_EQ(result.standardError.find(consoleText(
                    "Файл XZ_t.dat записан на диск, но использовать его нельзя")) != std::string::npos,
                !quiet)
          << result.standardError;
    }
    fs::remove(dir / "ARC_t.dat");
  }
  fs::remove_all(dir);
}

TEST(OutputFiles, AFailedWriteNamesItsCauseInBatchRuns) {
  fs::path dir = scratchFolder("files-cause");
  writeFileBytes(dir / "P.UP", "G1X100\r\n");
  fs::create_directories(dir / "P_t.dat");
  ProgramResult noFolder = runIn(dir, {"-o", "nowhere/P_t.dat", "P.UP"});
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_EQ(noFolder.standardError,
            consoleText("nowhere/P_t.dat: Не может записать выходной файл: No such file or directory\n"));
  ProgramResult folder = runIn(dir, {"P.UP"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.standardError, consoleText("P_t.dat: Не может записать выходной файл: Is a directory\n"));
  fs::remove_all(dir);
}

TEST(OutputFiles, APartProgramThatCannotBeOpenedIsNamedWithTheCause) {
  fs::path dir = scratchFolder("files-input-cause");
  fs::create_directories(dir / "DIR.UP");
  ProgramResult missing = runIn(dir, {"NOPE.UP"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.standardError, consoleText("NOPE.UP: Входной файл не найден!\n"));
  ProgramResult folder = runIn(dir, {"DIR.UP"});  // a folder gives the part programs in it: none here
  EXPECT_EQ(folder.status, 0);
  EXPECT_EQ(
      folder.standardError,
      consoleText(
          "up2cl: переведено файлов: 0, из них с ошибками: 0, с предупреждениями: 0; не переведено: 0\n"));
  EXPECT_FALSE(fs::exists(dir / "DIR_t.dat"));
#ifndef _WIN32
  if (geteuid() != 0) {  // root reads any file
    writeFileBytes(dir / "LOCKED.UP", "G1X100\r\n");
    fs::permissions(dir / "LOCKED.UP", fs::perms::none);
    ProgramResult locked = runIn(dir, {"LOCKED.UP"});
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.standardError,
              consoleText("LOCKED.UP: Входной файл не открывается: Permission denied\n"));
  }
#endif
  fs::remove_all(dir);
}

#ifndef _WIN32

/// The temporary files the program makes beside its CL files.
std::vector<std::string> temporaryFiles(const fs::path& dir) {
  std::vector<std::string> found;
  for (const std::string& name : namesBelow(dir)) {
    if (fs::path(name).filename().string().rfind(".up2cl-", 0) == 0) found.push_back(name);
  }
  return found;
}

/// The program running in `dir` with a pipe as its standard input and files
/// for its output.
struct RunningProgram {
  pid_t pid = -1;
  int input = -1;  ///< write end of its standard input
  fs::path out, err;
};

RunningProgram startProgram(const fs::path& dir, const std::vector<std::string>& arguments) {
  RunningProgram running;
  running.out = dir.parent_path() / (dir.filename().string() + ".stdout");
  running.err = dir.parent_path() / (dir.filename().string() + ".stderr");
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return running;
  std::vector<std::string> argv{UP2CL_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  running.pid = fork();
  if (running.pid == 0) {
    dup2(pipeEnds[0], 0);
    close(pipeEnds[1]);
    int out = open(running.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(running.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    struct rlimit noCore {};
    setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would dump one
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C.UTF-8", 1);
    execv(UP2CL_PROGRAM, pointers.data());
    _exit(127);
  }
  close(pipeEnds[0]);
  running.input = pipeEnds[1];
  return running;
}

void send(const RunningProgram& running, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(running.input, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

/// Waits up to ten seconds for `ready`.
template <typename Condition>
bool waitFor(Condition ready) {
  for (int i = 0; i < 10000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

/// Blocks of a part program, each a move of 0.01 mm in X.
std::string manyBlocks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "X1\r\n";
  return text;
}

TEST(OutputFiles, ASignalLeavesTheEarlierClFileAsItWas) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGABRT}) {
    for (bool atThePrompt : {true, false}) {
      SCOPED_TRACE(std::string(strsignal(signalNumber)) +
                   (atThePrompt ? " at the x= prompt" : " mid-conversion"));
      fs::path dir = scratchFolder("files-signal");
      writeFileBytes(dir / "P.UP", manyBlocks(10));
      writeFileBytes(dir / "P_t.dat", earlierCl);
      RunningProgram running =
          atThePrompt ? startProgram(dir, {}) : startProgram(dir, {"-o", "P_t.dat", "-"});
      ASSERT_GT(running.pid, 0);
      if (atThePrompt) {
        send(running, "P.UP\n");
        EXPECT_TRUE(waitFor([&] { return readFileBytes(running.out).find("x=") != std::string::npos; }));
      } else {
        // A part program arriving on a pipe: the program converts what came
        // and waits for more once the first 64 KiB of CL text are written.
        send(running, manyBlocks(20000));
        EXPECT_TRUE(waitFor([&] {
          std::vector<std::string> temporary = temporaryFiles(dir);
          return temporary.size() == 1 && fs::file_size(dir / temporary[0]) > 0;
        }));
      }
      EXPECT_EQ(temporaryFiles(dir).size(), 1u) << "the CL file is written under a temporary name";
      EXPECT_EQ(readFileBytes(dir / "P_t.dat"), earlierCl);
      kill(running.pid, signalNumber);
      int status = 0;
      waitpid(running.pid, &status, 0);
      close(running.input);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
      EXPECT_EQ(readFileBytes(dir / "P_t.dat"), earlierCl);
      EXPECT_EQ(temporaryFiles(dir), std::vector<std::string>{});
      fs::remove(running.out);
      fs::remove(running.err);
      fs::remove_all(dir);
    }
  }
}

TEST(OutputFiles, ASignalDuringManyFilesAtOnceLeavesNoTemporaryFile) {
  // Four part programs arrive on named pipes, so that four conversions are
  // surely under way, each with its temporary file, when the signal comes.
  fs::path dir = scratchFolder("files-signal-jobs");
  const std::vector<std::string> pipes = {"A.UP", "B.UP", "C.UP", "D.UP"};
  for (const std::string& name : pipes) {
    ASSERT_EQ(mkfifo((dir / name).c_str(), 0644), 0);
  }
  writeFileBytes(dir / "R.UP", "G1X100\r\n");  // done before the others start
  writeFileBytes(dir / "E.UP", "G1X100\r\n");  // never started
  for (const char* cl : {"A_t.dat", "B_t.dat", "C_t.dat", "D_t.dat", "E_t.dat"}) {
    writeFileBytes(dir / cl, earlierCl);
  }
  RunningProgram running = startProgram(dir, {"-j", "4", "R.UP", "A.UP", "B.UP", "C.UP", "D.UP", "E.UP"});
  ASSERT_GT(running.pid, 0);
  std::vector<int> writers;
  for (const std::string& name : pipes) {
    int fd = -1;
    EXPECT_TRUE(waitFor([&] { return (fd = open((dir / name).c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }))
        << name;
    if (fd < 0) break;
    fcntl(fd, F_SETFL, 0);
    writers.push_back(fd);
    std::string blocks = manyBlocks(20000);
    EXPECT_EQ(write(fd, blocks.data(), blocks.size()), static_cast<ssize_t>(blocks.size()));
  }
  EXPECT_TRUE(waitFor([&] {
    std::vector<std::string> temporary = temporaryFiles(dir);
    return temporary.size() == 4 &&
           std::all_of(temporary.begin(), temporary.end(),
                       [&](const std::string& name) { return fs::file_size(dir / name) > 0; });
  })) << "four CL files written under temporary names";
  EXPECT_EQ(readFileBytes(dir / "R_t.dat"), clOf("1.00"));
  kill(running.pid, SIGINT);
  int status = 0;
  waitpid(running.pid, &status, 0);
  for (int fd : writers) close(fd);
  close(running.input);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(temporaryFiles(dir), std::vector<std::string>{});
  EXPECT_EQ(readFileBytes(dir / "R_t.dat"), clOf("1.00"));
  for (const char* cl : {"A_t.dat", "B_t.dat", "C_t.dat", "D_t.dat", "E_t.dat"}) {
    EXPECT_EQ(readFileBytes(dir / cl), earlierCl) << cl;
  }
  fs::remove(running.out);
  fs::remove(running.err);
  fs::remove_all(dir);
}

/// Runs the program in `dir` with standard output and error on one pipe, as
/// `up2cl ... 2>&1 | head -1` does: the first line is read, then the
/// reading end is closed. With `pipeIgnored` the program starts with SIGPIPE
/// ignored, so that its writes fail with EPIPE instead. Returns the wait status.
int runIntoHeadOne(const fs::path& dir, const std::vector<std::string>& arguments, bool pipeIgnored,
                   std::string& firstLine) {
  std::vector<std::string> argv{UP2CL_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], 1);
    dup2(pipeEnds[1], 2);
    close(pipeEnds[1]);
    signal(SIGPIPE, pipeIgnored ? SIG_IGN : SIG_DFL);  // kept across exec
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C.UTF-8", 1);
    execv(UP2CL_PROGRAM, pointers.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  firstLine.clear();
  char c = 0;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') firstLine.push_back(c);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(OutputFiles, AConsoleThatGoesAwayLeavesNoTemporaryFile) {
  // Each part program gives some 3 MB of messages, so that the reader is
  // gone while a file is still being converted, one at a time or four at once.
  fs::path dir = scratchFolder("files-head");
  fs::path reference = scratchFolder("files-head-reference");
  std::string program;
  for (int i = 0; i < 50000; ++i) program += "X1\r\n" + fullCircle;
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'F'; ++c) names.push_back(std::string(1, c) + ".UP");
  for (const std::string& name : names) writeFileBytes(reference / name, program);
  ProgramResult converted = runIn(reference, names);
  ASSERT_EQ(converted.status, 0);
  const std::string complete = readFileBytes(reference / "A_t.dat");
  ASSERT_EQ(complete.substr(complete.size() - 4), "FINI");
  for (const char* jobs : {"1", "4"}) {
    for (bool pipeIgnored : {false, true}) {
      SCOPED_TRACE(std::string("-j ") + jobs + (pipeIgnored ? ", SIGPIPE ignored" : ""));
      for (const std::string& name : names) {
        writeFileBytes(dir / name, program);
        writeFileBytes(dir / (name.substr(0, 1) + "_t.dat"), earlierCl);
      }
      std::vector<std::string> arguments = {"-j", jobs};
      arguments.insert(arguments.end(), names.begin(), names.end());
      std::string firstLine;
      int status = runIntoHeadOne(dir, arguments, pipeIgnored, firstLine);
      EXPECT_EQ(firstLine, consoleText("A.UP:2: ошибка: полная окружность: G2X0Y0 - удалите кадр из УП"));
      EXPECT_EQ(temporaryFiles(dir), std::vector<std::string>{});
      if (pipeIgnored) {
        // Every file is converted all the same; the lost messages make it status 1.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
      }
      int done = 0;
      for (const std::string& name : names) {
        std::string cl = readFileBytes(dir / (name.substr(0, 1) + "_t.dat"));
        EXPECT_TRUE(cl == earlierCl || cl == complete) << name << " holds " << cl.size() << " bytes";
        done += cl == complete ? 1 : 0;
      }
      EXPECT_EQ(done, pipeIgnored ? static_cast<int>(names.size()) : 0)
          << "the reader went away during the first file";
    }
  }
  fs::remove_all(dir);
  fs::remove_all(reference);
}

TEST(OutputFiles, ALaterRunRemovesTheTemporaryFilesOfKilledRunsOnly) {
  fs::path dir = scratchFolder("files-abandoned");
  writeFileBytes(dir / "Q.UP", "G1X100\r\n");
  writeFileBytes(dir / "P_t.dat", earlierCl);
  // A run converting a part program that arrives on a pipe, caught with its
  // temporary file half written.
  auto startConverting = [&](std::string& temporary) {
    RunningProgram running = startProgram(dir, {"-q", "-o", "P_t.dat", "-"});
    send(running, manyBlocks(20000));
    EXPECT_TRUE(waitFor([&] {
      std::vector<std::string> found = temporaryFiles(dir);
      return found.size() == 1 && fs::file_size(dir / found[0]) > 0;
    }));
    std::vector<std::string> found = temporaryFiles(dir);
    temporary = found.empty() ? "" : found[0];
    return running;
  };
  auto cleanUp = [](const RunningProgram& running) {
    close(running.input);
    fs::remove(running.out);
    fs::remove(running.err);
  };

  // Stopped, it still holds its file: a run beside it leaves that alone.
  std::string stoppedTemporary;
  RunningProgram stopped = startConverting(stoppedTemporary);
  ASSERT_FALSE(stoppedTemporary.empty());
  kill(stopped.pid, SIGSTOP);
  EXPECT_EQ(runIn(dir, {"-q", "Q.UP"}).status, 0);
  EXPECT_TRUE(fs::exists(dir / stoppedTemporary));
  kill(stopped.pid, SIGCONT);
  close(stopped.input);  // the end of its part program: it completes its CL file
  int status = 0;
  waitpid(stopped.pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(readFileBytes(dir / "P_t.dat").substr(0, 6), "2 3 ##");
  EXPECT_NE(readFileBytes(dir / "P_t.dat"), earlierCl);
  cleanUp(stopped);
  EXPECT_EQ(temporaryFiles(dir), std::vector<std::string>{});

  // Killed, it leaves its file; the next run that writes to the folder removes it.
  writeFileBytes(dir / "P_t.dat", earlierCl);
  std::string killedTemporary;
  RunningProgram killed = startConverting(killedTemporary);
  ASSERT_FALSE(killedTemporary.empty());
  kill(killed.pid, SIGKILL);
  waitpid(killed.pid, nullptr, 0);
  cleanUp(killed);
  EXPECT_TRUE(fs::exists(dir / killedTemporary));
  // A temporary file held by a run elsewhere (a folder shared over the
  // network: the id of its maker means nothing here) is left alone while
  // its lock is held; so is a file that only looks like one.
  const std::string held = ".up2cl-" + std::to_string(killed.pid) + "-HELD00";
  writeFileBytes(dir / held, "converting");
  int heldFd = open((dir / held).c_str(), O_RDONLY);
  ASSERT_EQ(flock(heldFd, LOCK_EX), 0);
  for (const char* lookalike : {".up2cl-notes", ".up2cl-1-ABC", ".up2cl-x1-ABCDEF"})
    writeFileBytes(dir / lookalike, "mine");
  EXPECT_EQ(runIn(dir, {"-q", "Q.UP"}).status, 0);
  EXPECT_EQ(readFileBytes(dir / "P_t.dat"), earlierCl);
  EXPECT_EQ(temporaryFiles(dir),
            (std::vector<std::string>{".up2cl-1-ABC", ".up2cl-" + std::to_string(killed.pid) + "-HELD00",
                                      ".up2cl-notes", ".up2cl-x1-ABCDEF"}));
  close(heldFd);                                         // that run is gone too
  EXPECT_EQ(runIn(dir, {}, "Q.UP\n0 0 0\n").status, 0);  // the dialogue cleans up as well
  EXPECT_EQ(temporaryFiles(dir),
            (std::vector<std::string>{".up2cl-1-ABC", ".up2cl-notes", ".up2cl-x1-ABCDEF"}));
  fs::remove_all(dir);
}

TEST(OutputFiles, AFullDiskLeavesTheEarlierClFileAsItWas) {
  fs::path dir = scratchFolder("files-full-disk");
  fs::create_directories(dir / "small");
  if (mount("tmpfs", (dir / "small").c_str(), "tmpfs", 0, "size=64k") != 0) {
    fs::remove_all(dir);
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  }
  writeFileBytes(dir / "small" / "P_t.dat", earlierCl);
  writeFileBytes(dir / "P.UP", manyBlocks(5000));  // about 180 KB of CL text
  ProgramResult batch = runIn(dir, {"-o", "small/P_t.dat", "P.UP"});
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.standardError,
            consoleText("small/P_t.dat: Не может записать выходной файл: No space left on device\n"));
  EXPECT_EQ(readFileBytes(dir / "small" / "P_t.dat"), earlierCl);

  fs::copy_file(dir / "P.UP", dir / "small" / "P.UP");  // leaves some 40 KB for the CL file
  ProgramResult dialogue = runIn(dir / "small", {}, "P.UP\n0 0 0\n");
  EXPECT_EQ(dialogue.status, 1);
  EXPECT_EQ(dialogue.standardOutput, consoleText(namePrompt + startDialogue + cannotWrite));
  EXPECT_EQ(readFileBytes(dir / "small" / "P_t.dat"), earlierCl);
  EXPECT_EQ(temporaryFiles(dir), std::vector<std::string>{});

  // A picture too is complete or absent: an earlier one stays as it was.
  fs::remove(dir / "small" / "P.UP");
  const std::string earlierPicture = "<svg/>\n";
  writeFileBytes(dir / "small" / "P_t.svg", earlierPicture);
  writeFileBytes(dir / "small" / "filler", std::string(48 * 1024, 'x'));  // leaves some 8 KB
  std::string zigzag;  // pieces that do not merge: a picture of some 50 KB
  for (int i = 0; i < 5000; ++i) zigzag += i % 2 == 0 ? "X1Y10000\r\n" : "X1Y-10000\r\n";
  writeFileBytes(dir / "P.UP", zigzag);
  ASSERT_EQ(runIn(dir, {"-q", "P.UP"}).status, 0);  // P_t.dat beside P.UP
  ProgramResult picture = runIn(dir, {"--plot", "-d", "small", "P_t.dat"});
  EXPECT_EQ(picture.status, 1);
  EXPECT_EQ(picture.standardError,
            consoleText("small/P_t.svg: не может записать SVG-файл: No space left on device\n"));
  EXPECT_TRUE(readFileBytes(dir / "small" / "P_t.svg") == earlierPicture)
      << "the earlier picture was replaced";
  EXPECT_EQ(temporaryFiles(dir), std::vector<std::string>{});
  umount((dir / "small").c_str());
  fs::remove_all(dir);
}

TEST(OutputFiles, DevicesAndLinksAreWrittenThroughAndFifosRefused) {
  fs::path dir = scratchFolder("files-special");
  writeFileBytes(dir / "P.UP", "G1X100\r\n");
  writeFileBytes(dir / "target.dat", earlierCl);
  fs::create_symlink("target.dat", dir / "P_t.dat");

  ProgramResult toNull = runIn(dir, {"-q", "-o", "/dev/null", "P.UP"});
  EXPECT_EQ(toNull.status, 0);
  EXPECT_EQ(toNull.standardError, "");

  ProgramResult linked = runIn(dir, {"-q", "P.UP"});
  EXPECT_EQ(linked.status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "P_t.dat")) << "the link stays a link";
  EXPECT_EQ(readFileBytes(dir / "target.dat"), clOf("1.00"));

  // --svg reads the CL file back to draw it: through a link to a file it
  // can, from a device (also behind a link) it cannot, so that is refused
  // before anything is written.
  ProgramResult linkedPicture = runIn(dir, {"-q", "--svg", "-o", "P_t.dat", "P.UP"});
  EXPECT_EQ(linkedPicture.status, 0);
  EXPECT_EQ(linkedPicture.standardError, "");
  EXPECT_TRUE(fs::exists(dir / "P_t.svg"));
  fs::remove(dir / "P_t.svg");
  fs::create_symlink("/dev/null", dir / "null.dat");
  writeFileBytes(dir / "NULL.UP", "G1X100\r\n");
  fs::create_symlink("/dev/null", dir / "NULL_t.dat");  // the CL file's own name
  // A picture and a page are named after their CL file (/dev/null.svg).
  const std::string svgText = "--svg называет рисунок по CL-файлу";
  const std::string htmlText = "--html называет страницу по CL-файлу";
  const std::tuple<std::vector<std::string>, std::string, std::string> toDevices[] = {
      {{"--svg", "-o", "/dev/null", "P.UP"}, "/dev/null", svgText},
      {{"--svg", "-o", "null.dat", "P.UP"}, "null.dat", svgText},
      {{"--svg", "P.UP", "NULL.UP"}, "NULL_t.dat", svgText},
      {{"--html", "-o", "/dev/null", "P.UP"}, "/dev/null", htmlText},
      {{"--html", "P.UP", "NULL.UP"}, "NULL_t.dat", htmlText},
      {{"--svg", "--html", "-o", "null.dat", "P.UP"}, "null.dat", svgText},
  };
  for (const auto& [arguments, device, text] : toDevices) {
    ProgramResult toDevice = runIn(dir, arguments);
    EXPECT_EQ(toDevice.status, 2) << device;
    EXPECT_EQ(toDevice.standardError,
              consoleText("up2cl: " + text + ", а «" + device + "» - устройство\nПодробнее: up2cl --help\n"));
  }
  EXPECT_FALSE(fs::exists(dir / "null.svg"));
  EXPECT_FALSE(fs::exists(dir / "null.html"));
  EXPECT_FALSE(fs::exists(dir / "P_t.svg"));
  EXPECT_FALSE(fs::exists(dir / "P_t.html"));
  fs::remove(dir / "null.dat");
  fs::remove(dir / "NULL_t.dat");
  fs::remove(dir / "NULL.UP");

  fs::remove(dir / "P_t.dat");
  ASSERT_EQ(mkfifo((dir / "P_t.dat").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir / "Q.UP").c_str(), 0644), 0);
  std::thread feeder([&] { writeFileBytes(dir / "Q.UP", "G1X300\r\n"); });  // a FIFO part program is read
  auto started = std::chrono::steady_clock::now();
  ProgramResult fifos = runIn(dir, {"P.UP", "Q.UP"});
  feeder.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "no wait for a reader";
  EXPECT_EQ(fifos.status, 1);
  EXPECT_EQ(
      fifos.standardError,
      consoleText(
          "P_t.dat: Не может записать выходной файл: это не обычный файл и не устройство\n"
          "Файл Q_t.dat записан на диск!\n"
          "up2cl: переведено файлов: 1, из них с ошибками: 0, с предупреждениями: 0; не переведено: 1\n"));
  EXPECT_EQ(readFileBytes(dir / "Q_t.dat"), clOf("3.00"));
  ProgramResult fifoDialogue = runIn(dir, {}, "P.UP\n0 0 0\n");
  EXPECT_EQ(fifoDialogue.status, 1);
  EXPECT_EQ(fifoDialogue.standardOutput, consoleText(namePrompt + cannotWrite));
  ProgramResult fifoPicture = runIn(dir, {"-q", "--plot", "-o", "P_t.dat", "Q_t.dat"});
  EXPECT_EQ(fifoPicture.status, 1);
  fs::remove_all(dir);
}

/// Runs the program in `dir` with `answers` on a pipe, its standard output
/// appended to `out` and its standard error to `err`, as user `user` when
/// that is not -1; returns the wait status.
int runAs(const fs::path& dir, const std::vector<std::string>& arguments, const std::string& answers,
          const fs::path& out, const fs::path& err, int user = -1) {
  std::vector<std::string> argv{UP2CL_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  int input[2];
  if (pipe(input) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(input[1]);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    dup2(input[0], 0);
    dup2(o, 1);
    dup2(e, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (user >= 0 && (setgid(static_cast<gid_t>(user)) != 0 || setuid(static_cast<uid_t>(user)) != 0))
      _exit(126);
    setenv("LC_ALL", "C.UTF-8", 1);
    execv(UP2CL_PROGRAM, pointers.data());
    _exit(127);
  }
  close(input[0]);
  (void)!write(input[1], answers.data(), answers.size());
  close(input[1]);
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(OutputFiles, StandardOutputAppendedToThePartProgramIsRefused) {
  fs::path dir = scratchFolder("files-stdout");
  writeFileBytes(dir / "P.UP", "G1X100\r\n");
  fs::path err = dir.parent_path() / (dir.filename().string() + ".err");
  int status = runAs(dir, {"-o", "-", "P.UP"}, "", dir / "P.UP", err);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(readFileBytes(err), "-: Не может записать выходной файл: это входной файл этого запуска\n");
  EXPECT_EQ(readFileBytes(dir / "P.UP"), "G1X100\r\n");
  fs::remove(err);
  fs::remove_all(dir);
}

TEST(OutputFiles, EveryTextAskedForOnStandardOutputFailsWhenItCannotBeWritten) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  fs::path dir = scratchFolder("files-stdout-full");
  writeFileBytes(dir / "P.UP", "G1X100\r\n");
  writeFileBytes(dir / "P_t.dat", clOf("1.00"));
  fs::path err = dir.parent_path() / (dir.filename().string() + ".err");
  const std::string full = "Не может записать выходной файл: No space left on device\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--help"}, "-: " + full},
      {{"--version"}, "-: " + full},
      {{"-q", "-o", "-", "P.UP"}, "-: " + full},
      {{"-q", "--to", "gcode", "-o", "-", "P.UP"}, "-: " + full},
      {{"-q", "--plot", "-o", "-", "P_t.dat"}, "-: не может записать SVG-файл: No space left on device\n"},
  };
  for (const auto& [arguments, message] : cases) {
    int status = runAs(dir, arguments, "", "/dev/full", err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << arguments[0] << " " << status;
    std::string said = readFileBytes(err);
    EXPECT_TRUE(said.size() >= message.size() &&
                said.compare(said.size() - message.size(), message.size(), message) == 0)
        << arguments[0] << ": " << said;
    fs::remove(err);
  }
  fs::remove_all(dir);
}

TEST(OutputFiles, AReplacedClFileKeepsItsPermissionsAndAReadOnlyOneIsRefused) {
  fs::path dir = scratchFolder("files-permissions");
  fs::permissions(dir, fs::perms::all);
  writeFileBytes(dir / "P.UP", "G1X100\r\n");
  writeFileBytes(dir / "P_t.dat", earlierCl);
  chmod((dir / "P_t.dat").c_str(), 0640);
  ASSERT_EQ(runIn(dir, {"-q", "P.UP"}).status, 0);
  EXPECT_EQ(readFileBytes(dir / "P_t.dat"), clOf("1.00"));
  struct stat info {};
  stat((dir / "P_t.dat").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // A user who may not write the CL file: nobody, on a read-only file of root's.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  writeFileBytes(dir / "P_t.dat", earlierCl);
  chmod((dir / "P_t.dat").c_str(), 0444);
  chmod((dir / "P.UP").c_str(), 0644);
  fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
  for (bool batch : {true, false}) {
    int status =
        batch ? runAs(dir, {"P.UP"}, "", out, out, 65534) : runAs(dir, {}, "P.UP\n0 0 0\n", out, out, 65534);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(readFileBytes(out), batch ? "P_t.dat: Не может записать выходной файл: Permission denied\n"
                                        : namePrompt + cannotWrite);
    EXPECT_EQ(readFileBytes(dir / "P_t.dat"), earlierCl);
    fs::remove(out);
  }
  fs::remove_all(dir);
}

TEST(OutputFiles, AFolderThatTakesNoNewFileRefusesEveryOutputAndKeepsTheEarlierFile) {
  // A shared folder: its files may be written, but nothing may be added to
  // it, so no temporary file can be made beside them. Root may add files
  // anywhere: then the program runs as nobody in a folder of root's.
  fs::path dir = scratchFolder("files-closed-folder");
  bool asRoot = geteuid() == 0;
  const std::string earlierPicture = "<svg/>\n";
  const std::string earlierPage = "<html></html>\n";
  writeFileBytes(dir / "P.UP", "G1X100\r\n");
  writeFileBytes(dir / "P_t.dat", earlierCl);
  writeFileBytes(dir / "P_t.svg", earlierPicture);
  writeFileBytes(dir / "P_t.html", earlierPage);
  for (const char* name : {"P_t.dat", "P_t.svg", "P_t.html"}) chmod((dir / name).c_str(), 0666);
  chmod((dir / "P.UP").c_str(), 0644);
  chmod(dir.c_str(), asRoot ? 0755 : 0555);
  fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
  fs::path err = dir.parent_path() / (dir.filename().string() + ".err");
  const std::string closed = "папка закрыта для записи (Permission denied)";
  const std::string kept = "; прежний файл не тронут";
  struct Case {
    std::vector<std::string> arguments;
    std::string answers;  // for the dialogue
    std::string standardOutput, standardError;
  };
  const Case cases[] = {
      {{"P.UP"}, "", "", "P_t.dat: Не может записать выходной файл: " + closed + kept + "\n"},
      {{"-o", "NEW_t.dat", "P.UP"}, "", "", "NEW_t.dat: Не может записать выходной файл: " + closed + "\n"},
      {{"--svg", "P.UP"}, "", "", "P_t.dat: Не может записать выходной файл: " + closed + kept + "\n"},
      {{"--plot", "P_t.dat"}, "", "", "P_t.svg: не может записать SVG-файл: " + closed + kept + "\n"},
      {{"--plot", "--html", "P_t.dat"},
       "",
       "",
       "P_t.html: не может записать HTML-страницу: " + closed + kept + "\n"},
      {{}, "P.UP\n0 0 0\n", namePrompt + cannotWrite, ""},  // told before the start point, as always
  };
  for (const Case& c : cases) {
    std::string arguments;
    for (const std::string& a : c.arguments) arguments += a + " ";
    int status = runAs(dir, c.arguments, c.answers, out, err, asRoot ? 65534 : -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << arguments << status;
    EXPECT_EQ(readFileBytes(out), c.standardOutput) << arguments;
    EXPECT_EQ(readFileBytes(err), c.standardError) << arguments;
    EXPECT_EQ(readFileBytes(dir / "P_t.dat"), earlierCl) << arguments;
    EXPECT_EQ(readFileBytes(dir / "P_t.svg"), earlierPicture) << arguments;
    EXPECT_EQ(readFileBytes(dir / "P_t.html"), earlierPage) << arguments;
    EXPECT_FALSE(fs::exists(dir / "NEW_t.dat"));
    fs::remove(out);
    fs::remove(err);
  }
  chmod(dir.c_str(), 0755);
  fs::remove_all(dir);
}

TEST(OutputFiles, TheDialogueReadsANameNoLongerThanAPathCanBe) {
  fs::path dir = scratchFolder("files-long-name");
  const std::string notFound = namePrompt + " Входной файл не найден!\n";
  // One byte beyond the longest path: no file's name, even when a file's
  // name begins so.
  ProgramResult tooLong = runIn(dir, {}, std::string(PATH_MAX, 'A') + "\n0 0 0\n");
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_EQ(tooLong.standardOutput, notFound);

  // An answer without end: read no further than that, in little memory.
  struct rusage own {};
  getrusage(RUSAGE_SELF, &own);
  const long ownPeakKiB = own.ru_maxrss;
  fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
  pid_t child = fork();
  if (child == 0) {
    int zero = open("/dev/zero", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(zero, 0);
    dup2(o, 1);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(UP2CL_PROGRAM, UP2CL_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  constexpr long limitKiB = 64 * 1024;
  // Until its exec the child is a copy of this process, whose memory (all tests
  // run in one process) may already be above the limit: watch the program only.
  const fs::path program = fs::canonical(UP2CL_PROGRAM);
  const std::string proc = "/proc/" + std::to_string(child);
  bool grew = false;  // watched as it runs: a reader without bound would take all memory in seconds
  bool ended = waitFor([&] {
    std::error_code error;
    if (fs::read_symlink(proc + "/exe", error) == program) {
      std::ifstream statm(proc + "/statm");
      long size = 0, resident = 0;
      grew = grew || (statm >> size >> resident && resident * (sysconf(_SC_PAGESIZE) / 1024) > limitKiB);
    }
    return grew || wait4(child, &status, WNOHANG, &usage) == child;
  });
  if (!ended || grew) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  EXPECT_FALSE(grew) << "the dialogue's memory grew with its answer";
  EXPECT_TRUE(ended) << "the dialogue kept reading its name";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(readFileBytes(out), notFound);
  // The child's peak counts from its fork, so it says something only when this process was small.
  if (ownPeakKiB < limitKiB) {
    EXPECT_LT(usage.ru_maxrss, limitKiB) << "KiB resident";
  }
  fs::remove(out);
  fs::remove_all(dir);
}

TEST(OutputFiles, MessagesOfParallelRunsNeverTearALine) {
  fs::path dir = scratchFolder("files-parallel");
  constexpr int runs = 16;
  constexpr int messages = 2000;
  std::string program;
  for (int i = 0; i < messages; ++i) program += "N" + std::to_string(i) + fullCircle;
  for (int k = 0; k < runs; ++k) writeFileBytes(dir / ("P" + std::to_string(k) + ".UP"), program);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  std::vector<pid_t> children;
  for (int k = 0; k < runs; ++k) {
    pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      dup2(pipeEnds[1], 2);
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("LC_ALL", "C.UTF-8", 1);
      std::string name = "P" + std::to_string(k) + ".UP";
      execl(UP2CL_PROGRAM, UP2CL_PROGRAM, "-q", name.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    children.push_back(child);
  }
  close(pipeEnds[1]);
  std::string all;
  char buffer[1 << 16];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    all.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  for (pid_t child : children) waitpid(child, nullptr, 0);

  const std::regex message(
      "P([0-9]+)\\.UP:([0-9]+): ошибка: полная окружность: N[0-9]+G2X0Y0 - удалите кадр из УП");
  std::map<std::string, int> headers;
  std::size_t start = 0;
  int torn = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    std::string line = all.substr(start, end - start);
    start = end == std::string::npos ? all.size() : end + 1;
    std::smatch m;
    if (std::regex_match(line, m, message)) {
      ++headers[m[1]];
    } else {
      ++torn;
    }
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(headers.size(), static_cast<std::size_t>(runs));
  for (const auto& [run, count] : headers) EXPECT_EQ(count, messages) << "P" << run;
  fs::remove_all(dir);
}

#endif

}  // namespace
