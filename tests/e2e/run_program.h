// Running the built program as a user would: in a folder, with answers on
// standard input, and its console output captured.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console_text.h"
#include "test_files.h"

struct ProgramRun {
  std::vector<std::string> arguments;  ///< after the program name
  std::filesystem::path workDir;
  std::string standardInput;
  std::string locale = "C.UTF-8";                                ///< LC_ALL of the run
  long fileSizeLimit = -1;                                       ///< RLIMIT_FSIZE in bytes, or -1 for none
  std::vector<std::pair<std::string, std::string>> environment;  ///< further variables of the run (POSIX)
};

struct ProgramResult {
  int status = -1;  ///< exit status, or -1 when the program did not exit normally
  std::string standardOutput;
  std::string standardError;
};

/// Runs `program` and waits for it. On Windows the answers are typed in the
/// OEM code page, as a user of a DOS-style tool types them.
ProgramResult runProgram(const std::string& program, const ProgramRun& run);
