// The batch command line against the dialogue, and its usage errors.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// Tests call this again with one name inside loops and then compare or count every file in the
// folder, so they rely on getting a folder with nothing left from the previous call.
fs::path freshFolder(const std::string& name) {
  return scratchFolder("batch-" + name);
}

// Splits at any run of white space, so answers on one line and answers on separate lines come out
// alike. An empty answer leaves no word, which makes the count of words differ from the count of
// lines typed.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

/// A typed answer the batch option also takes: a finite single-precision number.
bool plainNumber(const std::string& text) {
  float value = 0;
  // from_chars takes neither leading blanks nor a plus sign, and reports a value too large for a
  // float, such as 1e39, as an error.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end pointer must reach the end of the text, or 2.5x would pass as 2.5. The finite check is
  // still needed because from_chars reads inf and nan without an error.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

/// Every file of a folder with its bytes.
std::map<std::string, std::string> folderContents(const fs::path& dir) {
  // Keys are paths relative to the folder, so two folders in different places compare equal when
  // their files do. The map sorts them, which removes the arbitrary order of the directory
  // iterator.
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    // Subfolders are walked but not recorded themselves: an empty one leaves no trace in the
    // result.
    if (entry.is_regular_file())
      contents[fs::relative(entry.path(), dir).string()] = readFileBytes(entry.path());
  }
  return contents;
}

// Runs each suitable golden case twice, once with its typed answers on standard input and once
// with the same answers turned into arguments, each in its own folder. The folders must then hold
// the same files with the same bytes.
TEST(Batch, WritesTheSameFilesAsTheDialogue) {
  // Counts the cases that got past the filters below. Without it the test would pass with nothing
  // compared if the golden folder were empty or each case were skipped.
  int compared = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(UP2CL_GOLDEN_DIR)) {
    const fs::path caseDir = entry.path();
    std::vector<std::string> answers = words(readFileBytes(caseDir / "stdin"));
    // Cases answered plainly: a name and three numbers, and a complete run.
    if (answers.size() != 4 || fs::exists(caseDir / "args") || fs::exists(caseDir / "status")) continue;
    // The dialogue may accept a number the -s option refuses; such a case would end the batch run
    // with a usage error, so it is left out.
    if (!plainNumber(answers[1]) || !plainNumber(answers[2]) || !plainNumber(answers[3])) continue;
    ProgramRun dialogue;
    dialogue.workDir = freshFolder("dialogue");
    dialogue.standardInput = readFileBytes(caseDir / "stdin");
    ProgramRun batch;
    batch.workDir = freshFolder("batch");
    // The dialogue asks for the name first and the point after it; here the three numbers are
    // joined by commas. Answers P.UP, 1, 2, 3 become -s 1,2,3 P.UP.
    batch.arguments = {"-s", answers[1] + "," + answers[2] + "," + answers[3], answers[0]};
    // Both runs get their own copy of the input, because the program writes its CL file into the
    // folder it works in and one run must not see the other's output.
    for (const ProgramRun* run : {&dialogue, &batch}) {
      if (fs::exists(caseDir / "input"))
        fs::copy(caseDir / "input", run->workDir, fs::copy_options::recursive);
    }
    // The dialogue ends with 0 even for a file the batch run calls unusable, so the two statuses
    // are checked apart and not against each other.
    ASSERT_EQ(runProgram(UP2CL_PROGRAM, dialogue).status, 0) << caseDir;
    // A batch run fails with a CL file it says must not be used (a circle outside XY), and writes it all the
    // same.
    ProgramResult batchResult = runProgram(UP2CL_PROGRAM, batch);
    // Whether the file is unusable is read from the batch run's own message. The status is thereby
    // tied to the message: 1 with it, 0 without it.
    bool unusable =
        batchResult.standardError.find(consoleText("использовать его нельзя")) != std::string::npos;
    ASSERT_EQ(batchResult.status, unusable ? 1 : 0) << caseDir << batchResult.standardError;
    // The copied inputs are in both maps too, so a run that changed its part program would show up
    // here as well.
    EXPECT_EQ(folderContents(batch.workDir), folderContents(dialogue.workDir)) << caseDir;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

// A single dash stands for standard input as the file and for standard output as the value of
// --output, so nothing may appear in the working folder.
TEST(Batch, ReadsStandardInputAndWritesStandardOutput) {
  ProgramRun run;
  run.workDir = freshFolder("streams");
  run.arguments = {"--start=1,2,3", "--output", "-", "-"};
  // Words are increments in hundredths of a millimetre: from X 1.00 the word X100 leads to 2.00.
  // The second block ends where it starts, so it is refused as a full circle and adds no line to
  // the CL file.
  run.standardInput = "G1X100\r\nG2X0Y0\r\n";
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  // A refused block is reported as an error, yet the run still counts as a success.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standardOutput,
            "2 3 ##\r\n      FROM/1.00,2.00,3.00\r\n      GOTO/2.00,2.00,3.00\r\n      FINI");
  // With the CL file on standard output, messages must go to standard error alone. The dash takes
  // the place of the file name, and 2 is the line of the refused block.
  EXPECT_EQ(result.standardError,
            consoleText("-:2: ошибка: полная окружность: G2X0Y0 - удалите кадр из УП\n"));
  EXPECT_TRUE(fs::is_empty(run.workDir));
}

TEST(Batch, OutputOptionNamesTheClFile) {
  ProgramRun run;
  run.workDir = freshFolder("output");
  writeFileBytes(run.workDir / "P.UP", "G1X100\r\n");
  // The name after -o is used as given, with no _t.dat added, and -q drops the line that reports
  // the written file.
  run.arguments = {"-q", "-o", "cl.txt", "P.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(readFileBytes(run.workDir / "cl.txt"),
            "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      GOTO/1.00,0.00,0.00\r\n      FINI");
}

// One wrong command line and the first line of its message. The second line, the hint, is the same
// for each case and is added by the test.
struct UsageCase {
  std::vector<std::string> arguments;
  std::string firstLine;
};

// The rows also fix details of the parser. 1e39 is refused because it exceeds single precision;
// -qs is two short options in one word, with the next argument as the value of -s; a long option
// given as --name=value is named in the message without its value. Where --plot meets both --arcs
// and --tolerance, the first one typed is named.
TEST(Batch, UsageErrorsExitWithTwoAndAHint) {
  // clang-format off
  const UsageCase cases[] = {
      {{"-x", "P.UP"}, "up2cl: неизвестный параметр -x"},
      {{"--bogus", "P.UP"}, "up2cl: неизвестный параметр --bogus"},
      {{"P.UP", "-s"}, "up2cl: параметру -s нужно значение"},
      {{"-s", "1,2", "P.UP"}, "up2cl: неверная начальная точка «1,2»: нужны три числа X,Y,Z в мм"},
      {{"-s", "1,2,3,4", "P.UP"}, "up2cl: неверная начальная точка «1,2,3,4»: нужны три числа X,Y,Z в мм"},
      {{"-s", "1,inf,3", "P.UP"}, "up2cl: неверная начальная точка «1,inf,3»: нужны три числа X,Y,Z в мм"},
      {{"-s", "1,1e39,3", "P.UP"}, "up2cl: неверная начальная точка «1,1e39,3»: нужны три числа X,Y,Z в мм"},
      {{"-s", "1,2.5x,3", "P.UP"}, "up2cl: неверная начальная точка «1,2.5x,3»: нужны три числа X,Y,Z в мм"},
      {{"-s", "1,,3", "P.UP"}, "up2cl: неверная начальная точка «1,,3»: нужны три числа X,Y,Z в мм"},
      {{"-s", "+-1,0,0", "P.UP"}, "up2cl: неверная начальная точка «+-1,0,0»: нужны три числа X,Y,Z в мм"},
      {{"--quiet=1", "P.UP"}, "up2cl: параметру --quiet значение не нужно"},
      {{"--bogus=1", "P.UP"}, "up2cl: неизвестный параметр --bogus"},
      {{"--arcs", "spline", "P.UP"}, "up2cl: неверный вид дуг «spline»: нужен arcslp, circle или lines"},
      {{"--tolerance", "0", "P.UP"}, "up2cl: неверный допуск «0»: нужно положительное число мм"},
      {{"--tolerance=-1", "P.UP"}, "up2cl: неверный допуск «-1»: нужно положительное число мм"},
      {{"--tolerance", "nan", "P.UP"}, "up2cl: неверный допуск «nan»: нужно положительное число мм"},
      {{"--plot", "-"}, "up2cl: --plot смотрит начало CL-файла и читает его с начала: стандартный ввод (-) не подходит"},
      {{"--svg", "-o", "-", "P.UP"}, "up2cl: --svg называет рисунок по CL-файлу, а у стандартного вывода нет имени"},
      {{"-q"}, "up2cl: не задан ни один файл УП"},
      {{"-o", "x.dat", "P.UP", "Q.UP"}, "up2cl: --output допустим только с одним файлом"},
      {{"-"}, "up2cl: для чтения УП из стандартного ввода (-) нужен --output"},
      {{"-o", "", "P.UP"}, "up2cl: неверное имя выходного файла «»"},
      {{"-o", "x.dat", "-d", ".", "P.UP"}, "up2cl: --output и --output-dir вместе не допустимы"},
      {{"-d", "P.UP", "P.UP"}, "up2cl: нет папки «P.UP» для --output-dir"},
      {{"--cl", "iso", "P.UP"}, "up2cl: неверный вид CL-файла «iso»: нужен legacy или apt"},
      {{"--to=ngc", "P.UP"}, "up2cl: неверный вид вывода «ngc»: нужен cl, gcode или up"},
      {{"--cl", "apt", "--eol", "cr", "P.UP"}, "up2cl: неверный конец строки «cr»: нужен crlf или lf"},
      {{"--cl", "apt", "--arcs", "arcslp", "P.UP"},
       "up2cl: --arcs arcslp только в CL-файле по умолчанию (--cl legacy)"},
      {{"--arcs=arcslp", "--to", "gcode", "P.UP"},
       "up2cl: --arcs arcslp только в CL-файле по умолчанию (--cl legacy)"},
      {{"--to", "gcode", "--cl", "apt", "P.UP"}, "up2cl: --cl задаёт вид CL-файла, а --to gcode пишет G-код"},
      {{"--eol", "lf", "P.UP"}, "up2cl: --eol только с --cl apt или --to gcode"},
      {{"--tolerance", "0.1", "P.UP"},
       "up2cl: --tolerance только с --arcs circle или lines (ARCSLP/ пишет каждую дугу)"},
      {{"--feed", "0", "--to", "gcode", "P.UP"}, "up2cl: неверная подача «0»: нужно положительное число мм/мин"},
      {{"--feed=-5", "--to", "gcode", "P.UP"}, "up2cl: неверная подача «-5»: нужно положительное число мм/мин"},
      {{"--feed", "100", "--cl", "apt", "P.UP"}, "up2cl: --feed только с --to gcode"},
      {{"--tool", "6,4", "P.UP"},
       "up2cl: неверный инструмент «6,4»: нужны диаметр D и радиус скругления R (от 0 до D/2) в мм: D[,R]"},
      {{"--tool=0", "P.UP"},
       "up2cl: неверный инструмент «0»: нужны диаметр D и радиус скругления R (от 0 до D/2) в мм: D[,R]"},
      {{"--tool", "6,", "P.UP"},
       "up2cl: неверный инструмент «6,»: нужны диаметр D и радиус скругления R (от 0 до D/2) в мм: D[,R]"},
      {{"--tool", "6,-1", "P.UP"},
       "up2cl: неверный инструмент «6,-1»: нужны диаметр D и радиус скругления R (от 0 до D/2) в мм: D[,R]"},
      {{"--plot", "--tool", "6", "P.UP"}, "up2cl: --tool задаёт перевод УП, а --plot рисует готовый CL-файл"},
      // A conversion option with --plot would be ignored: the picture alone, status 0, is not what was asked.
      {{"--plot", "--to", "gcode", "P.UP"}, "up2cl: --to задаёт перевод УП, а --plot рисует готовый CL-файл"},
      {{"--cl=apt", "--plot", "P.UP"}, "up2cl: --cl задаёт перевод УП, а --plot рисует готовый CL-файл"},
      {{"--plot", "-qs", "1,2,3", "P.UP"}, "up2cl: -s задаёт перевод УП, а --plot рисует готовый CL-файл"},
      {{"--plot", "--arcs", "lines", "--tolerance", "1", "P.UP"},
       "up2cl: --arcs задаёт перевод УП, а --plot рисует готовый CL-файл"},
  };
  // clang-format on
  for (const UsageCase& c : cases) {
    ProgramRun run;
    run.workDir = freshFolder("usage");
    // The part program exists and is valid, so a run that missed the usage error would convert it
    // and leave a second file in the folder.
    writeFileBytes(run.workDir / "P.UP", "G1X100\r\n");
    run.arguments = c.arguments;
    ProgramResult result = runProgram(UP2CL_PROGRAM, run);
    EXPECT_EQ(result.status, 2) << c.firstLine;
    // Compared whole, so a second complaint about the same command line would fail the test.
    EXPECT_EQ(result.standardError, consoleText(c.firstLine + "\nПодробнее: up2cl --help\n"));
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(folderContents(run.workDir).size(), 1u) << c.firstLine;  // only P.UP: nothing converted
  }
}

TEST(Batch, SvgDrawsEveryClFileWritten) {
  ProgramRun run;
  run.workDir = freshFolder("svg");
  // The line ends at (10, 0) mm and the arc at (5, 5). With a radius of 5 mm about (5, 0) that is
  // a counterclockwise quarter turn.
  writeFileBytes(run.workDir / "P.UP", "G1X1000\r\nG3X-500Y500I500\r\n");
  run.arguments = {"--svg", "P.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 0);
  // The CL file is reported before the picture drawn from it.
  EXPECT_EQ(result.standardError,
            consoleText("Файл P_t.dat записан на диск!\nФайл P_t.svg записан на диск!\n"));
  std::string svg = readFileBytes(run.workDir / "P_t.svg");
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  // An SVG path arc is the letter A, two radii, a rotation, two flags of 0 or 1 and the end point.
  // An arc broken into short straight lines would have no such command.
  EXPECT_TRUE(std::regex_search(svg, std::regex("A[0-9.]+ [0-9.]+ 0 [01] [01] ")))
      << "the arc is drawn as an arc";
}

TEST(Batch, SvgTellsTheConversionsWarningsAndAnUnusableFile) {
  // A half circle the legacy rules mis-place and a circle in the XZ plane,
  // the warnings silenced: the picture says the file must not be used and,
  // as the console, counts no warning.
  ProgramRun run;
  run.workDir = freshFolder("svg-notes");
  writeFileBytes(run.workDir / "P.UP", "G2X2000Y0I1000\r\nG18G2X500Z500I100\r\n");
  run.arguments = {"-q", "-w", "--svg", "P.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  // Neither -q nor -w hides an error or softens the status: they drop the success lines and the
  // warnings only.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standardError,
            consoleText("P.UP:2: ошибка: дуга в плоскости XZ (G18) не переведена: файл P_t.dat использовать "
                        "нельзя\n"));
  std::string svg = readFileBytes(run.workDir / "P_t.svg");
  // The angle brackets make the match cover the whole text of an element, not a part of a longer
  // note.
  EXPECT_NE(svg.find(">CL-файл использовать нельзя!<"), std::string::npos);
  EXPECT_NE(svg.find(">Предупреждений при переводе УП: 0<"), std::string::npos);

  // The same CL file drawn on its own: the plotter cannot know either.
  run.arguments = {"-q", "--plot", "P_t.dat"};
  EXPECT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);  // drawing it is no use of it
  // Drawing P_t.dat writes P_t.svg again, over the picture made with the conversion, so the file
  // has to be read anew.
  svg = readFileBytes(run.workDir / "P_t.svg");
  EXPECT_EQ(svg.find("CL-файл использовать нельзя!"), std::string::npos);
  EXPECT_EQ(svg.find("Предупреждений"), std::string::npos);
}

TEST(Batch, SvgDrawsTheAptFormLikeTheLegacyOne) {
  // The same tool path in both CL forms gives the same picture, but for the
  // file's name and its numbers' decimals in the title block (arcs of at
  // most a half turn: a longer one is split at a point the forms round apart).
  std::string pictures[2];
  for (int apt = 0; apt < 2; ++apt) {
    ProgramRun run;
    run.workDir = freshFolder("svg-apt");
    // Two quarter turns of 5 mm radius: the first goes from (10, 0) to (5, 5) while sinking 1 mm,
    // the second clockwise on to (10, 10).
    writeFileBytes(run.workDir / "P.UP", "G1X1000F550\r\nG3X-500Y500Z-100I500\r\nG2X500Y500I500\r\n");
    // The arcslp kind exists in the legacy form only, so the legacy run is asked for circles, to
    // give both files arcs of a comparable kind.
    run.arguments = {"-q", "-w", "--svg", "--arcs", "circle", "P.UP"};
    if (apt == 1) run.arguments = {"-q", "-w", "--svg", "--cl", "apt", "P.UP"};
    ProgramResult result = runProgram(UP2CL_PROGRAM, run);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.standardError, "");
    pictures[apt] = readFileBytes(run.workDir / "P_t.svg");
  }
  // Equality alone would also hold for two pictures without arcs. One picture is searched for an
  // arc, and the comparison below extends the result to the other.
  EXPECT_TRUE(std::regex_search(pictures[1], std::regex("A[0-9.]+ [0-9.]+ 0 [01] [01] ")));
  EXPECT_EQ(pictures[1], pictures[0]);
}

TEST(Batch, TheToolGoesIntoEachFormAndItsPictures) {
  ProgramRun run;
  run.workDir = freshFolder("tool");
  writeFileBytes(run.workDir / "P.UP", "G1X1000F550\r\nG3X-500Y500I500\r\n");
  run.arguments = {"-q", "P.UP"};
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);
  // Later runs in this folder write P_t.dat again, so the bytes made without a tool are kept here
  // for the comparison.
  std::string legacy = readFileBytes(run.workDir / "P_t.dat");
  run.arguments = {"-q", "--tool", "6,0.5", "--svg", "--html", "P.UP"};
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);
  EXPECT_EQ(readFileBytes(run.workDir / "P_t.dat"), legacy);  // the legacy form has no place for it
  const std::string title = "Инструмент: D 6.00 мм, R 0.50 мм";
  EXPECT_NE(readFileBytes(run.workDir / "P_t.svg").find(">" + title + "<"), std::string::npos);
  // The page carries the tool as a quoted value in its data, with the same wording as the title
  // block of the SVG.
  EXPECT_NE(readFileBytes(run.workDir / "P_t.html").find("\"tool\":\"" + title + "\""), std::string::npos);
  run.arguments = {"-q", "--tool", "6,0.5", "--cl", "apt", "--eol", "lf", "P.UP"};
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);
  // The expected text is exactly 43 characters: 9 + 9 + 21 for the three lines with their line
  // feeds and 4 for FROM. It counts on --eol lf, since CRLF would shift it.
  EXPECT_EQ(readFileBytes(run.workDir / "P_t.dat").substr(0, 43),
            "PARTNO/P\nUNITS/MM\nCUTTER/6.0000,0.5000\nFROM");
  // With the diameter alone the corner radius is taken as 0, as the G-code comment below shows.
  run.arguments = {"-q", "--tool", "8", "--to", "gcode", "--eol", "lf", "P.UP"};
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);
  EXPECT_NE(readFileBytes(run.workDir / "P_t.ngc")
                .find("G21 G90 G17 G94\n(up2cl: tool diameter 8.0000 mm, corner radius 0.0000 mm)\n"),
            std::string::npos);
  // Without it nothing changes: no CUTTER/, no tool in the title block.
  run.arguments = {"-q", "--svg", "--cl", "apt", "P.UP"};
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);
  EXPECT_EQ(readFileBytes(run.workDir / "P_t.dat").find("CUTTER/"), std::string::npos);
  EXPECT_EQ(readFileBytes(run.workDir / "P_t.svg").find("Инструмент"), std::string::npos);
}

TEST(Batch, ThePictureOfAnAptFileShowsTheFeedsItsPostGets) {
  // The apt form leaves the invalid F250 out (the feed in force stays): so does its picture.
  ProgramRun run;
  run.workDir = freshFolder("apt-feeds");
  // In the pictures F550 shows as 50.0 and F612 as 120.0. The block with F250 stands between them,
  // so a feed let through would appear in the middle of the list.
  writeFileBytes(run.workDir / "P.UP", "G1X1000F550\r\nF250\r\nG1X1000\r\nF612\r\nG1X1000\r\n");
  run.arguments = {"-q", "--svg", "--cl", "apt", "P.UP"};
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);  // (a message, but not --strict)
  EXPECT_NE(readFileBytes(run.workDir / "P_t.svg").find(">Подачи: 50.0, 120.0<"), std::string::npos);
  // Without --cl the legacy form is written, and its picture does list 250.0, in the order the
  // feeds come in the program.
  run.arguments = {"-q", "--svg", "P.UP"};
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);
  EXPECT_NE(readFileBytes(run.workDir / "P_t.svg").find(">Подачи: 50.0, 250.0, 120.0<"), std::string::npos);
}

TEST(Batch, GcodeGoesToNameTNgcOrTheOutput) {
  ProgramRun run;
  run.workDir = freshFolder("gcode");
  writeFileBytes(run.workDir / "P.UP", "G1X100F550\r\n");
  run.arguments = {"--to", "gcode", "--eol", "lf", "P.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standardError, consoleText("Файл P_t.ngc записан на диск!\n"));
  // Compared whole: the start point becomes a rapid move, X100 the position X1.0000 and F550 the
  // feed F50.0000.
  EXPECT_EQ(readFileBytes(run.workDir / "P_t.ngc"),
            "(up2cl: converted from P.UP)\nG21 G90 G17 G94\n(up2cl: start point X0.0000 Y0.0000 Z0.0000)\n"
            "G0 X0.0000 Y0.0000 Z0.0000\nG1 X1.0000 Y0.0000 Z0.0000 F50.0000\nM2\n");
  run.arguments = {"-q", "--to", "gcode", "-o", "-", "P.UP"};
  result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 0);
  // No --eol this time, so lines end in CRLF and the last four characters are M2 and its line end.
  // Output shorter than that makes substr throw, which also fails the test.
  EXPECT_EQ(result.standardOutput.substr(result.standardOutput.size() - 4), "M2\r\n");
  EXPECT_EQ(folderContents(run.workDir).size(), 2u);  // P.UP and P_t.ngc
}

TEST(Batch, PlotNamesUnreadableLinesAndFails) {
  ProgramRun run;
  run.workDir = freshFolder("plot");
  writeFileBytes(run.workDir / "bad.dat",
                 "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      GOTO/1.00\r\n      FINI");
  run.arguments = {"-q", "--plot", "bad.dat"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standardError, consoleText("bad.dat:3: нераспознанная строка CL-файла\n"));
  // The picture is still drawn from the lines that could be read; only the status tells that
  // something was left out.
  EXPECT_TRUE(fs::exists(run.workDir / "bad.svg"));
}

TEST(Batch, PlotRefusesAPartProgramWithOneMessage) {
  ProgramRun run;
  run.workDir = freshFolder("plot-part-program");
  writeFileBytes(run.workDir / "P.UP", "G1X1000\r\nG3X-500Y500I500\r\nG1Z-100\r\nM02\r\n");
  // A readable CL file comes second, to show that refusing the first file does not end the run.
  writeFileBytes(run.workDir / "good.dat", "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      FINI");
  run.arguments = {"--plot", "P.UP", "good.dat"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 1);
  // The part program gets one line for the whole file, not one for each of its four blocks. The
  // closing count covers both files.
  EXPECT_EQ(result.standardError,
            consoleText("P.UP: не CL-файл: в его первых строках нет ни одной инструкции CL\n"
                        "Файл good.svg записан на диск!\n"
                        "up2cl: нарисовано файлов: 1; не нарисовано: 1\n"));
  EXPECT_FALSE(fs::exists(run.workDir / "P.UP.svg"));
  EXPECT_TRUE(fs::exists(run.workDir / "good.svg"));
}

TEST(Batch, PlotDrawsTheHugeCoordinatesTheConverterWrites) {
  // A 20-digit word gives a coordinate of 10^18 mm in the CL file (and a
  // radius as large): readable, drawn at ±10^9 mm with a note.
  ProgramRun run;
  run.workDir = freshFolder("plot-huge");
  writeFileBytes(
      run.workDir / "H.UP",
      "G1X99999999999999999999Y1\r\nG1X-99999999999999999999\r\nG2X100Y100I99999999999999999999\r\n");
  run.arguments = {"--svg", "H.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 0) << result.standardError;
  std::string cl = readFileBytes(run.workDir / "H_t.dat");
  // The word is about 10^20 hundredths, and the nearest single-precision number is
  // 100000002004087734272. Divided by 100 and written with 17 significant digits, it gives the
  // value searched for here.
  EXPECT_NE(cl.find("GOTO/1000000020040877300.00,0.01,0.00"), std::string::npos) << cl;
  // No line the converter wrote may be called unrecognized by the plotter, however large its
  // numbers.
  EXPECT_EQ(result.standardError.find(consoleText("нераспознанная")), std::string::npos)
      << result.standardError;
  EXPECT_NE(result.standardError.find(consoleText("Файл H_t.svg записан на диск!\n")), std::string::npos);
  std::string svg = readFileBytes(run.workDir / "H_t.svg");
  // The second block takes X back by the same amount, so the two lines out of range are the first
  // move and the one with the huge radius.
  EXPECT_NE(svg.find("строк с числами за ±10⁹, нарисованных на ±10⁹: 2"), std::string::npos);
  // The closing tag shows that the picture was written to its end.
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST(Batch, DoubleDashEndsTheOptions) {
  ProgramRun run;
  run.workDir = freshFolder("dashdash");
  // The file name itself begins with a dash and a valid option letter; without the double dash the
  // argument would be read as options.
  writeFileBytes(run.workDir / "-q.UP", "G1X100\r\n");
  run.arguments = {"--", "-q.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fs::exists(run.workDir / "-q_t.dat"));
}

TEST(Batch, HelpAndVersionGoToStandardOutput) {
  ProgramRun run;
  run.workDir = freshFolder("help");
  run.arguments = {"--help"};
  ProgramResult help = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.standardOutput.rfind(consoleText("Использование: up2cl [ПАРАМЕТРЫ] ФАЙЛ...\n"), 0), 0u);
  EXPECT_NE(help.standardOutput.find("--start X,Y,Z"), std::string::npos);
  // Every option of the README's table is in the help, by its exact name.
  std::istringstream readme(readFileBytes(fs::path(UP2CL_GOLDEN_DIR) / ".." / ".." / "README.md"));
  // Takes the first cell of a table row that begins with an option in code quotes; headings,
  // separators and other tables do not match.
  const std::regex optionRow("^\\| (`-[^|]*) \\|");
  // A name follows either the opening quote or a comma and a blank, so a cell with -s, --start
  // X,Y,Z yields -s and --start. The commas inside X,Y,Z have no dash after them and are passed
  // over.
  const std::regex optionName("`(-[-a-z]*)|, (-[-a-z]*)");
  int options = 0;
  for (std::string line; std::getline(readme, line);) {
    std::smatch row;
    if (!std::regex_search(line, row, optionRow)) continue;
    std::string cell = row[1];
    // The iterator refers to the text of cell, which therefore has to be a variable that outlives
    // the loop. The count goes up for each name, not for each row.
    for (std::sregex_iterator i(cell.begin(), cell.end(), optionName), end; i != end; ++i, ++options) {
      std::string name = (*i)[1].matched ? (*i)[1].str() : (*i)[2].str();
      // White space, a comma or the end must follow the name, so --output is not taken as found
      // merely because --output-dir is there.
      EXPECT_TRUE(std::regex_search(help.standardOutput, std::regex("(^|\\s)" + name + "([\\s,]|$)")))
          << name << " is in the README's option table but not in --help";
    }
  }
  // If the layout of the table changed, the patterns would match nothing and the loop would check
  // nothing; this lower bound makes that fail.
  EXPECT_GT(options, 15);
  run.arguments = {"-V"};
  ProgramResult version = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(version.status, 0);
  // Only the program's name is fixed, so a new version number does not break the test.
  EXPECT_EQ(version.standardOutput.rfind("up2cl ", 0), 0u);
}

#ifndef _WIN32
// Windows writes a redirected console in the OEM code page, where these
// letters depend on the system's language; the rule is the same there.
TEST(Batch, EchoedBlocksShowDosTextAsLetters) {
  ProgramRun run;
  run.workDir = freshFolder("dos-text");
  // A refused full circle echoes its block: a CP866 comment, then one in KOI8-R.
  const std::string cp866 = "N3G02X0Y0I1000(\x84\xA5\xE2\xA0\xAB\xEC)\r\n";
  // The same word as above in other bytes: the expected message is identical, and only the way to
  // read the bytes differs.
  const std::string koi8r = "N3G02X0Y0I1000(\xE4\xC5\xD4\xC1\xCC\xD8)\r\n";
  writeFileBytes(run.workDir / "D.UP", cp866);
  writeFileBytes(run.workDir / "K.UP", koi8r);
  run.arguments = {"-q", "D.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  // No encoding is named in this run, so the CP866 bytes have to be read correctly by default.
  EXPECT_NE(result.standardError.find("N3G02X0Y0I1000(Деталь) - удалите"), std::string::npos)
      << result.standardError;
  EXPECT_EQ(readFileBytes(run.workDir / "D_t.dat").find("Деталь"), std::string::npos)
      << "the CL file keeps bytes";

  run.arguments = {"-q", "--input-encoding", "KOI8-R", "K.UP"};
  result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_NE(result.standardError.find("N3G02X0Y0I1000(Деталь) - удалите"), std::string::npos)
      << result.standardError;

  run.arguments = {"--input-encoding", "NO-SUCH-CODE-PAGE", "K.UP"};
  result = runProgram(UP2CL_PROGRAM, run);
  // An unknown code page is a usage error like those in the table above, with status 2, and the
  // message names the value given.
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.standardError.find("«NO-SUCH-CODE-PAGE»"), std::string::npos) << result.standardError;

  // The dialogue echoes the block's bytes as they are, as it always has.
  run.arguments = {};
  // With no arguments the program asks for the file name and the three coordinates, which these
  // four lines answer.
  run.standardInput = "D.UP\n0\n0\n0\n";
  result = runProgram(UP2CL_PROGRAM, run);
  // The last two bytes, the line end, are cut off, and the raw CP866 bytes are looked for on
  // standard output, where the dialogue writes its messages.
  EXPECT_NE(result.standardOutput.find(cp866.substr(0, cp866.size() - 2)), std::string::npos);
}
#endif

}  // namespace
