// The way back, end to end: G-code made into a part program by `--to up`,
// converted again by our own converter (the apt form), and compared with the
// G-code as LinuxCNC's rs274 reads it, within the bounds the way back keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "round_trip.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

class BackRoundTrip : public testing::Test {
 protected:
  void SetUp() override {
    rs274 = findInterpreter();
    if (rs274.empty()) {
      GTEST_SKIP() << "rs274 (LinuxCNC's stand-alone interpreter, Debian package linuxcnc-uspace) is not "
                      "installed: the round trip is not checked";
    }
    dir = scratchFolder("back-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  void check(const std::string& name, const std::string& source) {
    RoundTripFigures figures = roundTrip(UP2CL_PROGRAM, rs274, dir, name);
    EXPECT_EQ(figures.failure, "") << name << "\n"
                                   << source << "\n"
                                   << readFileBytes(dir / (name.substr(0, name.rfind('.')) + ".UP"));
  }
  std::string rs274;
  fs::path dir;
};

TEST_F(BackRoundTrip, GeneratedProgramsKeepTheBounds) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::string name = "G" + std::to_string(seed) + ".ngc";
    std::string source = generatedGcode(seed);
    writeFileBytes(dir / name, source);
    check(name, source);
  }
}

/// Programs as CAM systems write them: a contour with fillets, a pocket
/// cleared in rings with a ramp, a helical bolt circle, a curve fitted with
/// arcs.
std::string realisticProgram(int which) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(4);
  const double pi = 3.14159265358979323846;
  out << "G21 G90 G17 G94 G40 G49 G80\nG54\nT1 M6\nS9000 M3\nG0 X0 Y0 Z15\n";
  switch (which) {
    case 0:  // contour 60 x 40, fillets of 5 mm, by I/J and by R
      out << "G0 X5 Y0\nG1 Z-2 F150\nG1 X55 F450\nG3 X60 Y5 I0 J5\nG1 Y35\nG3 X55 Y40 R5\nG1 X5\n"
             "G3 X0 Y35 I0 J-5\nG1 Y5\nG3 X5 Y0 R5\n";
      break;
    case 1:  // pocket 80 x 50, rings 2.4 mm apart, corners rounded, a ramp in
      out << "G0 X40 Y25\nG1 Z0.5 F300\nG1 X44 Z-1 F200\nG1 X40 Z-2.5\n";
      for (double step = 2.4, d = step; d < 24; d += step) {
        double r = std::min(d, 3.0);
        out << "G1 X" << 40 + d * 1.6 - r << " Y" << 25 - d << " F800\n";
        out << "G3 X" << 40 + d * 1.6 << " Y" << 25 - d + r << " I0 J" << r << "\n";
        out << "G1 Y" << 25 + d - r << "\nG3 X" << 40 + d * 1.6 - r << " Y" << 25 + d << " I" << -r
            << " J0\n";
        out << "G1 X" << 40 - d * 1.6 + r << "\nG3 X" << 40 - d * 1.6 << " Y" << 25 + d - r << " I0 J" << -r
            << "\n";
        out << "G1 Y" << 25 - d + r << "\nG3 X" << 40 - d * 1.6 + r << " Y" << 25 - d << " I" << r << " J0\n";
      }
      break;
    case 2:  // six holes of 8 mm on a circle of 40 mm, each milled by a helix of three turns
      for (int hole = 0; hole < 6; ++hole) {
        double cx = 20 * std::cos(hole * pi / 3), cy = 20 * std::sin(hole * pi / 3);
        out << "G0 X" << cx + 4 << " Y" << cy << "\nG0 Z1\nG1 Z0 F200\n";
        out << "G3 X" << cx + 4 << " Y" << cy << " Z-6 I-4 J0 P3 F400\n";
        out << "G3 X" << cx + 4 << " Y" << cy << " I-4 J0\nG0 Z15\n";
      }
      break;
    default: {  // a curve y = 20 sin(x / 15) over 0..150, fitted with tangent arcs of 3 mm chords
      out << "G0 X0 Y0\nG1 Z-1 F150\n";
      double x = 0, y = 0;
      for (int i = 1; i <= 50; ++i) {
        double nx = i * 3.0, ny = 20 * std::sin(nx / 15);
        double mx = (x + nx) / 2, my = 20 * std::sin(mx / 15);
        // The circle through the three points.
        double ax = x, ay = y, bx = mx, by = my, qx = nx, qy = ny;
        double d = 2 * (ax * (by - qy) + bx * (qy - ay) + qx * (ay - by));
        double ux = ((ax * ax + ay * ay) * (by - qy) + (bx * bx + by * by) * (qy - ay) +
                     (qx * qx + qy * qy) * (ay - by)) /
                    d;
        double uy = ((ax * ax + ay * ay) * (qx - bx) + (bx * bx + by * by) * (ax - qx) +
                     (qx * qx + qy * qy) * (bx - ax)) /
                    d;
        bool clockwise = (bx - ax) * (qy - ay) - (by - ay) * (qx - ax) < 0;
        double rx = std::round((ux - x) * 1e4) / 1e4, ry = std::round((uy - y) * 1e4) / 1e4;
        double radius = std::hypot(rx, ry), angle = std::atan2(ny - (y + ry), nx - (x + rx));
        nx = std::round((x + rx + radius * std::cos(angle)) * 1e4) / 1e4;
        ny = std::round((y + ry + radius * std::sin(angle)) * 1e4) / 1e4;
        out << (clockwise ? "G2" : "G3") << " X" << nx << " Y" << ny << " I" << rx << " J" << ry << " F600\n";
        x = nx, y = ny;
      }
    }
  }
  out << "G0 Z15\nM5\nM30\n";
  return out.str();
}

TEST_F(BackRoundTrip, RealisticProgramsKeepTheBounds) {
  for (int which = 0; which < 4; ++which) {
    std::string name = "R" + std::to_string(which) + ".ngc";
    std::string source = realisticProgram(which);
    writeFileBytes(dir / name, source);
    check(name, source);
  }
}

/// Arcs whose blocks carry a feed word: right after a rapid move, and after
/// a feed change between two arcs.
constexpr const char* arcsAfterFeedChanges =
    "G21 G90 G17\nG0 X10 Y0 Z0\nG2 X0 Y-10 I-10 J0 F300\nG3 X-10 Y0 I0 J10 F450\nG1 X-20 F300\n"
    "G0 X8.66 Y5\nG2 X5 Y-8.66 I-8.66 J-5 F200\nM2\n";

TEST_F(BackRoundTrip, ArcsAfterFeedChangesKeepTheBounds) {
  writeFileBytes(dir / "feeds.ngc", arcsAfterFeedChanges);
  check("feeds.ngc", arcsAfterFeedChanges);
}

TEST_F(BackRoundTrip, GoldenProgramsComeBackThroughTheirGcode) {
  std::size_t n = 0, far = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(UP2CL_GOLDEN_DIR)) {
    if (!entry.is_regular_file() || entry.path().parent_path().filename() != "input") continue;
    std::string stem = "g" + std::to_string(++n);
    fs::copy_file(entry.path(), dir / (stem + ".UP"));
    ProgramRun forth;
    forth.workDir = dir;
    forth.arguments = {"-q", "-w", "--to", "gcode", "-s", "1.5,-2,5", stem + ".UP"};
    runProgram(UP2CL_PROGRAM, forth);
    fs::path gcode = dir / (stem + "_t.ngc");
    if (!fs::exists(gcode)) continue;
    fs::rename(gcode, dir / (stem + "src.ngc"));
    fs::remove(dir / (stem + ".UP"));
    std::string name = stem + "src.ngc";
    std::string source = readFileBytes(dir / name);
    RoundTripFigures figures = roundTrip(UP2CL_PROGRAM, rs274, dir, name);
    if (figures.failure.find(consoleText("дальше 100000 мм")) != std::string::npos) {
      // A golden program that goes far out: refused whole, nothing written.
      EXPECT_FALSE(fs::exists(dir / (stem + "src.UP"))) << name;
      ++far;
      continue;
    }
    EXPECT_EQ(figures.failure, "") << name << "\n" << source;
  }
  EXPECT_GT(n, 20u);
  EXPECT_LT(far, 5u);
}

/// Runs of the program in a folder of the test's own.
class BackRuns : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    dir = scratchFolder(std::string(test->test_suite_name()) + "-" + test->name());
  }
  void TearDown() override { fs::remove_all(dir); }
  ProgramResult run(std::vector<std::string> arguments) {
    ProgramRun back;
    back.workDir = dir;
    back.arguments = std::move(arguments);
    return runProgram(UP2CL_PROGRAM, back);
  }
  fs::path dir;
};

/// CL files as input: the apt form comes back within the bounds, the legacy
/// form byte for byte.
class BackFromCl : public BackRuns {
 protected:
  /// The start point `--to up` reported.
  static std::string reportedStart(const ProgramResult& result) {
    std::size_t mark = result.standardError.rfind("-s ");
    std::string start = mark == std::string::npos ? "" : result.standardError.substr(mark + 3);
    start = start.substr(0, start.find('\n'));
    if (!start.empty() && start.back() == '\r') start.pop_back();  // a redirected console on Windows
    return start;
  }
};

TEST_F(BackFromCl, GoldenProgramsComeBackThroughTheirAptForm) {
  std::size_t n = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(UP2CL_GOLDEN_DIR)) {
    if (!entry.is_regular_file() || entry.path().parent_path().filename() != "input") continue;
    std::string stem = "a" + std::to_string(++n);
    fs::copy_file(entry.path(), dir / (stem + ".UP"));
    ProgramResult apt = run({"-q", "--cl", "apt", "-s", "1.5,-2,5", stem + ".UP"});
    fs::path cl = dir / (stem + "_t.dat");
    // A CL file whose circles do not reach their end points (of blocks that
    // reach no circle) describes no arc to come back to.
    if (!fs::exists(cl) ||
        apt.standardError.find(consoleText("конец не на окружности")) != std::string::npos) {
      continue;
    }
    fs::rename(cl, dir / (stem + "cl.apt"));
    fs::remove(dir / (stem + ".UP"));
    RoundTripFigures figures = roundTripCl(UP2CL_PROGRAM, dir, stem + "cl.apt");
    if (figures.failure.find(consoleText("дальше 100000 мм")) != std::string::npos)
      continue;  // far out: refused
    EXPECT_EQ(figures.failure, "") << entry.path() << "\n" << readFileBytes(dir / (stem + "cl.apt"));
  }
  EXPECT_GT(n, 20u);
}

TEST_F(BackFromCl, GoldenLegacyClFilesComeBackByteForByte) {
  std::size_t same = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(UP2CL_GOLDEN_DIR)) {
    if (!entry.is_regular_file() || entry.path().parent_path().filename() != "expected" ||
        entry.path().extension() != ".dat") {
      continue;
    }
    std::string cl = readFileBytes(entry.path());
    if (!cl.starts_with("2 3 ##\r\n")) continue;
    // Not what the way back can give again: a CL file of circles (--arcs
    // circle), one that lacks the moves of G18/G19 circles (its case warns
    // not to use it), or one with a feed above the largest feed code.
    fs::path input = entry.path().parent_path().parent_path() / "input";
    bool otherPlanes = false;
    for (const fs::directory_entry& program : fs::directory_iterator(input)) {
      std::string text = readFileBytes(program.path());
      otherPlanes =
          otherPlanes || text.find("G18") != std::string::npos || text.find("G19") != std::string::npos;
    }
    if (cl.find("CIRCLE/") != std::string::npos || otherPlanes) continue;
    std::string name = "L" + std::to_string(same) + "_t.dat";
    writeFileBytes(dir / name, cl);
    ProgramResult back = run({"-q", "--to", "up", name});
    if (back.status != 0) {
      // Only one that goes beyond 100,000 mm is refused.
      EXPECT_NE(back.standardError.find(consoleText("дальше 100000 мм")), std::string::npos)
          << entry.path() << back.standardError;
      continue;
    }
    if (back.standardError.find(consoleText("подач")) != std::string::npos) {
      continue;  // a feed no code gives (its case warns of an implausible feed): the nearest code is taken
    }
    ProgramResult forth =
        run({"-q", "-w", "-s", reportedStart(back), "-o", "again.dat", "L" + std::to_string(same) + "_t.UP"});
    EXPECT_EQ(readFileBytes(dir / "again.dat"), cl) << entry.path();
    ++same;
  }
  EXPECT_GT(same, 20u);
}

TEST_F(BackFromCl, AmbiguousArcsAreNamedAndStillComeBackTheSame) {
  // Radius 3816 mm: ARCSLP angles of 0.01° leave the centre open by more than a word's unit.
  writeFileBytes(dir / "A.UP", "N1G02X20000Y-527I0J381600F550\r\nN2G03X-20000Y-527I20000J381073\r\n");
  run({"-q", "-w", "A.UP"});
  std::string cl = readFileBytes(dir / "A_t.dat");
  ProgramResult back = run({"--to", "up", "A_t.dat"});
  EXPECT_EQ(back.status, 0);
  EXPECT_NE(back.standardError.find(
                consoleText("A_t.dat:4: предупреждение: дуга ARCSLP/ неоднозначна: её текст дают ")),
            std::string::npos)
      << back.standardError;
  EXPECT_NE(back.standardError.find(consoleText("A_t.dat:6: предупреждение: дуга ARCSLP/ неоднозначна")),
            std::string::npos);
  run({"-q", "-w", "-s", reportedStart(back), "-o", "again.dat", "A_t.UP"});
  EXPECT_EQ(readFileBytes(dir / "again.dat"), cl);
}

TEST_F(BackFromCl, CamStatementsMoveOrArePassedOver) {
  writeFileBytes(
      dir / "cam.cls",
      "$$ from a CAM system\nPARTNO/CAM\nUNITS/MM\nLOADTL/1\nSPINDL/1200,CLW\nFROM/0,0,10\n"
      "RAPID\nGOTO/10,0,10\nFEDRAT/MMPM,300\nGODLTA/0,0,-12\nGOTO/20,0,-2,0,0,1\n"
      "CIRCLE/20,10,-2,0,0,1,10\nGOTO/30,10,-2\nFEDRAT/150,MMPM\nGOTO/30,$\n20,-2\nCOOLNT/OFF\nFINI\n");
  ProgramResult back = run({"--to", "up", "cam.cls"});
  EXPECT_EQ(back.status, 0) << back.standardError;
  EXPECT_EQ(back.standardError,
            consoleText("cam.cls:4: предупреждение: не перемещает инструмент, пропущено: LOADTL\n"
                        "cam.cls:5: предупреждение: не перемещает инструмент, пропущено: SPINDL\n"
                        "cam.cls:17: предупреждение: не перемещает инструмент, пропущено: COOLNT\n"
                        "Файл cam.UP записан на диск!\n"
                        "cam.UP: начальная точка для перевода УП: -s 0.00,0.00,10.00\n"));
  EXPECT_EQ(readFileBytes(dir / "cam.UP"),
            "N1X1000F799\r\nN2Z-1200F630\r\nN3X1000\r\nN4G03X1000Y1000J1000\r\nN5G01Y1000F615\r\nN6M02\r\n");
  writeFileBytes(dir / "cycle.cls", "FROM/0,0,10\nCYCLE/DRILL,5\nGOTO/1,1,1\n");
  ProgramResult refused = run({"--to", "up", "cycle.cls"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.standardError.find(consoleText("cycle.cls:2: не переведено: CYCLE: ")),
            std::string::npos);
}

/// The console of `--to up`: a refused line names its file, line and word,
/// and nothing is written; warnings name their lines; the start point is told.
class BackConsole : public BackRuns {};

TEST_F(BackConsole, ARefusedLineLeavesNoPartProgram) {
  writeFileBytes(dir / "comp.ngc", "G21 G90\nG0 X0 Y0\nG41 D1 G1 X10\nG1 X20\n");
  writeFileBytes(dir / "comp.UP", "N1X100\r\n");  // an earlier one stays as it was
  ProgramResult result = run({"--to", "up", "comp.ngc"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standardError,
            consoleText("comp.ngc:3: не переведено: G41: такого слова нет в переводимом подмножестве G-кода\n"
                        "comp.ngc: файл не переведён, УП не записана\n"));
  EXPECT_EQ(readFileBytes(dir / "comp.UP"), "N1X100\r\n");
}

TEST_F(BackConsole, WarningsNameTheirLinesAndTheStartPointIsTold) {
  writeFileBytes(dir / "w.ngc",
                 "G21 G90\nG0 X10 Y20 Z5 S1000 M3\nG1 Z-1 F123.4\nG4 P1.5\n"
                 "G3 X10 Y20 Z-3 I5 J0\nG18 G2 X20 Z-3 I5 K0\nG17 G1 X0 F20000\nM30\n");
  ProgramResult result = run({"--to", "up", "w.ngc"});
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(
      result.standardError,
      consoleText("w.ngc:2: предупреждение: не переносится в УП: S1000\n"
                  "w.ngc:2: предупреждение: не переносится в УП: M3\n"
                  "w.ngc:3: предупреждение: подача 123.4000 мм/мин записана кодом F612 (120.00 мм/мин)\n"
                  "w.ngc:4: предупреждение: выдержка 1.50 с записана как G04X150 (X в сотых долях секунды)\n"
                  "w.ngc:5: предупреждение: винтовая дуга: Z поделён между кадрами дуги по углу; перемещает "
                  "ли стойка Z в круговом кадре, неизвестно\n"
                  "w.ngc:6: предупреждение: дуга в плоскости XZ записана прямыми кадрами (в пределах 0.002 "
                  "мм)\n"
                  "w.ngc:7: предупреждение: подача 20000.0 мм/мин больше наибольшей (9900), записана F799\n"
                  "Файл w.UP записан на диск!\n"
                  "w.UP: начальная точка для перевода УП: -s 10.00,20.00,5.00\n"));
  std::string program = readFileBytes(dir / "w.UP");
  EXPECT_TRUE(
      program.starts_with("N1Z-600F612\r\nN2G04X150\r\nN3G03X500Y-500Z-50I500\r\nN4X500Y500Z-50J500\r\n"))
      << program;
  EXPECT_TRUE(program.ends_with("F799\r\nN" +
                                std::to_string(std::count(program.begin(), program.end(), '\n')) + "M02\r\n"))
      << program;
  for (std::size_t line = 0, end; (end = program.find("\r\n", line)) != std::string::npos; line = end + 2) {
    EXPECT_LE(end + 2 - line, 98u);
  }
}

TEST_F(BackConsole, AnArcAfterAFeedChangeStaysOneBlockAQuadrant) {
  // A quarter after the rapid, three quarters at another feed, and, after a
  // rapid, a quarter from 30° that crosses the +X axis: one circular block
  // for each quadrant the arcs pass, each first one carrying the feed.
  writeFileBytes(dir / "feeds.ngc", arcsAfterFeedChanges);
  ProgramResult result = run({"-q", "--to", "up", "feeds.ngc"});
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(readFileBytes(dir / "feeds.UP"),
            "N1G02X-1000Y-1000I1000F630\r\n"
            "N2G03X1000Y1000J1000F645\r\nN3X-1000Y1000I1000\r\nN4X-1000Y-1000J1000\r\n"
            "N5G01X-1000F630\r\nN6X2866Y500F799\r\n"
            "N7G02X134Y-500I866J500F620\r\nN8X-500Y-866I1000\r\n"
            "N9M02\r\n");
}

TEST_F(BackConsole, AStartPointAndARapidFeedAsAsked) {
  writeFileBytes(dir / "s.ngc", "G0 X10 Y10 Z5\nG1 X20 F100\n");
  ProgramResult result = run({"-q", "--to", "up", "-s", "0,0,50", "--rapid", "5000", "s.ngc"});
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.standardError, consoleText("s.UP: начальная точка для перевода УП: -s 0.00,0.00,50.00\n"));
  // From the start point to the source's first position: the rapid, at 5000 mm/min (F750).
  EXPECT_EQ(readFileBytes(dir / "s.UP"), "N1X1000Y1000Z-4500F750\r\nN2X1000F610\r\nN3M02\r\n");
}

TEST_F(BackConsole, OptionsThatShapeACLFileAreUsageErrors) {
  writeFileBytes(dir / "u.ngc", "G0 X1\n");
  for (std::vector<std::string> arguments : {std::vector<std::string>{"--to", "up", "--cl", "apt", "u.ngc"},
                                             {"--to", "up", "--svg", "u.ngc"},
                                             {"--to", "up", "--arcs", "lines", "u.ngc"},
                                             {"--rapid", "100", "u.ngc"},
                                             {"--to", "up", "--rapid", "0", "u.ngc"}}) {
    ProgramResult result = run(arguments);
    EXPECT_EQ(result.status, 2) << arguments[2];
    EXPECT_FALSE(fs::exists(dir / "u.UP"));
  }
}

TEST_F(BackConsole, AMissingSourceIsNamed) {
  ProgramResult result = run({"--to", "up", "none.ngc"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standardError, consoleText("none.ngc: Входной файл не найден!\n"));
  EXPECT_FALSE(fs::exists(dir / "none.UP"));
}

TEST_F(BackConsole, NeverOverAnInput) {
  writeFileBytes(dir / "A.UP.UP", "G0 X1\nG1 X2 F100\n");
  writeFileBytes(dir / "A.UP", "N1X1\r\n");
  ProgramResult result = run({"--to", "up", "A.UP.UP", "A.UP"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.standardError.find(consoleText("A.UP: Не может записать выходной файл: это входной файл")),
            std::string::npos)
      << result.standardError;
  EXPECT_EQ(readFileBytes(dir / "A.UP"), "N1X1\r\n");
}

// Several files at once (-j): each file's console text whole and in the order
// of the files, the same status and the same part programs as one file after
// another, also where an earlier file writes a later one's input or output.
TEST_F(BackConsole, ManyFilesAtOnceGiveWhatOneAfterAnotherGives) {
  std::string longer = "G21 G90\nG0 X0 Y0\nG1 F300\n";  // so long that later files would be done first
  for (int i = 0; i < 40000; ++i) longer += i % 2 == 0 ? "G1 X10 Y0\n" : "G3 X0 Y0 I-5 J0\n";
  std::vector<std::string> files = {"LONG.ngc", "NOPE.ngc", "G1.ngc", "comp.ngc", "G2.ngc", "x.ngc",
                                    "x.cls",    "G1.UP",    "G3.ngc", "G4.ngc",   "G5.ngc"};
  std::map<std::string, std::map<std::string, std::string>> folders;
  std::map<std::string, ProgramResult> results;
  for (const char* jobs : {"1", "4", "0", "11"}) {
    fs::path folder = dir / jobs;
    fs::create_directories(folder);
    writeFileBytes(folder / "LONG.ngc", longer);
    for (unsigned seed = 1; seed <= 5; ++seed) {
      writeFileBytes(folder / ("G" + std::to_string(seed) + ".ngc"), generatedGcode(seed));
    }
    writeFileBytes(folder / "comp.ngc", "G0 X0 Y0\nG41 D1 G1 X10\n");  // refused
    writeFileBytes(folder / "x.ngc", longer);  // x.ngc and x.cls both write x.UP: x.cls (shorter) last
    writeFileBytes(folder / "x.cls", "FROM/0,0,0\nGOTO/3,4,0\n");
    ProgramRun run;
    run.workDir = folder;
    run.arguments = {"-j", jobs, "--to", "up"};
    run.arguments.insert(run.arguments.end(), files.begin(), files.end());  // G1.UP: written by G1.ngc
    results[jobs] = runProgram(UP2CL_PROGRAM, run);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      folders[jobs][entry.path().filename().string()] = readFileBytes(entry.path());
    }
  }
  const ProgramResult& serial = results["1"];
  EXPECT_EQ(serial.status, 1);
  for (const char* text :
       {"NOPE.ngc: Входной файл не найден!\n", "comp.ngc: файл не переведён, УП не записана\n",
        "Файл x.UP записан на диск!\n",
        "up2cl: переведено файлов: 8, из них с ошибками: 0, с предупреждениями: 6; не переведено: 3\n"}) {
    EXPECT_NE(serial.standardError.find(consoleText(text)), std::string::npos) << text;
  }
  for (const char* jobs : {"4", "0", "11"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    EXPECT_EQ(results[jobs].status, serial.status);
    EXPECT_EQ(results[jobs].standardError, serial.standardError);
    for (const auto& [name, bytes] : folders["1"]) {
      EXPECT_TRUE(folders[jobs].contains(name) && folders[jobs][name] == bytes) << name;  // no diff of MBs
    }
    EXPECT_EQ(folders[jobs].size(), folders["1"].size());
  }
}

}  // namespace
