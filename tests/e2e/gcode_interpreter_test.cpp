// The G-code form checked by a real interpreter: LinuxCNC's stand-alone
// rs274 must accept every G-code file written, and the moves it makes of it
// must be the moves of the CL file of the same part program (the apt form,
// whose circles carry their centres): the same end points, the same centres
// and senses, the same feeds, move for move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

#include "gcode_check.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace gcodeCheck;

namespace {

std::string interpreterPath() {
  return onPath("rs274");
}

/// The moves rs274 made, its first traverse (to the start point) included.
std::vector<Move> interpreterMoves(const std::string& canon) {
  static const std::regex call(
      R"(N\.\.\.\.\. (STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED|SET_FEED_RATE)\(([^)]*)\))");
  std::vector<Move> moves;
  double feed = 0;
  for (std::sregex_iterator it(canon.begin(), canon.end(), call), end; it != end; ++it) {
    std::string name = (*it)[1];
    std::vector<double> v = numbersIn((*it)[2]);
    if (name == "SET_FEED_RATE") {
      feed = v.at(0);
      continue;
    }
    Move move;
    move.feed = feed;
    if (name == "ARC_FEED") {
      move.kind = MoveKind::arc;
      move.x = v.at(0), move.y = v.at(1), move.cx = v.at(2), move.cy = v.at(3);
      move.sense = v.at(4) > 0 ? 1 : -1;
      move.z = v.at(5);
    } else {
      move.kind = name == "STRAIGHT_FEED" ? MoveKind::line : MoveKind::rapid;
      move.x = v.at(0), move.y = v.at(1), move.z = v.at(2);
    }
    moves.push_back(move);
  }
  return moves;
}

/// Converts every program in `dir` to the apt CL form and to G-code, runs rs274 on each G-code file and
/// compares. Each failure names the program.
void checkPrograms(const fs::path& dir, const std::vector<Checked>& programs) {
  const std::string rs274 = interpreterPath();
  // rs274 keeps its tool table in $HOME/.tool.mmap, truncated by every run:
  // each test has a home of its own, and a tool table of its own (the one it
  // reads by default is an example file of the package's documentation).
  writeFileBytes(dir / "tool.tbl", "T1 P1 D6.000000 Z+0.000000 ;6 mm end mill\n");
  for (const Checked& program : programs) {
    Converted converted = convertProgram(dir, program);
    if (converted.ngc.empty()) continue;
    ProgramRun interpret;
    interpret.workDir = dir;
    interpret.environment = {{"HOME", dir.string()}};
    interpret.arguments = {"-t", "tool.tbl", "-g", converted.ngc.filename().string(), "canon.txt"};
    ProgramResult result = runProgram(rs274, interpret);
    std::string canon = readFileBytes(dir / "canon.txt");
    EXPECT_EQ(result.status, 0) << program.name << ": rs274 refused its G-code:\n"
                                << result.standardOutput << result.standardError;
    std::string difference =
        compareMoves(converted.expected, interpreterMoves(canon), program.x, program.y, "rs274");
    EXPECT_EQ(difference, "") << program.name << "\n" << readFileBytes(converted.ngc);
  }
}

class Rs274Check : public testing::Test {
 protected:
  void SetUp() override {
    if (interpreterPath().empty()) {
      GTEST_SKIP() << "rs274 (LinuxCNC's stand-alone interpreter, Debian package linuxcnc-uspace) is not "
                      "installed: the G-code is not checked";
    }
    dir =
        scratchFolder("rs274-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(Rs274Check, AcceptsTheGoldenProgramsWithTheClFilesMoves) {
  std::vector<Checked> programs = goldenPrograms(dir);
  ASSERT_GT(programs.size(), 20u);
  checkPrograms(dir, programs);
}

/// The first fault of a G-code file's comments: each must begin "(up2cl: " or
/// "(line N: ", hold only printable ASCII and close on its line, with no
/// parenthesis inside.
std::string commentProblem(const std::string& ngc, std::vector<std::string>& comments) {
  static const std::regex start(R"(^(up2cl: |line [0-9]+: ))");
  std::istringstream lines(ngc);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (std::size_t open = line.find('('); open != std::string::npos; open = line.find('(', open + 1)) {
      std::size_t close = line.find(')', open);
      if (close == std::string::npos) return "a comment left open: " + line;
      std::string inside = line.substr(open + 1, close - open - 1);
      if (inside.find('(') != std::string::npos) return "a parenthesis inside a comment: " + line;
      if (!std::regex_search(inside, start)) return "a comment without our first word: " + line;
      for (char c : inside) {
        if (c < 0x20 || c > 0x7e) return "a byte outside printable ASCII: " + line;
      }
      comments.push_back(inside);
      open = close;
    }
  }
  return "";
}

std::set<std::string> fileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// LinuxCNC runs comments that begin with a word of its own: (MSG, shows a
// message, (DEBUG, evaluates parameters, (PRINT, writes to the console,
// (LOGOPEN, opens a file, (ABORT, stops the program, (PROBEOPEN opens a file of
// probe results. Part programs named so, with blocks that hold those words in
// every comment that quotes a block: rs274 must accept each G-code file and
// take every comment as a plain comment, running none and opening nothing.
TEST_F(Rs274Check, RunsNoCommentAsACommand) {
  const std::string words[] = {"LOGOPEN,victim", "ABORT,victim",     "MSG,victim",       "DEBUG,#5220victim",
                               "PRINT,victim",   "PROBEOPEN victim", "MSG,Деталь victim"};
  const std::string rs274 = interpreterPath();
  writeFileBytes(dir / "tool.tbl", "T1 P1 D6.000000 Z+0.000000 ;6 mm end mill\n");
  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    std::string name = word + ".UP";
    std::string program;
    for (const char* block : {"N1G01X100(%)\r\n",            // a comment of the part program
                              "N2G02X0Y0I500(%)\r\n",        // a full circle, left out
                              "N3G18G02X100Z100(%)G17\r\n",  // outside the XY plane, left out
                              "N4F0(%)\r\n",                 // rapid from here
                              "N5G01X100\r\n",               // no feed in force
                              "N6F-550(%)\r\n",              // a negative feed, left out
                              "N7F550G04X-5(%)\r\n",         // a negative dwell, left out
                              "N8G03X-300Y-300(%)\r\n",      // an arc off its circle
                              "N9X1000000000000000000000000000000000000000(%)\r\n"}) {  // out of range
      std::string text = block;
      if (std::size_t mark = text.find('%'); mark != std::string::npos) text.replace(mark, 1, word);
      program += text;
    }
    program += word + "\r\n";  // the words alone, as a block
    fs::path folder = dir / ("w" + std::to_string(&word - words));
    fs::create_directory(folder);
    writeFileBytes(folder / name, program);
    fs::copy_file(dir / "tool.tbl", folder / "tool.tbl");

    ProgramRun convert;
    convert.workDir = folder;
    convert.arguments = {"-q", "-w", "--to", "gcode", name};
    ProgramResult converted = runProgram(UP2CL_PROGRAM, convert);
    ASSERT_EQ(converted.status, 0) << converted.standardError;
    std::string ngc = readFileBytes(folder / (word + "_t.ngc"));
    std::vector<std::string> comments;
    EXPECT_EQ(commentProblem(ngc, comments), "") << ngc;
    EXPECT_GE(comments.size(), 10u) << ngc;  // header, start point and every block above

    ProgramRun interpret;
    interpret.workDir = folder;
    interpret.environment = {{"HOME", folder.string()}};
    interpret.arguments = {"-t", "tool.tbl", "-g", word + "_t.ngc", "canon.txt"};
    std::set<std::string> before = fileNames(folder);
    ProgramResult result = runProgram(rs274, interpret);
    EXPECT_EQ(result.status, 0) << "rs274 refused the G-code:\n"
                                << result.standardOutput << result.standardError << ngc;
    EXPECT_EQ(result.standardOutput.find("victim"), std::string::npos) << result.standardOutput;
    EXPECT_EQ(result.standardError.find("victim"), std::string::npos) << result.standardError;
    std::string canon = readFileBytes(folder / "canon.txt");
    for (const char* call : {"MESSAGE(", "LOGOPEN(", "LOGAPPEND(", "LOGCLOSE(", "LOG("}) {
      EXPECT_EQ(canon.find(std::string("N..... ") + call), std::string::npos) << call << " in\n" << canon;
    }
    for (const std::string& comment : comments) {
      EXPECT_NE(canon.find("COMMENT(\"" + comment + "\")"), std::string::npos)
          << "not a plain comment: (" << comment << ")";
    }
    std::set<std::string> after = fileNames(folder);
    after.erase("canon.txt");   // asked for
    after.erase(".tool.mmap");  // its tool table, in HOME
    before.erase(".tool.mmap");
    EXPECT_EQ(after, before) << "rs274 made a file";
  }
}

class Rs274Generated : public Rs274Check, public testing::WithParamInterface<unsigned> {};

TEST_P(Rs274Generated, AcceptsGeneratedProgramsWithTheClFilesMoves) {
  checkPrograms(dir, generatedPrograms(dir, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Shards, Rs274Generated, testing::Range(1u, generatedShards + 1));

}  // namespace

namespace {

/// The sweep (degrees) of an arc of rs274's moves from (fromX, fromY).
double sweepOf(const Move& arc, double fromX, double fromY) {
  double start = std::atan2(fromY - arc.cy, fromX - arc.cx), end = std::atan2(arc.y - arc.cy, arc.x - arc.cx);
  double sweep = (arc.sense > 0 ? end - start : start - end) * 180 / 3.14159265358979323846;
  return sweep <= 0 ? sweep + 360 : sweep;
}

TEST_F(Rs274Check, ArcsOfMoreThanAHalfTurnAreTwoHalvesOfTheSameArc) {
  // Three quarters of a turn (the centre that reaches the end point), and
  // a half turn, which stays one arc.
  writeFileBytes(dir / "LONG.UP", "G1X500Y500F550\r\nG02X500Y500J500\r\nG03X-1000I-500\r\n");
  checkPrograms(dir, {{"LONG.UP", 0, 0, 0}});
  ProgramRun interpret;
  interpret.workDir = dir;
  interpret.environment = {{"HOME", dir.string()}};
  interpret.arguments = {"-t", "tool.tbl", "-g", "LONG_t.ngc", "canon.txt"};
  ASSERT_EQ(runProgram(interpreterPath(), interpret).status, 0);
  std::vector<Move> moves = interpreterMoves(readFileBytes(dir / "canon.txt"));
  ASSERT_FALSE(moves.empty());
  moves.erase(moves.begin());   // to the start point
  ASSERT_EQ(moves.size(), 4u);  // the line, two halves, the half turn
  const Move &first = moves[1], &second = moves[2];
  ASSERT_EQ(first.kind, MoveKind::arc);
  ASSERT_EQ(second.kind, MoveKind::arc);
  EXPECT_NEAR(first.cx, second.cx, 1e-4);
  EXPECT_NEAR(first.cy, second.cy, 1e-4);
  EXPECT_EQ(first.sense, -1);
  EXPECT_EQ(second.sense, -1);
  EXPECT_NEAR(sweepOf(first, 5, 5), 135, 0.01);
  EXPECT_NEAR(sweepOf(second, first.x, first.y), 135, 0.01);
  EXPECT_NEAR(second.x, 10, 1e-4);
  EXPECT_NEAR(second.y, 10, 1e-4);
  EXPECT_EQ(moves[3].kind, MoveKind::arc);
  EXPECT_NEAR(sweepOf(moves[3], 10, 10), 180, 0.01);
}

}  // namespace
