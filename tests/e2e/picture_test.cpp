// The SVG picture as a browser shows it: direction arrows in both views, a
// title on each move naming its block (hovered in the browser), X labels
// that stay apart on wide parts, and colours fixed by the Z values whatever
// the form of the arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

/// A move's element: its class, path data and title.
struct TitledMove {
  std::string style;
  std::string data;
  std::string title;
};

std::vector<TitledMove> titledMoves(const std::string& svg) {
  static const std::regex element(R"re(<path class="([^"]*)" d="([^"]*)"><title>([^<]*)</title></path>)re");
  std::vector<TitledMove> moves;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    moves.push_back({(*it)[1], (*it)[2], (*it)[3]});
  }
  return moves;
}

struct Box {
  double left, top, right, bottom;
};

/// The frames of the plan view and the side view, in that order.
std::vector<Box> frames(const std::string& svg) {
  static const std::regex frame(
      R"re(<rect class="frame" x="([-0-9.]+)" y="([-0-9.]+)" width="([0-9.]+)" height="([0-9.]+)")re");
  std::vector<Box> boxes;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), frame); it != std::sregex_iterator(); ++it) {
    double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
    boxes.push_back({x, y, x + std::stod((*it)[3]), y + std::stod((*it)[4])});
  }
  return boxes;
}

/// The tips of the direction arrows.
std::vector<std::pair<double, double>> arrowTips(const std::string& svg) {
  static const std::regex arrow(R"re(<path class="a [^"]*" d="M([-0-9.]+) ([-0-9.]+)L)re");
  std::vector<std::pair<double, double>> tips;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), arrow); it != std::sregex_iterator(); ++it) {
    tips.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  }
  return tips;
}

/// The picture of `program` converted with --svg and `options` in `folder`.
std::string drawnPicture(const std::string& program, const std::vector<std::string>& options,
                         const fs::path& folder, const std::string& picture = "P_t.svg") {
  ProgramRun run;
  run.workDir = folder;
  writeFileBytes(run.workDir / "P.UP", program);
  run.arguments = options;
  run.arguments.insert(run.arguments.begin(), {"-q", "-w", "--svg"});
  run.arguments.push_back("P.UP");
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 0) << result.standardError;
  return readFileBytes(run.workDir / picture);
}

TEST(Picture, ExampleHasArrowsInBothViewsAndATitleOnEveryMove) {
  ProgramRun run;
  run.workDir = scratchFolder("picture-example");
  fs::copy_file(fs::path(UP2CL_EXAMPLES_DIR) / "DETAL1.UP", run.workDir / "DETAL1.UP");
  run.arguments = {"-q", "--svg", "DETAL1.UP"};
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);
  std::string svg = readFileBytes(run.workDir / "DETAL1_t.svg");
#ifndef _WIN32
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    std::string command = "xmllint --noout '" + (run.workDir / "DETAL1_t.svg").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
#endif
  std::vector<Box> views = frames(svg);
  ASSERT_EQ(views.size(), 2u);
  int inView[2] = {0, 0};
  for (auto [x, y] : arrowTips(svg)) {
    for (int v = 0; v < 2; ++v) {
      const Box& b = views[static_cast<std::size_t>(v)];
      inView[v] += x >= b.left && x <= b.right && y >= b.top && y <= b.bottom ? 1 : 0;
    }
  }
  EXPECT_GE(inView[0], 8) << "arrows along the plan's path";
  EXPECT_GE(inView[1], 3) << "arrows along the side view's path";

  // Every move is titled, and a title's text is its block's line.
  // (The legend's swatches, drawn with "h", have none.)
  EXPECT_FALSE(std::regex_search(svg, std::regex(R"re(<path class="(z[0-7]|off)" d="[^"h]*"/>)re")));
  std::vector<std::string> lines;
  std::string program = readFileBytes(run.workDir / "DETAL1.UP");
  for (std::size_t at = 0; at < program.size();) {
    std::size_t end = program.find('\n', at);
    std::string line = program.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end == std::string::npos ? program.size() : end + 1;
  }
  // One block: "строка N: text"; pieces merged over several: "строки N–M:
  // first text … last text".
  static const std::regex single("строка ([0-9]+): (.*)");
  static const std::regex merged("строки ([0-9]+)–([0-9]+): (.*) … (.*)");
  std::vector<TitledMove> moves = titledMoves(svg);
  ASSERT_GE(moves.size(), 15u);  // 13 moves in two views, the plunges invisible in the plan
  for (const TitledMove& move : moves) {
    std::smatch m;
    if (std::regex_match(move.title, m, merged)) {
      std::size_t first = std::stoul(m[1]), last = std::stoul(m[2]);
      ASSERT_TRUE(first < last && last <= lines.size()) << move.title;
      EXPECT_EQ(m[3], lines[first - 1]) << move.title;
      EXPECT_EQ(m[4], lines[last - 1]) << move.title;
      continue;
    }
    ASSERT_TRUE(std::regex_match(move.title, m, single)) << move.title;
    std::size_t line = std::stoul(m[1]);
    ASSERT_LE(line, lines.size());
    EXPECT_EQ(m[2], lines[line - 1]) << move.title;
  }
}

TEST(Picture, TitlesNameTheBlockOrTheClLine) {
  // Line 2 is blank and line 4 gives no CL line; the moves of lines 1 and 3
  // lie on one line and are merged into one piece.
  const std::string program = "G1X1000F550\n\nX2000\nM03\nG3X-500Y500I500\nG1Y1000Z-200\nM30\n";
  fs::path folder = scratchFolder("picture-titles");
  std::string svg = drawnPicture(program, {}, folder);
  std::vector<std::string> titles;
  for (const TitledMove& move : titledMoves(svg)) titles.push_back(move.title);
  const std::vector<std::string> converted = {"строки 1–3: G1X1000F550 … X2000", "строка 5: G3X-500Y500I500",
                                              "строки 1–3: G1X1000F550 … X2000", "строка 5: G3X-500Y500I500",
                                              "строка 6: G1Y1000Z-200",          "строка 6: G1Y1000Z-200"};
  EXPECT_EQ(titles, converted);

  // The CL file drawn on its own: its lines and statements.
  ProgramRun run;
  run.workDir = folder;
  run.arguments = {"-q", "--plot", "P_t.dat"};
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);
  titles.clear();
  for (const TitledMove& move : titledMoves(readFileBytes(run.workDir / "P_t.svg")))
    titles.push_back(move.title);
  const std::vector<std::string> alone = {
      "строки 4–5: GOTO/10.00,0.00,0.00 … GOTO/30.00,0.00,0.00",
      "строка 7: ARCSLP/START,0.00,ENDARC,90.00,RADIUS,5.00,CCLW GOTO/25.00,5.00,0.00",
      "строки 4–5: GOTO/10.00,0.00,0.00 … GOTO/30.00,0.00,0.00",
      "строка 7: ARCSLP/START,0.00,ENDARC,90.00,RADIUS,5.00,CCLW GOTO/25.00,5.00,0.00",
      "строка 8: GOTO/25.00,15.00,-2.00",
      "строка 8: GOTO/25.00,15.00,-2.00"};
  EXPECT_EQ(titles, alone);
}

TEST(Picture, ColoursFollowTheZValuesInEveryFormOfArcs) {
  // Two helices and a full circle at depth: written as chords, a helix has
  // a new depth at every point, yet its block keeps one colour.
  const std::string program =
      "G1X2000Y1000F550\nZ-500\nG2X1000Y-1000Z-300I1000\nG2X-1000Y-1000J1000\nG1X-1000\n"
      "G3X-1000Y1000Z200J1000\nG1Z1300\nM30\n";
  std::map<long long, std::string> colours[3];  // block line → class (a merged run: each of its lines)
  std::string legends[3];
  const char* forms[3] = {"arcslp", "circle", "lines"};
  for (int f = 0; f < 3; ++f) {
    std::string svg = drawnPicture(program, {"--arcs", forms[f]},
                                   scratchFolder(std::string("picture-colours-") + forms[f]));
    static const std::regex lines("строк(а|и) ([0-9]+)(–([0-9]+))?: .*");
    for (const TitledMove& move : titledMoves(svg)) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(move.title, m, lines)) << move.title;
      long long first = std::stoll(m[2]);
      long long last = m[4].matched ? std::stoll(m[4]) : first;
      for (long long line = first; line <= last && move.style != "off"; ++line) {
        auto [at, added] = colours[f].emplace(line, move.style);
        EXPECT_EQ(at->second, move.style) << forms[f] << ": one colour for line " << line;
      }
    }
    std::smatch legend;
    EXPECT_TRUE(std::regex_search(svg, legend, std::regex("<style>[^]*?</style>"))) << forms[f];
    legends[f] = legend.str();
  }
  EXPECT_EQ(colours[0].size(), 7u);  // the blocks with moves
  EXPECT_EQ(colours[1], colours[0]);
  EXPECT_EQ(colours[2], colours[0]);
  EXPECT_EQ(legends[1], legends[0]);
  EXPECT_EQ(legends[2], legends[0]);
  // Levels 0, -5, -6 (the end of line 6) and -8: line 3 from -5 to -8 is
  // at the deepest; line 7 rises from -6.
  EXPECT_EQ(colours[0][3], "z3");
  EXPECT_EQ(colours[0][7], "z2");
}

TEST(Picture, TickLabelsStayApartAndOnThePage) {
  // Each label's box from its anchor and its characters (11 px digits are at
  // most 7 px wide in the fonts named, and 11 px high); neighbours keep a
  // gap: the column labels side by side, the row labels of a view one above
  // the other. The row labels end at the frame and must start on the page.
  struct Case {
    const char* what;
    std::string cl;
  };
  const std::string head = "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n";
  const Case cases[] = {
      {"far from the origin",
       "2 3 ##\r\n      FROM/123456700.00,0.00,0.00\r\n      GOTO/123456710.00,3.00,-1.00\r\n"
       "      FINI\r\n"},
      {"a metre wide and flat", head + "      GOTO/1000.00,2.00,-1.00\r\n      FINI\r\n"},
      {"far from the origin, a millimetre wide (labels with decimals)",
       "2 3 ##\r\n      FROM/123456700.00,0.00,0.00\r\n      GOTO/123456700.90,0.20,-1.00\r\n      FINI\r\n"},
      {"negative and fine",
       "2 3 ##\r\n      FROM/-99999.00,0.00,0.00\r\n      GOTO/-99990.50,0.50,-0.10\r\n      FINI\r\n"},
      // A side view as low as it gets, whose Z range holds one label at the
      // usual step: the finer step must still keep its labels apart.
      {"far and long, a low side view",
       "2 3 ##\r\n      FROM/774430694.43,-15.91,1595.10\r\n      GOTO/774423347.83,-7594.84,1643.42\r\n"
       "      FINI\r\n"},
      {"far below, Y and Z beyond -10^8",
       "2 3 ##\r\n      FROM/148779389.73,-104.60,-123456776.87\r\n"
       "      GOTO/148887650.00,-667010.39,-123456783.70\r\n      FINI\r\n"},
      {"at the drawing's limits",
       "2 3 ##\r\n      FROM/-999999999.00,-999999999.00,-999999999.00\r\n"
       "      GOTO/999999999.00,999999999.00,999999999.00\r\n      FINI\r\n"},
  };
  static const std::regex label(
      R"re(<text x="([-0-9.]+)" y="([-0-9.]+)" class="tick (mid|end)">([^<]*)</text>)re");
  for (const Case& c : cases) {
    ProgramRun run;
    run.workDir = scratchFolder("picture-labels");
    writeFileBytes(run.workDir / "W_t.dat", c.cl);
    run.arguments = {"-q", "--plot", "W_t.dat"};
    ASSERT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0) << c.what;
    std::string svg = readFileBytes(run.workDir / "W_t.svg");
    std::map<std::string, std::vector<std::pair<double, double>>> columns;  // y → (left, right)
    std::map<std::string, std::vector<std::pair<double, double>>> rows;     // x → (top, bottom)
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it) {
      double x = std::stod((*it)[1]);
      double y = std::stod((*it)[2]);
      double width = 7.0 * static_cast<double>((*it)[4].length());
      if ((*it)[3] == "mid") {
        columns[(*it)[2]].emplace_back(x - width / 2.0, x + width / 2.0);
      } else {
        rows[(*it)[1]].emplace_back(y - 11.0, y);
        EXPECT_GE(x - width, 0.0) << c.what << ": row label " << (*it)[4] << " on the page";
      }
    }
    EXPECT_EQ(columns.size(), 2u) << c.what << ": labels under the plan and under the side view";
    for (const auto& [y, boxes] : columns) {
      EXPECT_GE(boxes.size(), 2u) << c.what;
      for (std::size_t i = 1; i < boxes.size(); ++i) {
        EXPECT_GE(boxes[i].first - boxes[i - 1].second, 4.0) << c.what << " at y " << y << ", label " << i;
      }
    }
    EXPECT_EQ(rows.size(), 1u) << c.what << ": the rows of both views end at the frames' left edge";
    for (auto& [x, boxes] : rows) {
      std::sort(boxes.begin(), boxes.end());
      EXPECT_GE(boxes.size(), 4u) << c.what << ": two rows a view at least";
      for (std::size_t i = 1; i < boxes.size(); ++i) {
        EXPECT_GE(boxes[i].first - boxes[i - 1].second, 2.0) << c.what << ": rows at y " << boxes[i].second;
      }
    }
  }
}

TEST(Picture, DrawnFromTheConversionItselfWhereverTheProgramComesFrom) {
  // The picture is drawn from the moves of the conversion: a part program
  // read from standard input or from a FIFO draws at once, its moves titled
  // with its blocks, the same moves as from a file.
  const std::string program = "N1G1X1000F550\nN2G3X-500Y500I500\nN3G1Y1000Z-200\nN4G2X500Y-500J500\nN5M30\n";
  fs::path folder = scratchFolder("picture-sources");
  std::vector<TitledMove> fromFile = titledMoves(drawnPicture(program, {}, folder));
  ASSERT_GE(fromFile.size(), 6u);
  EXPECT_EQ(fromFile[0].title, "строка 1: N1G1X1000F550");

  ProgramRun piped;
  piped.workDir = folder;
  piped.standardInput = program;
  piped.arguments = {"-q", "-w", "--svg", "-o", "S.dat", "-"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, piped);
  EXPECT_EQ(result.status, 0) << result.standardError;
  std::vector<TitledMove> fromInput = titledMoves(readFileBytes(folder / "S.svg"));
  ASSERT_EQ(fromInput.size(), fromFile.size());
  for (std::size_t k = 0; k < fromFile.size(); ++k) {
    EXPECT_EQ(fromInput[k].title, fromFile[k].title);
    EXPECT_EQ(fromInput[k].data, fromFile[k].data);
  }
#ifndef _WIN32
  // The converter opens the FIFO once: a writer that writes the program
  // once is all it needs.
  std::string fifo = (folder / "F.UP").string();
  fs::remove(fifo);
  ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
  std::string command = "cd '" + folder.string() + "' && { printf '" + std::string("%s") + "' '" + program +
                        "' > F.UP & } && timeout 20 '" + std::string(UP2CL_PROGRAM) + "' -q -w --svg F.UP";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<TitledMove> fromFifo = titledMoves(readFileBytes(folder / "F_t.svg"));
  ASSERT_EQ(fromFifo.size(), fromFile.size());
  for (std::size_t k = 0; k < fromFile.size(); ++k) {
    EXPECT_EQ(fromFifo[k].title, fromFile[k].title);
  }
#endif
}

TEST(Picture, OfGcodeShowsThePathOfTheGcode) {
  // With a feed in force the G-code cuts the arcs about the centres the
  // blocks meant, as the apt form's CIRCLE/ does: the same picture. Without
  // one its straight moves are rapid, and so are they drawn; an arc there
  // takes the feed of --feed (without it the G-code is refused).
  const std::string program = "G1X1000F550\nG3X-500Y500I500\nG1Y1000Z-200\nG2X500Y-500J500\nG1X-500Y-500\n";
  std::vector<TitledMove> apt =
      titledMoves(drawnPicture(program, {"--cl", "apt"}, scratchFolder("picture-apt")));
  std::vector<TitledMove> gcode =
      titledMoves(drawnPicture(program, {"--to", "gcode"}, scratchFolder("picture-gcode"), "P_t.ngc.svg"));
  ASSERT_EQ(gcode.size(), apt.size());
  for (std::size_t k = 0; k < apt.size(); ++k) {
    EXPECT_EQ(gcode[k].data, apt[k].data) << apt[k].title;
  }
  std::string rapid =
      drawnPicture("G1X-500Y500\n", {"--to", "gcode"}, scratchFolder("picture-rapid"), "P_t.ngc.svg");
  EXPECT_EQ(rapid.find(" A"), std::string::npos);
  EXPECT_EQ(titledMoves(rapid).size(), 2u);  // one straight move, in each view
  std::string fed = drawnPicture("G3X-500Y500I500\n", {"--to", "gcode", "--feed", "100"},
                                 scratchFolder("picture-feed"), "P_t.ngc.svg");
  EXPECT_TRUE(std::regex_search(fed, std::regex("[0-9]A[0-9]")));  // the arc, at the feed of --feed
}

TEST(Picture, SeveralFilesAtOnceGiveWhatOneAtATimeGives) {
  // -j with --svg and --html: the same console text and the same files.
  std::string outputs[2], consoles[2];
  for (int k = 0; k < 2; ++k) {
    ProgramRun run;
    run.workDir = scratchFolder(k == 0 ? "picture-j1" : "picture-j4");
    std::vector<std::string> names;
    for (int n = 0; n < 6; ++n) {
      std::string name = "P" + std::to_string(n) + ".UP";
      std::string program =
          "G1X1000F550\nG3X-500Y500I500\nG2X0Y0I500\nG1Y" + std::to_string(100 * n) + "Z-200\n";
      for (int b = 0; b < 300 * n; ++b) program += b % 3 ? "G1X10Y-7\n" : "G3X-500Y500I500\n";
      writeFileBytes(run.workDir / name, program);
      names.push_back(name);
    }
    run.arguments = {"-j", k == 0 ? "1" : "4", "--svg", "--html"};
    run.arguments.insert(run.arguments.end(), names.begin(), names.end());
    ProgramResult result = runProgram(UP2CL_PROGRAM, run);
    EXPECT_EQ(result.status, 0);
    consoles[k] = result.standardOutput + "|" + result.standardError;
    for (const std::string& name : names) {
      std::string base = name.substr(0, name.size() - 3);
      for (const char* extension : {"_t.dat", "_t.svg", "_t.html"}) {
        outputs[k] += base + extension + ":" + readFileBytes(run.workDir / (base + extension)) + "\n";
      }
    }
  }
  EXPECT_NE(consoles[0].find("P5_t.svg"), std::string::npos);
  EXPECT_EQ(consoles[1], consoles[0]);
  EXPECT_TRUE(outputs[1] == outputs[0]);
}

}  // namespace

namespace {

#ifndef _WIN32
TEST(Picture, HostileNamesAndBlocksStillMakeXmlAndDosTextShowsAsLetters) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xmllint is not installed (Debian: libxml2-utils)";
  }
  // Names and blocks holding what XML has no character for: C0 controls,
  // U+FFFE and U+FFFF (EF BF BE/BF), a lone surrogate (ED A0 80) and bytes
  // that are no UTF-8, beside XML's own special characters.
  const std::vector<std::string> names = {"A\x01\x1b<&>'\"", "\xef\xbf\xbe\xef\xbf\xbf",
                                          "\xed\xa0\x80\xff\x84"};
  const std::string program =
      "N1G1X100(\x01\x02\x1b[2J\x7f)\r\nN2Y100(\xef\xbf\xbe\xef\xbf\xbf)\r\nN3X100(\xed\xa0\x80<&>)\r\n"
      "N4Y100(\x84\x85\x92\x80\x8b\x9c)\r\n";
  for (const std::string& name : names) {
    ProgramRun run;
    run.workDir = scratchFolder("picture-hostile");
    writeFileBytes(run.workDir / (name + ".UP"), program);
    run.arguments = {"-q", "-w", "--svg", name + ".UP"};
    ASSERT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);
    fs::path svg = run.workDir / (name + "_t.svg");
    fs::path copy = run.workDir / "picture.svg";
    fs::copy_file(svg, copy, fs::copy_options::overwrite_existing);
    std::string command = "xmllint --noout '" + copy.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // The block of DOS text is titled with its letters.
    EXPECT_NE(readFileBytes(copy).find("N4Y100(ДЕТАЛЬ)"), std::string::npos);
  }
}
#endif

}  // namespace
