// Whole CL files drawn: the golden picture of a small program, the example's
// picture checked by xmllint, and the reports for what cannot be read.
#include "plot/backplot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "console_text.h"
#include "io/console.h"
#include "plot/cl_reader.h"
#include "plot/path_summary.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

/// A fresh folder per test, removed afterwards.
class Backplot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir =
        scratchFolder("plot-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Draws `cl` to `svg` and returns what was reported.
  std::string draw(const fs::path& cl, const fs::path& svg, bool& ok, const ConversionNotes& notes = {}) {
    std::FILE* errors = std::tmpfile();
    ok = drawBackplot(cl.string(), svg.string(), errors, notes);
    std::rewind(errors);
    std::string text;
    for (int c = std::fgetc(errors); c != EOF; c = std::fgetc(errors)) text.push_back(static_cast<char>(c));
    std::fclose(errors);
    return text;
  }

  fs::path dir;
};

TEST_F(Backplot, SmallProgramMatchesItsGoldenPicture) {
  // Lines, a plunge, quarter circles, a half circle with equal angles
  // (legacy rules) as a helix, dashed since the file leaves its sweep open,
  // three Z levels and three feeds.
  const fs::path golden = UP2CL_PLOT_GOLDEN_DIR;
  fs::path cl = dir / "small_program.dat";
  fs::copy_file(golden / "small_program.dat", cl);
  bool ok = false;
  EXPECT_EQ(draw(cl, dir / "small_program.svg", ok), "");
  EXPECT_TRUE(ok);
  std::string expected = readFileBytes(golden / "small_program.svg");
  std::string actual = readFileBytes(dir / "small_program.svg");
  if (actual != expected) {
    fs::path kept = keptFilePath("small_program.actual.svg");
    writeFileBytes(kept, actual);
    ADD_FAILURE() << "the picture differs from " << (golden / "small_program.svg") << "; it is kept as "
                  << kept;
  }
}

TEST_F(Backplot, TitleBlockTellsWhatTheConversionKnew) {
  fs::path cl = dir / "P_t.dat";
  writeFileBytes(cl, "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      GOTO/1.00,0.00,0.00\r\n      FINI");
  const std::string unusable = "CL-файл использовать нельзя!";
  const std::string warnings = "Предупреждений при переводе УП: ";
  bool ok = false;
  EXPECT_EQ(draw(cl, dir / "plot.svg", ok), "");  // a CL file on its own: nothing known
  std::string alone = readFileBytes(dir / "plot.svg");
  EXPECT_EQ(alone.find(unusable), std::string::npos);
  EXPECT_EQ(alone.find(warnings), std::string::npos);

  ConversionNotes notes;
  notes.known = true;
  EXPECT_EQ(draw(cl, dir / "clean.svg", ok, notes), "");
  std::string clean = readFileBytes(dir / "clean.svg");
  EXPECT_EQ(clean.find(unusable), std::string::npos);
  EXPECT_NE(clean.find(warnings + "0<"), std::string::npos);

  notes.warnings = 3;
  notes.outsideXyPlane = true;
  EXPECT_EQ(draw(cl, dir / "warned.svg", ok, notes), "");
  EXPECT_TRUE(ok);
  std::string warned = readFileBytes(dir / "warned.svg");
  EXPECT_NE(warned.find("class=\"name warn\">" + unusable), std::string::npos);
  EXPECT_NE(warned.find("class=\"warn\">" + warnings + "3<"), std::string::npos);
}

/// The room between the x where the first text that begins with `start` is
/// placed and the page's right edge, in pixels.
double roomRightOf(const std::string& svg, const std::string& start) {
  std::smatch page, text;
  EXPECT_TRUE(std::regex_search(svg, page, std::regex("<svg[^>]* width=\"([0-9.]+)\"")));
  EXPECT_TRUE(std::regex_search(svg, text, std::regex("<text x=\"([0-9.]+)\"[^>]*>" + start))) << start;
  return page.empty() || text.empty() ? 0.0 : std::stod(page[1]) - std::stod(text[1]);
}

TEST_F(Backplot, ALongNameAndLargeFeedsStayOnThePage) {
  std::string program = "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n";
  for (int i = 1; i <= 8; ++i) {
    program += "      FEDRAT/1234" + std::to_string(i) + ".0\r\n      GOTO/" + std::to_string(i) +
               ".00,0.00,0.00\r\n";
  }
  program += "      FINI";
  // 65 characters, as Windows users name their part programs (in Latin letters here: the test's
  // paths are narrow strings, which Windows reads in its ANSI code page).
  fs::path cl = dir / "KORPUS_REDUKTORA_VERHNYAYA_POLOVINA_CHISTOVAYA_OBRABOTKA_V2_t.dat";
  writeFileBytes(cl, program);
  bool ok = false;
  EXPECT_EQ(draw(cl, dir / "long.svg", ok), "");
  EXPECT_TRUE(ok);
  std::string svg = readFileBytes(dir / "long.svg");
  // Lower bounds of the glyphs' widths: 9 px a letter of the 15 px bold name ("Файл: " and the name),
  // 6 px a character of the 12 px text ("Подачи: 12341.0, …, 12348.0" has 78).
  EXPECT_GE(roomRightOf(svg, "Файл: KORPUS"), (6 + 65) * 9.0);
  EXPECT_GE(roomRightOf(svg, "Подачи: 12341.0, 12342.0"), 78 * 6.0);
}

TEST_F(Backplot, EveryLineOfAFullTitleBlockIsOnAFlatPartsPage) {
  // A wide flat part (the smallest plan), so that the title block sets the page's height, with every
  // line it can have: the notes of a conversion, an unreadable line, a clamped number, eight Z
  // levels and both kinds of dashed arcs.
  std::string program =
      "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      FEDRAT/50.0\r\n"
      "      ARCSLP/START,180.00,ENDARC,180.00,RADIUS,10.00,CLW\r\n\tGOTO/20.00,0.00,0.00\r\n"
      "      GOTO/0.00,-20.00,0.00\r\n"
      "      ARCSLP/START,360.00,ENDARC,333.43,RADIUS,10.00,CCLW\r\n\tGOTO/10.00,-10.00,0.00\r\n"
      "      GOTO/abc\r\n";
  for (int level = 1; level <= 8; ++level) {
    program += "      GOTO/10.00,-10.00,-" + std::to_string(level) + ".00\r\n";
  }
  program += "      GOTO/2000000000.00,-10.00,-8.00\r\n      FINI";
  fs::path cl = dir / "P_t.dat";
  writeFileBytes(cl, program);
  bool ok = true;
  ConversionNotes notes;
  notes.known = true;
  notes.warnings = 3;
  notes.outsideXyPlane = true;
  draw(cl, dir / "full.svg", ok, notes);
  EXPECT_FALSE(ok);  // the unreadable line
  std::string svg = readFileBytes(dir / "full.svg");
  std::smatch page;
  ASSERT_TRUE(std::regex_search(svg, page, std::regex("<svg[^>]* height=\"([0-9.]+)\"")));
  double height = std::stod(page[1]);
  const std::regex textLine("<text x=\"[0-9.]+\" y=\"([0-9.]+)\"[^>]*>([^<]*)<");
  int lines = 0;
  for (std::sregex_iterator i(svg.begin(), svg.end(), textLine), end; i != end; ++i, ++lines) {
    EXPECT_LE(std::stod((*i)[1]) + 4.0, height) << (*i)[2] << " (its descent) is below the page's edge";
  }
  EXPECT_GT(lines, 25);
}

TEST_F(Backplot, ExamplePictureIsWellFormedXml) {
#ifdef _WIN32
  GTEST_SKIP() << "xmllint runs on the build machine, not under Windows";
#endif
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xmllint is not installed (Debian: libxml2-utils)";
  }
  // The name carries XML's special characters, which the title block escapes.
  fs::path cl = dir / "DETAL1 <&>'\"_t.dat";
  fs::copy_file(UP2CL_EXAMPLE_CL, cl);
  fs::path svg = dir / "example.svg";
  bool ok = false;
  EXPECT_EQ(draw(cl, svg, ok), "");
  EXPECT_TRUE(ok);
  std::string command = "xmllint --noout '" + svg.string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(Backplot, UnreadableLinesAreNamedAndTheRestIsDrawn) {
  fs::path cl = dir / "bad.dat";
  writeFileBytes(
      cl,
      "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      GOTO/1.00,2.00\r\n      GOTO/10.00,0.00,0.00\r\n"
      "      GOTO/10.00,10.00,0.00\r\n");
  bool ok = true;
  std::string reported = draw(cl, dir / "bad.svg", ok);
  EXPECT_FALSE(ok);
  std::string name = cl.string();
  EXPECT_EQ(reported, inConsoleEncoding(name + ":3: нераспознанная строка CL-файла\n" + name +
                                        ":6: нет FINI: CL-файл оборван\n"));
  std::string svg = readFileBytes(dir / "bad.svg");
  EXPECT_NE(svg.find("Перемещений: 2"), std::string::npos);
  EXPECT_NE(svg.find("нераспознанных строк: 2"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST_F(Backplot, FarFromTheOriginAWholePicture) {
  // A millimetre of path at the largest coordinates read: the grid indices
  // pass 2^31 there, and the page keeps its size and finite numbers.
  fs::path cl = dir / "far.dat";
  writeFileBytes(cl,
                 "2 3 ##\r\n      FROM/1000000000.00,-1000000000.00,1000000000.00\r\n"
                 "      GOTO/999999999.00,-999999999.50,1000000000.00\r\n      FINI");
  bool ok = false;
  EXPECT_EQ(draw(cl, dir / "far.svg", ok), "");
  EXPECT_TRUE(ok);
  std::string svg = readFileBytes(dir / "far.svg");
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  // The frames move right for the rows' long labels, and the grid's step
  // leaves room for the columns' labels.
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1246\""), std::string::npos);
  EXPECT_NE(svg.find("class=\"tick mid\">1000000000.0</text>"), std::string::npos);  // X grid
  EXPECT_NE(svg.find("class=\"tick end\">-999999999.5</text>"), std::string::npos);  // Y grid
}

TEST_F(Backplot, TheLegendsBandsSpanTheTitleBlocksZRange) {
  // From Z 5 down to 21 depths: bands, the top one from the plunge's lower
  // end up; the title block states the path's Z range, and so do the bands.
  std::string statements = "2 3 ##\r\n      FROM/0.00,0.00,5.00\r\n";
  for (int i = 0; i <= 20; ++i) {
    statements += "      GOTO/" + std::to_string(i) + ".00,0.00,-" + std::to_string(i) + ".00\r\n";
  }
  fs::path cl = dir / "deep.dat";
  writeFileBytes(cl, statements + "      FINI");
  bool ok = false;
  EXPECT_EQ(draw(cl, dir / "deep.svg", ok), "");
  std::string svg = readFileBytes(dir / "deep.svg");
  EXPECT_NE(svg.find(">Z: -20.00 … 5.00 мм</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Z 5.00 … -2.50</text>"), std::string::npos);     // the top band
  EXPECT_NE(svg.find(">Z -17.50 … -20.00</text>"), std::string::npos);  // the bottom band
}

/// The numbers of the picture's coordinates (attributes and path data of
/// lines) that lie outside its page.
std::vector<double> offThePage(const std::string& svg) {
  std::smatch size;
  std::regex_search(svg, size, std::regex("width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
  double most = std::max(std::stod(size[1]), std::stod(size[2])) + 20.0;  // marks reach past a frame
  std::vector<double> outside;
  std::regex coordinates("(?: (?:x|y|cx|cy)=\"| d=\"[^\"]*?[MLVH])(-?[0-9.]+)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), coordinates); it != std::sregex_iterator();
       ++it) {
    double value = std::stod((*it)[1]);
    if (value < -20.0 || value > most) outside.push_back(value);
  }
  return outside;
}

TEST_F(Backplot, AFileThatChangesBetweenThePassesIsReported) {
  // The first pass reads the file, the file is rewritten, the second pass
  // reads it again through the same handle, as drawBackplot does.
  const std::string start = "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n";
  std::string hairDepths;  // nine depths a hair apart: bands of a tiny height
  for (int i = 0; i < 9; ++i) {
    hairDepths += "      GOTO/1.00,0.00,-0." + std::string(300, '0') + std::to_string(i + 1) + "\r\n";
  }
  struct Case {
    std::string what;
    std::string first;
    std::string second;
    bool same;
  };
  const Case cases[] = {
      {"unchanged", start + "      GOTO/10.00,0.00,-1.00\r\n      FINI",
       start + "      GOTO/10.00,0.00,-1.00\r\n      FINI", true},
      {"more lines", start + "      GOTO/10.00,0.00,-1.00\r\n      FINI",
       start + "      GOTO/10.00,0.00,-1.00\r\n      GOTO/10.00,10.00,-1.00\r\n      FINI", false},
      {"other numbers far away", start + "      GOTO/10.00,0.00,-1.00\r\n      FINI",
       start + "      GOTO/900000000.00,-900000000.00,-1.00\r\n      FINI", false},
      {"another depth", start + "      GOTO/10.00,0.00,-1.00\r\n      FINI",
       start + "      GOTO/10.00,0.00,-0.50\r\n      FINI", false},
      {"a depth far outside tiny bands", start + hairDepths + "      FINI",
       start + hairDepths + "      GOTO/1.00,0.00,-1000000000.00\r\n      FINI", false},
      {"a number beyond the double range", start + "      GOTO/10.00,0.00,-1.00\r\n      FINI",
       start + "      GOTO/1" + std::string(400, '0') + ".00,0.00,-1.00\r\n      FINI", false},
      {"emptied", start + "      GOTO/10.00,0.00,-1.00\r\n      FINI", "", false},
  };
  for (const Case& c : cases) {
    fs::path cl = dir / "P_t.dat";
    writeFileBytes(cl, c.first);
    std::FILE* file = std::fopen(cl.string().c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ClReader firstPass = fileClReader(file);
    PathSummary summary;
    PathStep step;
    while (readStep(firstPass, step)) addStep(summary, step);
    writeFileBytes(cl, c.second);
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    ClReader secondPass = fileClReader(file);
    TextSink svg;
    EXPECT_EQ(drawPicture(secondPass, svg, summary, "P_t.dat"), c.same) << c.what;
    std::fclose(file);
    EXPECT_TRUE(sinkText(svg).ends_with("</svg>\n")) << c.what;
    EXPECT_EQ(sinkText(svg).find("nan"), std::string::npos) << c.what;
    EXPECT_EQ(sinkText(svg).find("inf"), std::string::npos) << c.what;
    EXPECT_EQ(offThePage(std::string(sinkText(svg))), std::vector<double>{}) << c.what;
  }
}

TEST_F(Backplot, FilesThatCannotBeUsed) {
  fs::path cl = dir / "P_t.dat";
  const std::string text = "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      FINI";
  bool ok = true;
  EXPECT_EQ(draw(dir / "missing.dat", dir / "missing.svg", ok),
            inConsoleEncoding((dir / "missing.dat").string() + ": CL-файл не открывается\n"));
  EXPECT_FALSE(ok);
  EXPECT_FALSE(fs::exists(dir / "missing.svg"));

  writeFileBytes(cl, text);
  ok = true;
  EXPECT_EQ(draw(cl, cl, ok), inConsoleEncoding(cl.string() + ": не может записать SVG-файл\n"));
  EXPECT_FALSE(ok);
  EXPECT_EQ(readFileBytes(cl), text);  // the CL file is not overwritten

  // A part program given in place of a CL file: one report, no picture.
  fs::path program = dir / "P.UP";
  writeFileBytes(program, "%\r\nG1X1000\r\nG3X-500Y500I500\r\nG1Z-100\r\nM02\r\n");
  ok = true;
  EXPECT_EQ(draw(program, dir / "P.svg", ok),
            inConsoleEncoding(program.string() +
                              ": не CL-файл: в его первых строках нет ни одной инструкции CL\n"));
  EXPECT_FALSE(ok);
  EXPECT_FALSE(fs::exists(dir / "P.svg"));

  ok = true;
  EXPECT_EQ(draw(cl, dir / "no-such-folder" / "P.svg", ok),
            inConsoleEncoding((dir / "no-such-folder" / "P.svg").string() +
                              ": не может записать SVG-файл: No such file or directory\n"));
  EXPECT_FALSE(ok);
}

TEST_F(Backplot, AConversionsMovesAreTakenInAsTheyWere) {
  // The moves of a conversion reach the picture in batches that leave out a
  // start where the last move ended: moves that start elsewhere (after a
  // refused block, say) and blocks that only set a feed must come through
  // all the same, in enough blocks that the batches go to a thread of the
  // picture's own. What the picture learnt of them (length, depths, feeds)
  // is worked out here from the moves themselves.
  MovePicture picture;
  startMovePicture(picture, 2, 0.0, 0.0, 0.0);
  double length = 0.0;
  double x = 0.0;
  double y = 0.0;
  const int cycles = 6000;  // several batches of `batchMoves`
  for (int i = 0; i < cycles; ++i) {
    auto linear = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
      BlockMove move;
      move.kind = MoveKind::linear;
      move.startX = x0, move.startY = y0, move.startZ = z0;
      move.endX = x1, move.endY = y1, move.endZ = z1;
      move.line = 3 * i + (z0 == 0.0 ? 1 : 2);
      addMoveToPicture(picture, move, "N1X1000");
      length += std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (z1 - z0) * (z1 - z0));
    };
    linear(x, y, 0.0, x + 10.0, y, 0.0);                      // from where the last move ended
    linear(x + 10.0, y + 7.0, -5.0, x + 20.0, y + 7.0, 0.0);  // from elsewhere, and deeper
    BlockMove feed;
    feed.feedChanged = true;
    feed.feed = 100.0 + i;
    feed.line = 3 * i + 3;
    addMoveToPicture(picture, feed, "F1");
    x += 20.0;
    y += 7.0;
  }
  Console console;
  std::FILE* errors = std::tmpfile();
  openConsole(console, nullptr, errors);
  fs::path svg = dir / "moves.svg";
  EXPECT_TRUE(drawMovePicture(picture, svg.string(), "moves", console, {}));
  flushConsole(console);
  EXPECT_EQ(std::ftell(errors), 0);
  std::fclose(errors);
  EXPECT_TRUE(readFileBytes(svg).ends_with("</svg>\n"));
  const PathSummary& summary = picture.summary;
  EXPECT_EQ(summary.moves, 2 * cycles);
  EXPECT_NEAR(summary.length, length, 1e-9 * length);
  ASSERT_EQ(summary.levelCount, 2u);
  EXPECT_EQ(summary.lowestDepth, -5.0);
  EXPECT_EQ(summary.feedCount, maxListedFeeds);
  EXPECT_TRUE(summary.moreFeeds);
  EXPECT_EQ(summary.feeds[0], 100.0);
  EXPECT_EQ(summary.end.x, x);
  EXPECT_EQ(summary.end.y, y);
}

}  // namespace
