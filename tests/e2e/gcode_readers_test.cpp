// The G-code form as the readers users have take it: cncjs' gcode-toolpath
// (npm) and printrun's gcoder (Debian printcore), each fed every golden
// program and 300 generated ones, must make the moves of the CL file of the
// same part program move for move (end points within 0.005 mm, the same
// centres and senses, the same feeds), and every line must be one such
// readers take as written: no feed alone, comments on lines of their own,
// printable ASCII only. Each reader is skipped, with the reason, when it is
// not installed (.ci/run installs both).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "gcode_check.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace gcodeCheck;

namespace {

/// How a reader is run: `command` and then the G-code files; it writes the
/// moves of each as tests/readers/toolpath-moves.js describes.
struct Reader {
  std::string name;
  std::vector<std::string> command;
  std::string missing;  ///< why it cannot run here, or empty
};

Reader toolpathReader() {
  Reader reader{"gcode-toolpath", {}, ""};
  std::string node = onPath("node");
  fs::path script = fs::path(UP2CL_READERS_DIR) / "toolpath-moves.js";
  if (node.empty()) {
    reader.missing = "no node on PATH";
  } else if (!fs::exists(fs::path(UP2CL_READERS_DIR) / "node_modules" / "gcode-toolpath")) {
    reader.missing = "npm gcode-toolpath is not installed (npm ci --prefix tests/readers)";
  }
  reader.command = {node, script.string()};
  return reader;
}

Reader gcoderReader() {
  Reader reader{"printrun gcoder", {}, ""};
#ifdef _WIN32
  reader.missing = "Debian's printcore is not on Windows";
#else
  // Debian's own Python: the one whose dist-packages hold printrun.
  std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : onPath("python3");
  if (python.empty()) {
    reader.missing = "no python3";
  } else {
    ProgramRun probe;
    probe.workDir = fs::temp_directory_path();
    probe.arguments = {"-c", "import printrun.gcoder"};
    if (runProgram(python, probe).status != 0) {
      reader.missing = "printrun's gcoder is not installed (Debian: apt-get install printcore)";
    }
  }
  reader.command = {python, (fs::path(UP2CL_READERS_DIR) / "gcoder-moves.py").string()};
#endif
  return reader;
}

/// The moves of each file in a reader's output.
std::map<std::string, std::vector<Move>> readerMoves(const std::string& output) {
  std::map<std::string, std::vector<Move>> files;
  std::vector<Move>* moves = nullptr;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("== ")) {
      moves = &files[line.substr(3)];
      continue;
    }
    std::istringstream fields(line);
    std::string kind;
    Move move;
    fields >> kind >> move.x >> move.y >> move.z >> move.cx >> move.cy >> move.sense >> move.feed;
    if (moves == nullptr || fields.fail()) {
      ADD_FAILURE() << "a reader's line not understood: " << line;
      continue;
    }
    move.kind = kind == "arc" ? MoveKind::arc : kind == "rapid" ? MoveKind::rapid : MoveKind::line;
    moves->push_back(move);
  }
  return files;
}

/// Which programs: the golden ones (0) or a shard of the generated ones.
struct ReaderCase {
  int reader;  ///< 0 gcode-toolpath, 1 gcoder
  unsigned programs;
};

std::string caseName(const testing::TestParamInfo<ReaderCase>& info) {
  std::string reader = info.param.reader == 0 ? "Toolpath" : "Gcoder";
  return reader + (info.param.programs == 0 ? "Golden" : "Generated" + std::to_string(info.param.programs));
}

class GcodeReaders : public testing::TestWithParam<ReaderCase> {
 protected:
  void SetUp() override {
    reader = GetParam().reader == 0 ? toolpathReader() : gcoderReader();
    if (!reader.missing.empty()) {
      GTEST_SKIP() << reader.name << " is not checked: " << reader.missing;
    }
    dir = scratchFolder("readers-" + caseName({GetParam(), 0}));
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  Reader reader;
  fs::path dir;
};

TEST_P(GcodeReaders, MakeTheClFilesMovesOfEveryProgram) {
  std::vector<Checked> programs =
      GetParam().programs == 0 ? goldenPrograms(dir) : generatedPrograms(dir, GetParam().programs);
  ASSERT_GT(programs.size(), 20u);
  ProgramRun run;
  run.workDir = dir;
  run.arguments.assign(reader.command.begin() + 1, reader.command.end());
  std::vector<std::pair<const Checked*, Converted>> converted;
  for (const Checked& program : programs) {
    Converted c = convertProgram(dir, program);
    if (c.ngc.empty()) continue;
    EXPECT_EQ(readerLineProblem(readFileBytes(c.ngc)), "") << program.name;
    run.arguments.push_back(c.ngc.filename().string());
    converted.emplace_back(&program, std::move(c));
  }
  ASSERT_FALSE(converted.empty());
  ProgramResult result = runProgram(reader.command.front(), run);
  ASSERT_EQ(result.status, 0) << reader.name << " failed:\n" << result.standardError;
  std::map<std::string, std::vector<Move>> moves = readerMoves(result.standardOutput);
  for (const auto& [program, c] : converted) {
    std::string difference =
        compareMoves(c.expected, moves[c.ngc.filename().string()], program->x, program->y, reader.name);
    EXPECT_EQ(difference, "") << program->name << "\n" << readFileBytes(c.ngc);
  }
}

std::vector<ReaderCase> readerCases() {
  std::vector<ReaderCase> cases;
  for (int reader : {0, 1}) {
    for (unsigned programs = 0; programs <= generatedShards; ++programs) cases.push_back({reader, programs});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Readers, GcodeReaders, testing::ValuesIn(readerCases()), caseName);

}  // namespace
