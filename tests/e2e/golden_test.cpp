// Golden cases: each folder of tests/golden is one run of the program.
//   input/     files laid into an empty working folder before the run
//   stdin      the answers typed (optional)
//   args       command-line arguments, one a line (optional)
//   locale     LC_ALL of the run (optional, C.UTF-8 by default)
//   fsize      a file-size limit in bytes (optional)
//   stdout, stderr, status   what the run must print and return (absent: empty, 0)
//   expected/  files the working folder must hold afterwards, byte for byte;
//              no file other than these and the input may be there, and
//              every other input file must be unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <set>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(UP2CL_GOLDEN_DIR)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

std::set<std::string> filesBelow(const fs::path& dir) {
  std::set<std::string> files;
  if (!fs::exists(dir)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), dir).string());
  }
  return files;
}

bool localeAvailable(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return false;  // the console's encoding comes from the code pages there
#else
  locale_t probe = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  if (probe == static_cast<locale_t>(nullptr)) return false;
  freelocale(probe);
  return true;
#endif
}

#ifdef _WIN32
bool validUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += length;
  }
  return true;
}
#endif

/// Why a case cannot run on this platform, or an empty text.
std::string unsupportedHere(const fs::path& caseDir) {
#ifdef _WIN32
  if (fs::exists(caseDir / "fsize")) return "no file-size limits on Windows";
  std::string console = readFileBytes(caseDir / "stdout") + readFileBytes(caseDir / "stderr");
  if (!validUtf8(console)) return "the console text holds raw bytes of the part program";
#else
  (void)caseDir;
#endif
  return "";
}

class GoldenCase : public testing::TestWithParam<std::string> {};

TEST_P(GoldenCase, RunsAsRecorded) {
  const fs::path caseDir = fs::path(UP2CL_GOLDEN_DIR) / GetParam();
  if (std::string reason = unsupportedHere(caseDir); !reason.empty()) GTEST_SKIP() << reason;
  ProgramRun run;
  run.workDir = scratchFolder("golden-" + GetParam());
  if (fs::exists(caseDir / "input")) {
    fs::copy(caseDir / "input", run.workDir, fs::copy_options::recursive);
  }
  run.standardInput = readFileBytes(caseDir / "stdin");
  run.arguments = lines(readFileBytes(caseDir / "args"));
  if (fs::exists(caseDir / "locale")) {
    run.locale = lines(readFileBytes(caseDir / "locale")).at(0);
    if (!localeAvailable(run.locale)) GTEST_SKIP() << run.locale << " is not installed";
  }
  if (fs::exists(caseDir / "fsize")) run.fileSizeLimit = std::stol(readFileBytes(caseDir / "fsize"));
  std::string statusText = readFileBytes(caseDir / "status");
  int expectedStatus = statusText.empty() ? 0 : std::stoi(statusText);

  ProgramResult result = runProgram(UP2CL_PROGRAM, run);

  EXPECT_EQ(result.status, expectedStatus);
  EXPECT_EQ(result.standardOutput, consoleText(readFileBytes(caseDir / "stdout")));
  EXPECT_EQ(result.standardError, consoleText(readFileBytes(caseDir / "stderr")));
  std::set<std::string> expectedFiles = filesBelow(caseDir / "input");
  for (const std::string& name : filesBelow(caseDir / "expected")) {
    expectedFiles.insert(name);
    EXPECT_EQ(readFileBytes(run.workDir / name), readFileBytes(caseDir / "expected" / name)) << name;
  }
  for (const std::string& name : filesBelow(caseDir / "input")) {
    if (!fs::exists(caseDir / "expected" / name)) {
      EXPECT_EQ(readFileBytes(run.workDir / name), readFileBytes(caseDir / "input" / name))
          << name << " changed";
    }
  }
  EXPECT_EQ(filesBelow(run.workDir), expectedFiles);
  fs::remove_all(run.workDir);
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenCase, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
