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

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

/// How far a point may lie from where the CL file puts it (mm).
constexpr double agreement = 0.005;

std::string interpreterPath() {
#ifdef _WIN32
  return "";
#else
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    fs::path candidate = fs::path(folder) / "rs274";
    if (!folder.empty() && fs::is_regular_file(candidate)) return candidate.string();
  }
  return "";
#endif
}

enum class MoveKind { rapid, line, arc };

struct Move {
  MoveKind kind = MoveKind::line;
  double x = 0, y = 0, z = 0;
  double cx = 0, cy = 0, radius = 0;  // arcs
  int sense = 0;                      // arcs: 1 counter-clockwise, -1 clockwise
  double feed = 0;                    // the feed in force; 0 for none
};

std::vector<double> numbersIn(const std::string& text) {
  std::vector<double> numbers;
  std::istringstream fields(text);
  for (std::string field; std::getline(fields, field, ',');) numbers.push_back(std::stod(field));
  return numbers;
}

/// The moves of an apt CL file; a CIRCLE/ and its GOTO/ are one arc, and the
/// rapid move to the FROM/ point is the start, no move. A move while no feed
/// is in force (before the first FEDRAT/, or after a zero feed, which the apt
/// form leaves out with a note while the G-code makes its moves rapid) is one
/// the G-code makes at the feed of --feed (`feedOption`) or, without it, rapid.
std::vector<Move> clMoves(const std::string& cl, double feedOption) {
  std::vector<Move> moves;
  std::istringstream lines(cl);
  double feed = 0;
  Move pending;
  bool circle = false, rapid = false;
  std::vector<double> from;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t slash = line.find('/');
    std::string word = line.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : line.substr(slash + 1);
    if (word == "FEDRAT") {
      feed = numbersIn(rest.substr(0, rest.find(",MMPM"))).at(0);
      EXPECT_GT(feed, 0) << line;
    } else if (word == "PPRINT" && rest.find(": FEED 0 LEFT OUT") != std::string::npos) {
      feed = 0;
    } else if (word == "FROM") {
      from = numbersIn(rest);
    } else if (word == "RAPID") {
      rapid = true;
    } else if (word == "CIRCLE") {
      std::vector<double> v = numbersIn(rest);
      pending = Move{};
      pending.kind = MoveKind::arc;
      pending.cx = v.at(0);
      pending.cy = v.at(1);
      pending.sense = v.at(5) > 0 ? 1 : -1;
      pending.radius = v.at(6);
      circle = true;
    } else if (word == "GOTO") {
      std::vector<double> v = numbersIn(rest);
      if (std::exchange(rapid, false) && v == from) continue;  // the start, as FROM/ gives it
      Move move = circle ? pending : Move{};
      move.x = v.at(0), move.y = v.at(1), move.z = v.at(2);
      move.feed = feed > 0 ? feed : feedOption;
      if (move.feed <= 0 && move.kind != MoveKind::arc) move.kind = MoveKind::rapid;
      moves.push_back(move);
      circle = false;
    }
  }
  return moves;
}

/// The moves rs274 made, after its first traverse (the start point).
std::vector<Move> interpreterMoves(const std::string& canon) {
  static const std::regex call(
      R"(N\.\.\.\.\. (STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED|SET_FEED_RATE)\(([^)]*)\))");
  std::vector<Move> moves;
  double feed = 0;
  bool start = true;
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
    if (start) {
      start = false;  // the G0 to the start point, the CL file's FROM/
    } else {
      moves.push_back(move);
    }
  }
  return moves;
}

double distance(double x, double y) {
  return std::hypot(x, y);
}

/// How far the start or the end of an arc lies from its circle (mm).
double arcMisfit(const Move& arc, double fromX, double fromY) {
  return std::max(std::fabs(distance(fromX - arc.cx, fromY - arc.cy) - arc.radius),
                  std::fabs(distance(arc.x - arc.cx, arc.y - arc.cy) - arc.radius));
}

/// Compares the moves; returns the first difference, or an empty text.
std::string compareMoves(const std::vector<Move>& cl, const std::vector<Move>& ngc, double startX,
                         double startY) {
  if (cl.size() != ngc.size()) {
    return "CL file has " + std::to_string(cl.size()) + " moves, rs274 made " + std::to_string(ngc.size());
  }
  double fromX = startX, fromY = startY;
  for (std::size_t i = 0; i < cl.size(); ++i) {
    const Move& want = cl[i];
    const Move& got = ngc[i];
    std::string where = "move " + std::to_string(i + 1) + ": ";
    if (distance(want.x - got.x, want.y - got.y) > agreement || std::fabs(want.z - got.z) > agreement) {
      return where + "end point differs";
    }
    if ((want.kind == MoveKind::rapid) != (got.kind == MoveKind::rapid)) {
      return where + "rapid in one and not in the other";
    }
    if (got.kind != MoveKind::rapid && std::fabs(want.feed - got.feed) > 1e-4 * std::max(1.0, want.feed)) {
      return where + "feed " + std::to_string(got.feed) + " in place of " + std::to_string(want.feed);
    }
    if (got.kind == MoveKind::arc) {
      if (want.kind != MoveKind::arc) return where + "an arc in place of a line";
      if (distance(want.cx - got.cx, want.cy - got.cy) > agreement) return where + "centre differs";
      if (want.sense != got.sense) return where + "sense differs";
    } else if (want.kind == MoveKind::arc && arcMisfit(want, fromX, fromY) < 0.015 && want.radius > 0.025) {
      return where + "an arc on its circle written straight";
    }
    fromX = want.x, fromY = want.y;
  }
  return "";
}

struct Checked {
  std::string name;    ///< the part program
  float x, y, z;       ///< start point
  bool lf = false;     ///< --eol lf
  bool lines = false;  ///< --arcs lines: arcs as points in both files
  double feed = 0;     ///< --feed for the G-code, 0 for none
};

/// Whether some arc of the CL file's moves has no feed in force: the G-code of
/// it is refused, since an arc at rapid would be a chord.
bool arcWithoutFeed(const std::vector<Move>& moves) {
  return std::any_of(moves.begin(), moves.end(),
                     [](const Move& m) { return m.kind == MoveKind::arc && m.feed <= 0; });
}

/// Converts every program in `dir` to the apt CL form and to G-code, runs rs274 on each G-code file and
/// compares. Each failure names the program.
void checkPrograms(const fs::path& dir, const std::vector<Checked>& programs) {
  const std::string rs274 = interpreterPath();
  for (const Checked& program : programs) {
    std::ostringstream start;
    start << program.x << "," << program.y << "," << program.z;
    std::string gcodeErrors;
    for (bool gcode : {false, true}) {
      ProgramRun run;
      run.workDir = dir;
      run.arguments = {"-q", "-s", start.str()};
      if (gcode) {
        run.arguments.insert(run.arguments.end(), {"--to", "gcode"});
        if (program.feed > 0)
          run.arguments.insert(run.arguments.end(), {"--feed", std::to_string(program.feed)});
      } else {
        run.arguments.insert(run.arguments.end(), {"--cl", "apt"});
      }
      if (program.lf) run.arguments.insert(run.arguments.end(), {"--eol", "lf"});
      if (program.lines) run.arguments.insert(run.arguments.end(), {"--arcs", "lines"});
      run.arguments.push_back(program.name);
      ProgramResult result = runProgram(UP2CL_PROGRAM, run);
      ASSERT_TRUE(result.status == 0 || result.status == 1) << program.name << ": " << result.standardError;
      if (gcode) gcodeErrors = result.standardError;
    }
    std::string stem = program.name.substr(0, program.name.find('.', 1));
    fs::path cl = dir / (stem + "_t.dat");
    fs::path ngc = dir / (stem + "_t.ngc");
    if (!fs::exists(cl)) {
      EXPECT_FALSE(fs::exists(ngc)) << program.name << ": G-code but no CL file";
      continue;
    }
    std::vector<Move> expected = clMoves(readFileBytes(cl), program.feed);
    if (arcWithoutFeed(expected)) {
      EXPECT_FALSE(fs::exists(ngc)) << program.name << ": G-code of an arc without a feed";
      EXPECT_NE(gcodeErrors.find(": ошибка: дуга без подачи: "), std::string::npos) << program.name;
      continue;
    }
    EXPECT_TRUE(fs::exists(ngc)) << program.name << ": no G-code\n" << gcodeErrors;
    if (!fs::exists(ngc)) continue;
    // rs274 keeps its tool table in $HOME/.tool.mmap, truncated by every run:
    // each test has a home of its own, and a tool table of its own (the one it
    // reads by default is an example file of the package's documentation).
    ProgramRun interpret;
    interpret.workDir = dir;
    interpret.environment = {{"HOME", dir.string()}};
    writeFileBytes(dir / "tool.tbl", "T1 P1 D6.000000 Z+0.000000 ;6 mm end mill\n");
    interpret.arguments = {"-t", "tool.tbl", "-g", ngc.filename().string(), "canon.txt"};
    ProgramResult result = runProgram(rs274, interpret);
    std::string canon = readFileBytes(dir / "canon.txt");
    EXPECT_EQ(result.status, 0) << program.name << ": rs274 refused its G-code:\n"
                                << result.standardOutput << result.standardError;
    std::string difference = compareMoves(expected, interpreterMoves(canon), program.x, program.y);
    EXPECT_EQ(difference, "") << program.name << "\n" << readFileBytes(ngc);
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
  std::vector<Checked> programs;
  std::size_t n = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(UP2CL_GOLDEN_DIR)) {
    if (!entry.is_regular_file() || entry.path().parent_path().filename() != "input") continue;
    std::string name = "g" + std::to_string(++n) + "_" + entry.path().filename().string();
    fs::copy_file(entry.path(), dir / name);
    programs.push_back({name, 1.5f, -2.0f, 5.0f, n % 2 == 0, false, n % 3 == 0 ? 250.0 : 0.0});
  }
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

/// Generated part programs: lines, one-quadrant arcs in every quadrant and
/// sense (helices among them), feed codes of every band (also invalid, zero
/// and negative ones), dwells, and blocks the converter refuses.
class GeneratedProgram {
 public:
  explicit GeneratedProgram(unsigned seed) : random(seed) {}

  std::string text() {
    std::ostringstream out;
    int blocks = pick(10, 40);
    out << "N1G17G01F" << feedCode() << "\r\n";
    for (int n = 2; n <= blocks; ++n) {
      out << "N" << n;
      switch (pick(0, 9)) {
        case 0: out << "F" << feedCode(); break;
        case 1: out << "G04X" << pick(0, 500); break;
        case 2: refused(out); break;
        case 3:
        case 4: out << "G01" << axisWords(); break;
        default: arc(out); break;
      }
      out << "\r\n";
    }
    return out.str();
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  std::string feedCode() {
    // One code from each band, and the codes the bands refuse or take as 0.
    static const int lows[] = {301, 401, 501, 601, 701, 4301, 4401, 4501, 4601, 4701};
    switch (pick(0, 12)) {
      case 0: return std::to_string(pick(1, 300));  // invalid: written as the code itself
      case 1: return "0";
      case 2: return "-" + std::to_string(pick(1, 900));
      default: {
        int low = lows[pick(0, 9)];
        return std::to_string(low + pick(0, 99));
      }
    }
  }

  std::string axisWords() {
    std::string words;
    if (pick(0, 3) != 0) words += "X" + std::to_string(pick(-3000, 3000));
    if (pick(0, 3) != 0) words += "Y" + std::to_string(pick(-3000, 3000));
    if (pick(0, 2) == 0 || words.empty()) words += "Z" + std::to_string(pick(-500, 500));
    return words;
  }

  void refused(std::ostringstream& out) {
    switch (pick(0, 2)) {
      case 0: out << "G02X0Y0I" << pick(100, 900); break;     // a full circle
      case 1: out << "G18G02X100Z100I100G17"; break;          // outside the XY plane
      default: out << "G01X" << std::string(45, '9'); break;  // out of range
    }
  }

  /// A one-quadrant arc: a radius, a quadrant, a sense and two angles inside
  /// the quadrant; I and J from the start angle, X and Y the rounded travel.
  void arc(std::ostringstream& out) {
    const double pi = 3.14159265358979323846;
    int radius = pick(100, 5000);  // 0.01 mm
    int quadrant = pick(0, 3);
    bool clockwise = pick(0, 1) == 1;
    double low = pick(0, 80) * pi / 180,
           high = low + pick(8, 90 - static_cast<int>(low * 180 / pi)) * pi / 180;
    if (high > pi / 2) high = pi / 2;
    double from = clockwise ? high : low, to = clockwise ? low : high;
    from += quadrant * pi / 2, to += quadrant * pi / 2;
    long i = std::lround(std::fabs(radius * std::cos(from))),
         j = std::lround(std::fabs(radius * std::sin(from)));
    long dx = std::lround(radius * (std::cos(to) - std::cos(from)));
    long dy = std::lround(radius * (std::sin(to) - std::sin(from)));
    out << (clockwise ? "G02" : "G03") << "X" << dx << "Y" << dy;
    if (pick(0, 2) == 0) out << "Z" << pick(-300, 300);  // a helix
    out << "I" << i << "J" << j;
  }

  std::mt19937 random;
};

class Rs274Generated : public Rs274Check, public testing::WithParamInterface<unsigned> {};

TEST_P(Rs274Generated, AcceptsGeneratedProgramsWithTheClFilesMoves) {
  constexpr unsigned programsPerShard = 75;
  std::vector<Checked> programs;
  std::mt19937 starts(GetParam());
  for (unsigned k = 0; k < programsPerShard; ++k) {
    unsigned seed = GetParam() * 1000 + k;
    std::string name = "P" + std::to_string(seed) + ".UP";
    writeFileBytes(dir / name, GeneratedProgram(seed).text());
    float x = static_cast<float>(starts() % 20000) / 100.0f - 100.0f;
    float y = static_cast<float>(starts() % 20000) / 100.0f - 100.0f;
    programs.push_back({name, x, y, 10.0f, k % 3 == 0, k % 5 == 0, k % 4 == 0 ? 300.0 : 0.0});
  }
  checkPrograms(dir, programs);
}

INSTANTIATE_TEST_SUITE_P(Shards, Rs274Generated, testing::Values(1u, 2u, 3u, 4u));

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
