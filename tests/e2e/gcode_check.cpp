/*
 * Converts part programs to an apt CL file and to G-code, and compares the two move by move. The
 * program makers fill a folder; convertProgram runs the converter twice on each program and parses
 * the CL file with clMoves; the caller gets the G-code's moves from a reader and hands both lists
 * to compareMoves. Faults of the conversion are reported through EXPECT, while the comparison and
 * the line check return text, empty when all is well. The steps share only the files in the
 * folder, so programs must be written there before they are converted.
 */
#include "gcode_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <utility>

#include "run_program.h"

namespace fs = std::filesystem;

namespace gcodeCheck {

// Empty text gives an empty list, but an empty field between two commas makes std::stod throw.
// Blanks before a number and text after it are ignored.
std::vector<double> numbersIn(const std::string& text) {
  std::vector<double> numbers;
  std::istringstream fields(text);
  for (std::string field; std::getline(fields, field, ',');) numbers.push_back(std::stod(field));
  return numbers;
}

std::vector<Move> clMoves(const std::string& cl, double feedOption) {
  std::vector<Move> moves;
  std::istringstream lines(cl);
  // The feed is modal: it holds for every later move until another FEDRAT/ or the zero-feed note
  // changes it.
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
      // No FEDRAT/ marks a zero feed, so without this branch the later moves would keep the old
      // one.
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
      // Index 5 is the Z component of the circle's axis, and its sign alone gives the sense.
      pending.sense = v.at(5) > 0 ? 1 : -1;
      pending.radius = v.at(6);
      circle = true;
    } else if (word == "GOTO") {
      std::vector<double> v = numbersIn(rest);
      // The exchange clears the flag at every GOTO/, so RAPID affects one move only. The
      // comparison is exact, which works when both records print the point with the same digits.
      if (std::exchange(rapid, false) && v == from) continue;  // the start, as FROM/ gives it
      Move move = circle ? pending : Move{};
      move.x = v.at(0), move.y = v.at(1), move.z = v.at(2);
      move.feed = feed > 0 ? feed : feedOption;
      // With no feed in force, an option of 250 gives a line at 250 and an option of 0 a rapid. An
      // arc keeps its kind even at feed 0, because arcWithoutFeed looks for just that.
      if (move.feed <= 0 && move.kind != MoveKind::arc) move.kind = MoveKind::rapid;
      moves.push_back(move);
      circle = false;
    }
  }
  return moves;
}

namespace {

double distance(double x, double y) {
  return std::hypot(x, y);
}

/// How far the start or the end of an arc lies from its circle (mm).
double arcMisfit(const Move& arc, double fromX, double fromY) {
  return std::max(std::fabs(distance(fromX - arc.cx, fromY - arc.cy) - arc.radius),
                  std::fabs(distance(arc.x - arc.cx, arc.y - arc.cy) - arc.radius));
}

}  // namespace

// Stops at the first difference, since one missing or extra move would put every later pair out of
// step; the counts are therefore compared first.
std::string compareMoves(const std::vector<Move>& cl, const std::vector<Move>& got, double startX,
                         double startY, const std::string& reader) {
  // Needed before the copy below, which starts one past the first move.
  if (got.empty()) {
    return reader + " made no move, not even to the start point";
  }
  std::vector<Move> ngc(got.begin() + 1, got.end());  // the G0 to the start point, the CL file's FROM/
  if (cl.size() != ngc.size()) {
    return "CL file has " + std::to_string(cl.size()) + " moves, " + reader + " made " +
           std::to_string(ngc.size());
  }
  // A move holds only its end point, so the start of each arc has to be carried along from the
  // move before.
  double fromX = startX, fromY = startY;
  for (std::size_t i = 0; i < cl.size(); ++i) {
    const Move& want = cl[i];
    const Move& got = ngc[i];
    std::string where = "move " + std::to_string(i + 1) + ": ";
    // The relative limit takes over beyond 50,000 mm: at 1,000,000 mm a point may be 0.1 mm off.
    double near = std::max(
        agreement, farAgreement * std::max({std::fabs(want.x), std::fabs(want.y), std::fabs(want.z)}));
    if (distance(want.x - got.x, want.y - got.y) > near || std::fabs(want.z - got.z) > near) {
      return where + "end point differs";
    }
    if ((want.kind == MoveKind::rapid) != (got.kind == MoveKind::rapid)) {
      return where + "rapid in one and not in the other";
    }
    // The tolerance is relative but never below 0.0001: a feed of 250 may differ by 0.025.
    if (got.kind != MoveKind::rapid && std::fabs(want.feed - got.feed) > 1e-4 * std::max(1.0, want.feed)) {
      return where + "feed " + std::to_string(got.feed) + " in place of " + std::to_string(want.feed);
    }
    // A straight move in place of an arc is accepted only if the arc's ends miss its circle by
    // 0.015 mm or more, or its radius is at most 0.025 mm.
    if (got.kind == MoveKind::arc) {
      if (want.kind != MoveKind::arc) return where + "an arc in place of a line";
      if (distance(want.cx - got.cx, want.cy - got.cy) > near) return where + "centre differs";
      if (want.sense != got.sense) return where + "sense differs";
    } else if (want.kind == MoveKind::arc && arcMisfit(want, fromX, fromY) < 0.015 && want.radius > 0.025) {
      return where + "an arc on its circle written straight";
    }
    fromX = want.x, fromY = want.y;
  }
  return "";
}

namespace {

/// Whether some arc of the CL file's moves has no feed in force: the G-code of
/// it is refused, since an arc at rapid would be a chord.
bool arcWithoutFeed(const std::vector<Move>& moves) {
  return std::any_of(moves.begin(), moves.end(),
                     [](const Move& m) { return m.kind == MoveKind::arc && m.feed <= 0; });
}

/// Generated part programs: lines, one-quadrant arcs in every quadrant and
/// sense (helices among them), feed codes of every band (also invalid, zero
/// and negative ones), dwells, and blocks the converter refuses.
class GeneratedProgram {
 public:
  // The seed fixes the whole text, so a failing program can be made again from the number in its
  // name.
  explicit GeneratedProgram(unsigned seed) : random(seed) {}

  std::string text() {
    std::ostringstream out;
    int blocks = pick(10, 40);
    out << "N1G17G01F" << feedCode() << "\r\n";
    for (int n = 2; n <= blocks; ++n) {
      out << "N" << n;
      // Half of the blocks are arcs and a fifth are lines; the rest are split evenly between
      // feeds, dwells and refused blocks.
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
        // Each low starts a run of 100 codes: 301 gives 301 to 400.
        int low = lows[pick(0, 9)];
        return std::to_string(low + pick(0, 99));
      }
    }
  }

  std::string axisWords() {
    std::string words;
    if (pick(0, 3) != 0) words += "X" + std::to_string(pick(-3000, 3000));
    if (pick(0, 3) != 0) words += "Y" + std::to_string(pick(-3000, 3000));
    // A block without X and Y always gets Z, so the words are never empty.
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
    // Truncating the low angle to whole degrees can lose one, which would let the high angle reach
    // 91 degrees and leave the quadrant.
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

  // Every pick draws from this one sequence, so adding or moving a draw changes all that follows
  // it in each program.
  std::mt19937 random;
};

}  // namespace

Converted convertProgram(const fs::path& dir, const Checked& program) {
  std::ostringstream start;
  start << program.x << "," << program.y << "," << program.z;
  std::string gcodeErrors;
  for (bool gcode : {false, true}) {
    ProgramRun run;
    run.workDir = dir;
    run.arguments = {"-q", "-s", start.str()};
    if (gcode) {
      run.arguments.insert(run.arguments.end(), {"--to", "gcode"});
      // Only the G-code run gets the feed; for the CL file, clMoves applies the same value while
      // reading.
      if (program.feed > 0)
        run.arguments.insert(run.arguments.end(), {"--feed", std::to_string(program.feed)});
    } else {
      run.arguments.insert(run.arguments.end(), {"--cl", "apt"});
    }
    // These options go to both runs, so that the two files describe the same moves.
    if (program.lf) run.arguments.insert(run.arguments.end(), {"--eol", "lf"});
    if (program.lines) run.arguments.insert(run.arguments.end(), {"--arcs", "lines"});
    if (program.tool) run.arguments.insert(run.arguments.end(), {"--tool", "6,0.5"});
    run.arguments.push_back(program.name);
    ProgramResult result = runProgram(UP2CL_PROGRAM, run);
    // Status 1 is accepted because programs may hold blocks the converter refuses.
    EXPECT_TRUE(result.status == 0 || result.status == 1) << program.name << ": " << result.standardError;
    if (gcode) gcodeErrors = result.standardError;
  }
  // The search starts at the second character, so a leading dot stays part of the stem.
  std::string stem = program.name.substr(0, program.name.find('.', 1));
  fs::path cl = dir / (stem + "_t.dat");
  fs::path ngc = dir / (stem + "_t.ngc");
  Converted converted;
  // Without a CL file there is nothing to compare; the empty path returned tells the caller to
  // skip the program.
  if (!fs::exists(cl)) {
    EXPECT_FALSE(fs::exists(ngc)) << program.name << ": G-code but no CL file";
    return converted;
  }
  converted.expected = clMoves(readFileBytes(cl), program.feed);
  if (arcWithoutFeed(converted.expected)) {
    EXPECT_FALSE(fs::exists(ngc)) << program.name << ": G-code of an arc without a feed";
    EXPECT_NE(gcodeErrors.find(": ошибка: дуга без подачи: "), std::string::npos) << program.name;
    return converted;
  }
  EXPECT_TRUE(fs::exists(ngc)) << program.name << ": no G-code\n" << gcodeErrors;
  if (fs::exists(ngc)) converted.ngc = ngc;
  return converted;
}

std::vector<Checked> goldenPrograms(const fs::path& dir) {
  std::vector<Checked> programs;
  std::size_t n = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(UP2CL_GOLDEN_DIR)) {
    if (!entry.is_regular_file() || entry.path().parent_path().filename() != "input") continue;
    // The running number keeps apart equal file names from different cases. Directory order is
    // unspecified, so the number and the options derived from it may differ between systems.
    std::string name = "g" + std::to_string(++n) + "_" + entry.path().filename().string();
    fs::copy_file(entry.path(), dir / name);
    // The remainders mix the options: the fifth program gets only the tool, the sixth LF line ends
    // and a feed.
    programs.push_back({name, 1.5f, -2.0f, 5.0f, n % 2 == 0, false, n % 3 == 0 ? 250.0 : 0.0, n % 4 == 1});
  }
  return programs;
}

std::vector<Checked> generatedPrograms(const fs::path& dir, unsigned shard) {
  constexpr unsigned programsPerShard = 75;
  std::vector<Checked> programs;
  std::mt19937 starts(shard);
  for (unsigned k = 0; k < programsPerShard; ++k) {
    // A shard uses fewer than 1000 seeds, so shards never overlap: shard 2 makes P2000 to P2074.
    unsigned seed = shard * 1000 + k;
    std::string name = "P" + std::to_string(seed) + ".UP";
    writeFileBytes(dir / name, GeneratedProgram(seed).text());
    // Whole hundredths from -100.00 to 99.99.
    float x = static_cast<float>(starts() % 20000) / 100.0f - 100.0f;
    float y = static_cast<float>(starts() % 20000) / 100.0f - 100.0f;
    programs.push_back({name, x, y, 10.0f, k % 3 == 0, k % 5 == 0, k % 4 == 0 ? 300.0 : 0.0, k % 7 == 0});
  }
  return programs;
}

std::string readerLineProblem(const std::string& ngc) {
  std::istringstream lines(ngc);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (char c : line) {
      // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
      // unsigned, they fail the second. Tabs are refused too.
      if (c < 0x20 || c > 0x7E) return line + ": a byte outside printable ASCII";
    }
    if (line.starts_with("F")) return line + ": a feed alone";
    std::size_t open = line.find('(');
    // A comment must fill its line: it opens at the first character, closes at the last, and no
    // second parenthesis opens.
    if (open != std::string::npos &&
        (open != 0 || line.back() != ')' || line.find('(', 1) != std::string::npos)) {
      return line + ": a comment not on a line of its own";
    }
  }
  return "";
}

}  // namespace gcodeCheck
