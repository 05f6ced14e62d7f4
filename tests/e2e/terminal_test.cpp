// The program in a pseudo-terminal, as a user at a terminal meets it: the
// key wait takes a whole key and always gives the terminal back as it was,
// and what a part program or a file name holds cannot drive the terminal.
// Also a start with standard descriptors closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string pressAnyKey = "Для продолжения нажмите любую клавишу!";

/// The program started with a pseudo-terminal as its controlling terminal
/// and its standard streams. The test keeps the terminal's slave side open
/// to read its settings back and what is left in its input.
class TerminalRun {
 public:
  TerminalRun(const std::vector<std::string>& arguments, const fs::path& workDir) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    tcgetattr(slave_, &initial_);
    std::vector<std::string> argv{UP2CL_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& word : argv) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(master_);
      close(slave_);
      struct rlimit noCore {};
      setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would dump one
      if (chdir(workDir.c_str()) != 0) _exit(126);
      setenv("LC_ALL", "C.UTF-8", 1);
      execv(pointers[0], pointers.data());
      _exit(127);
    }
  }
  ~TerminalRun() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
  }

  /// Reads the program's output until it holds `text` or 10 s have passed.
  bool readUntil(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      readSome(100);
    }
    return true;
  }

  /// Waits until the key wait has switched the terminal to single keys.
  bool waitForSingleKeys() {
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < deadline;) {
      struct termios now {};
      tcgetattr(slave_, &now);
      if ((now.c_lflag & ICANON) == 0) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  /// The wait status once the program has ended, reading its output meanwhile.
  int waitForEnd() {
    int status = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < deadline;) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        while (readSome(0)) {
        }
        return status;
      }
      readSome(10);
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  /// The terminal's local flags that the key wait changes.
  tcflag_t localFlags() {
    struct termios now {};
    tcgetattr(slave_, &now);
    return now.c_lflag & (ICANON | ECHO | ISIG);
  }
  tcflag_t initialLocalFlags() const { return initial_.c_lflag & (ICANON | ECHO | ISIG); }

  /// The bytes left in the terminal's input for whatever reads it next (the shell).
  std::string leftInput() {
    struct termios raw = initial_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &raw);
    std::this_thread::sleep_for(200ms);  // bytes typed last still on their way
    std::string left;
    char buffer[256];
    for (ssize_t got; (got = read(slave_, buffer, sizeof buffer)) > 0;) left.append(buffer, std::size_t(got));
    return left;
  }

  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  bool readSome(int timeoutMs) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) != 1) return false;
    char buffer[4096];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, std::size_t(got));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  struct termios initial_ {};
  std::string output_;
};

class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    dir = scratchFolder("terminal");
    writeFileBytes(dir / "P.UP", "G1X100\r\n");
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Starts a dialogue run and answers it up to the key wait.
  void answerUpToTheKeyWait(TerminalRun& run) {
    ASSERT_TRUE(run.readUntil("ФАЙЛА:"));
    run.type("P.UP\n0 0 0\n");
    ASSERT_TRUE(run.readUntil(pressAnyKey)) << run.output();
    ASSERT_TRUE(run.waitForSingleKeys());
  }

  fs::path dir;
};

TEST_F(Terminal, KeyWaitTakesTheWholeKeyAndLeavesNothingForTheShell) {
  struct KeyCase {
    const char* what;
    std::vector<std::string> pieces;  // typed with a pause between them
  };
  const KeyCase keys[] = {
      {"arrow up", {"\x1b[A"}},
      {"F5", {"\x1b[15~"}},
      {"F1 on the Linux console", {"\x1b[[A"}},
      {"F1 in application mode", {"\x1bOP"}},
      {"F5 split over a slow link", {"\x1b", "[1", "5~"}},
      {"a Cyrillic letter", {"Ж"}},
      {"Ctrl-C", {"\x03"}},
      {"Escape", {"\x1b"}},
      {"a letter", {"y"}},
  };
  for (const KeyCase& key : keys) {
    SCOPED_TRACE(key.what);
    TerminalRun run({}, dir);
    answerUpToTheKeyWait(run);
    for (const std::string& piece : key.pieces) {
      run.type(piece);
      std::this_thread::sleep_for(30ms);
    }
    int status = run.waitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(run.localFlags(), run.initialLocalFlags());
    EXPECT_EQ(run.leftInput(), "");
  }
}

TEST_F(Terminal, EverySignalThatEndsTheKeyWaitRestoresTheTerminalFirst) {
  for (int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGABRT}) {
    SCOPED_TRACE(strsignal(signalNumber));
    TerminalRun run({}, dir);
    answerUpToTheKeyWait(run);
    ASSERT_NE(run.localFlags(), run.initialLocalFlags());
    kill(run.pid(), signalNumber);
    int status = run.waitForEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "wait status " << status;
    EXPECT_EQ(run.localFlags(), run.initialLocalFlags());
  }
}

TEST_F(Terminal, ControlCharactersAreShownVisiblyOnATerminalAndPassUnchangedToAPipe) {
  // A title-setting sequence with a bell, a TAB, a C1 CSI (U+009B) and a
  // lone CR in a block that is echoed as a full circle, and an escape
  // sequence in the file name that prefixes every batch message.
  const std::string block =
      "\x1b]0;pwned\x07\t\xc2\x9b"
      "2J\rN3G02X0Y0J100";
  const std::string name = "E\x1b[31m.UP";
  writeFileBytes(dir / name, block + "\r\n");

  TerminalRun run({name}, dir);
  int status = run.waitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(run.output().find('\x1b'), std::string::npos) << run.output();
  EXPECT_EQ(run.output().find('\x07'), std::string::npos);
  EXPECT_EQ(run.output().find("\xc2\x9b"), std::string::npos);
  EXPECT_NE(run.output().find("E^[[31m.UP:1:"), std::string::npos) << run.output();
  EXPECT_NE(run.output().find("^[]0;pwned^G\tM-^[2J^MN3G02X0Y0J100 - "), std::string::npos) << run.output();

  ProgramRun piped;
  piped.arguments = {name};
  piped.workDir = dir;
  ProgramResult result = runProgram(UP2CL_PROGRAM, piped);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.standardError.find(name + ":1:"), std::string::npos) << result.standardError;
  EXPECT_NE(result.standardError.find(block + " - "), std::string::npos) << result.standardError;
}

/// Runs the program in `dir` with the given standard descriptors closed;
/// the others are the null device, but standard error is captured.
ProgramResult runWithClosedDescriptors(const fs::path& dir, const std::vector<int>& closed,
                                       const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{UP2CL_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& word : argv) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  int errors[2];
  if (pipe(errors) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int quiet = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 1; ++fd) dup2(quiet, fd);
    dup2(errors[1], 2);
    close(quiet);
    close(errors[0]);
    close(errors[1]);
    for (int fd : closed) close(fd);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  close(errors[1]);
  ProgramResult result;
  char buffer[4096];
  for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;) {
    result.standardError.append(buffer, static_cast<std::size_t>(got));
  }
  close(errors[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST_F(Terminal, ClosedStandardDescriptorsNeverReceiveTheClFile) {
  // Each line gives a block message, more than the console holds back; with
  // descriptors 1 and 2 closed the part program and the CL file would take
  // their places, and the messages would land in the CL file.
  std::string program;
  for (int i = 0; i < 2000; ++i) program += "N" + std::to_string(i) + "G02X0Y0J100\r\nG1X100F250\r\n";
  writeFileBytes(dir / "MANY.UP", program);
  ProgramRun open;
  open.arguments = {"MANY.UP"};
  open.workDir = dir;
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, open).status, 0);
  const std::string expected = readFileBytes(dir / "MANY_t.dat");
  ASSERT_EQ(expected.rfind("2 3 ##\r\n", 0), 0u);

  const std::vector<int> closedSets[] = {{1, 2}, {2}, {0, 1, 2}, {0}};
  for (const std::vector<int>& closed : closedSets) {
    SCOPED_TRACE("closed: " + testing::PrintToString(closed));
    fs::remove(dir / "MANY_t.dat");
    EXPECT_EQ(runWithClosedDescriptors(dir, closed, {"MANY.UP"}).status, 0);
    EXPECT_TRUE(readFileBytes(dir / "MANY_t.dat") == expected)
        << readFileBytes(dir / "MANY_t.dat").substr(0, 200);
  }
  // The dialogue with no input at all: no name typed, no CL file.
  fs::remove(dir / "MANY_t.dat");
  EXPECT_EQ(runWithClosedDescriptors(dir, {0, 1, 2}, {}).status, 1);
}

TEST_F(Terminal, AnOutputToAClosedStandardOutputFails) {
  // Standard output closed at the start is the null device by then: a file
  // asked for there would be lost while the run reported success.
  writeFileBytes(dir / "P.UP", "G1X1000F550\r\n");
  ProgramRun open;
  open.arguments = {"P.UP"};
  open.workDir = dir;
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, open).status, 0);
  const std::string failure = "-: Не может записать выходной файл: стандартный вывод закрыт\n";
  const std::vector<std::string> runs[] = {
      {"-o", "-", "P.UP"}, {"--to", "gcode", "-o", "-", "P.UP"}, {"--plot", "-o", "-", "P_t.dat"}, {"--help"},
      {"--version"},
  };
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    ProgramResult result = runWithClosedDescriptors(dir, {1}, arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.standardError, failure);
    EXPECT_EQ(runWithClosedDescriptors(dir, {1, 2}, arguments).status, 1);
    EXPECT_EQ(runWithClosedDescriptors(dir, {0}, arguments).status, 0);  // only standard output counts
  }
  EXPECT_FALSE(fs::exists(dir / "P_t.svg"));
}

TEST_F(Terminal, APartProgramFromAClosedStandardInputFails) {
  // Standard input closed at the start is the null device by then: it would
  // read as an empty part program, converted "successfully".
  const std::string failure = "-: Входной файл не открывается: стандартный ввод закрыт\n";
  const std::vector<std::string> runs[] = {{"-o", "Q.dat", "-"}, {"--to", "gcode", "-o", "-", "-"}};
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    ProgramResult result = runWithClosedDescriptors(dir, {0}, arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.standardError, failure);
    EXPECT_EQ(result.standardOutput, "");
  }
  EXPECT_FALSE(fs::exists(dir / "Q.dat"));
}

}  // namespace
