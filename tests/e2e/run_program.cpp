/*
 * Forks the program with its standard streams on files in a scratch folder, waits for it to end,
 * then reads back what it wrote. Because files take the place of pipes, a large output cannot
 * block the child while the parent only waits.
 */
#include "run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace fs = std::filesystem;

ProgramResult runProgram(const std::string& program, const ProgramRun& run) {
  fs::path capture = scratchFolder("run");
  fs::path inPath = capture / "stdin";
  fs::path outPath = capture / "stdout";
  fs::path errPath = capture / "stderr";
  writeFileBytes(inPath, run.standardInput);

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argPointers;
  // These pointers view the strings in argv, so argv must not change from here until execv.
  for (std::string& arg : argv) argPointers.push_back(arg.data());
  argPointers.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    int in = open(inPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // _exit skips the exit handlers and stdio buffers copied from the parent by fork; 126 then
    // comes back as the run's status, as 127 does when execv fails.
    if (chdir(run.workDir.c_str()) != 0) _exit(126);
    setenv("LC_ALL", run.locale.c_str(), 1);
    for (const auto& [name, value] : run.environment) setenv(name.c_str(), value.c_str(), 1);
    // 0 is a real limit, only negative values mean none; it also covers the captured stdout and
    // stderr files.
    if (run.fileSizeLimit >= 0) {
      struct rlimit limit {
        static_cast<rlim_t>(run.fileSizeLimit), static_cast<rlim_t>(run.fileSizeLimit)
      };
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // A relative program path is resolved from workDir, since chdir came first.
    execv(program.c_str(), argPointers.data());
    _exit(127);
  }
  int waitStatus = 0;
  waitpid(child, &waitStatus, 0);
  ProgramResult result;
  // Exit code 1 gives 1; an end by a signal gives -1.
  result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  result.standardOutput = readFileBytes(outPath);
  result.standardError = readFileBytes(errPath);
  fs::remove_all(capture);
  return result;
}
