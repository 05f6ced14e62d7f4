// The page of a run (--html) from the command line: its name and place, the
// CL file unchanged by it, and the page of a CL file (--plot --html).
#include <gtest/gtest.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string program =
    "N1G17G01F4612\r\nN2X2000Y1000\r\nN3G03X-1000Y1000I1000\r\nN4G02X0Y0J100\r\nN5G01X100F250\r\n";

TEST(Page, IsWrittenBesideTheClFileWhichStaysTheSame) {
  for (const std::vector<std::string>& form :
       {std::vector<std::string>{}, {"--arcs", "circle"}, {"--arcs", "lines"}}) {
    ProgramRun plain;
    plain.workDir = scratchFolder("page-plain");
    writeFileBytes(plain.workDir / "P.UP", program);
    plain.arguments = form;
    plain.arguments.insert(plain.arguments.end(), {"-q", "-s", "0,0,5", "P.UP"});
    ProgramResult plainResult = runProgram(UP2CL_PROGRAM, plain);

    ProgramRun paged = plain;
    paged.workDir = scratchFolder("page-paged");
    writeFileBytes(paged.workDir / "P.UP", program);
    paged.arguments.insert(paged.arguments.begin(), "--html");
    ProgramResult pagedResult = runProgram(UP2CL_PROGRAM, paged);

    EXPECT_EQ(pagedResult.status, 0);
    EXPECT_EQ(pagedResult.standardError, plainResult.standardError);  // the block messages, once each
    EXPECT_EQ(readFileBytes(paged.workDir / "P_t.dat"), readFileBytes(plain.workDir / "P_t.dat"));
    std::string page = readFileBytes(paged.workDir / "P_t.html");
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_TRUE(page.ends_with("</html>\n"));
    EXPECT_NE(page.find("N3G03X-1000Y1000I1000\t"), std::string::npos);
  }
}

TEST(Page, OfGcodeListsItsLinesAndDrawsItsPath) {
  ProgramRun plain;
  plain.workDir = scratchFolder("page-gcode-plain");
  writeFileBytes(plain.workDir / "P.UP", program);
  plain.arguments = {"-q", "--to", "gcode", "P.UP"};
  ASSERT_EQ(runProgram(UP2CL_PROGRAM, plain).status, 0);
  ProgramRun paged = plain;
  paged.workDir = scratchFolder("page-gcode");
  writeFileBytes(paged.workDir / "P.UP", program);
  paged.arguments = {"-q", "--to", "gcode", "--html", "--svg", "P.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, paged);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(readFileBytes(paged.workDir / "P_t.ngc"), readFileBytes(plain.workDir / "P_t.ngc"));
  std::string page = readFileBytes(paged.workDir / "P_t.ngc.html");
  EXPECT_TRUE(page.ends_with("</html>\n"));
  // The block's record: its text, its G-code line as written, its arc's numbers.
  std::size_t record = page.find("\nN3G03X-1000Y1000I1000\tG3 X");
  ASSERT_NE(record, std::string::npos);
  EXPECT_NE(page.find("\tA", record), std::string::npos);
  EXPECT_TRUE(fs::exists(paged.workDir / "P_t.ngc.svg"));
}

TEST(Page, OfALargeProgramWithItsOwnEncodingIsWholeOrAbsent) {
  // Beyond a thousand blocks the page is written by threads of its own. With
  // --input-encoding every block is decoded, by the page's thread and by the
  // picture: each needs a decoder of its own. A conversion that fails at the
  // end (an arc without a feed refuses the G-code file) must end the page's
  // threads before its file goes: nothing left, the failure said.
  std::string blocks;
  for (int i = 0; i < 3000; ++i) blocks += "N" + std::to_string(i) + "X10Y-10 (\xc4\xe5\xf2\xe0\xeb\xfc)\r\n";
  ProgramRun run;
  run.workDir = scratchFolder("page-large-encoding");
  writeFileBytes(run.workDir / "P.UP", "G01F550\r\n" + blocks + "G02X1000Y-1000I1000\r\n");
  writeFileBytes(run.workDir / "R.UP", blocks + "G02X1000Y-1000I1000\r\n");
  run.arguments = {"-q", "--svg", "--html", "--input-encoding", "CP1251", "P.UP"};
  ProgramResult drawn = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(drawn.status, 0) << drawn.standardError;
  EXPECT_TRUE(readFileBytes(run.workDir / "P_t.html").ends_with("</html>\n"));
  EXPECT_NE(readFileBytes(run.workDir / "P_t.html").find("Деталь"), std::string::npos);
  EXPECT_NE(readFileBytes(run.workDir / "P_t.svg").find("Деталь"), std::string::npos);

  run.arguments = {"-q", "--to", "gcode", "--html", "--svg", "--input-encoding", "CP1251", "R.UP"};
  ProgramResult refused = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.standardError.find("R.UP:3001:"), std::string::npos) << refused.standardError;
  for (const auto& entry : fs::directory_iterator(run.workDir)) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "P.UP" || name == "R.UP" || name.starts_with("P_t.")) << name;
  }
}

TEST(Page, NamesEveryFileWrittenAndFollowsOutput) {
  ProgramRun run;
  run.workDir = scratchFolder("page-names");
  writeFileBytes(run.workDir / "P.UP", program);
  run.arguments = {"--html", "--svg", "-o", "part.dat", "P.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.standardError.find(consoleText("Файл part.dat записан на диск!\nФайл part.html записан на "
                                                  "диск!\nФайл part.svg записан на диск!\n")),
            std::string::npos)
      << result.standardError;
  EXPECT_TRUE(fs::exists(run.workDir / "part.html"));
}

TEST(Page, OfACLFileWithPlot) {
  ProgramRun run;
  run.workDir = scratchFolder("page-plot");
  writeFileBytes(run.workDir / "P_t.dat",
                 "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      GOTO/1.00,2.00,3.00\r\nFINI\r\n");
  run.arguments = {"--plot", "--html", "P_t.dat"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standardError, consoleText("Файл P_t.html записан на диск!\n"));
  EXPECT_FALSE(fs::exists(run.workDir / "P_t.svg"));  // --plot --html draws the page alone
  EXPECT_NE(readFileBytes(run.workDir / "P_t.html").find("\"listingIsCl\":true"), std::string::npos);

  run.arguments = {"-q", "--plot", "--html", "--svg", "P_t.dat"};
  EXPECT_EQ(runProgram(UP2CL_PROGRAM, run).status, 0);
  EXPECT_TRUE(fs::exists(run.workDir / "P_t.svg"));
}

TEST(Page, IsNotWrittenToStandardOutput) {
  ProgramRun run;
  run.workDir = scratchFolder("page-stdout");
  writeFileBytes(run.workDir / "P.UP", program);
  run.arguments = {"--html", "-o", "-", "P.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.standardError,
            consoleText(
                "up2cl: --html пишет страницу в файл, а не в стандартный вывод\nПодробнее: up2cl --help\n"));
}

TEST(Page, APageThatCannotBeWrittenIsReportedAndTheClFileStillWritten) {
  ProgramRun run;
  run.workDir = scratchFolder("page-blocked");
  writeFileBytes(run.workDir / "P.UP", program);
  fs::create_directory(run.workDir / "P_t.html");
  run.arguments = {"-q", "--html", "P.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.standardError.find(consoleText("P_t.html: Не может записать выходной файл")),
            std::string::npos);
  EXPECT_EQ(readFileBytes(run.workDir / "P_t.dat").substr(0, 6), "2 3 ##");
  EXPECT_TRUE(readFileBytes(run.workDir / "P_t.dat").ends_with("FINI"));
}

TEST(Page, AndPictureShowTheMessagesTheConsoleSaysWithOrWithoutWarnings) {
  // A half circle and a block delete are warned about, a full circle is
  // refused. The page and the picture's title block count and list what the
  // console says: with -w the warnings are on none of them, the error stays.
  const std::string warned = consoleText(": предупреждение: ");
  for (bool silenced : {false, true}) {
    ProgramRun run;
    run.workDir = scratchFolder("page-warnings");
    writeFileBytes(run.workDir / "P.UP", "G02X2000Y0I1000\r\n/G1X100\r\nG02X0Y0I500\r\n");
    run.arguments = {"--html", "--svg", "P.UP"};
    if (silenced) run.arguments.insert(run.arguments.begin(), "-w");
    ProgramResult result = runProgram(UP2CL_PROGRAM, run);
    ASSERT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.standardError.find(warned) == std::string::npos, silenced) << result.standardError;
    std::string page = readFileBytes(run.workDir / "P_t.html");
    std::string svg = readFileBytes(run.workDir / "P_t.svg");
    EXPECT_NE(page.find(silenced ? "\"messages\":1," : "\"messages\":3,"), std::string::npos) << silenced;
    // Said, not left to be guessed from a count: the warnings were hidden.
    EXPECT_NE(page.find(silenced ? "\"warningsHidden\":true" : "\"warningsHidden\":false"),
              std::string::npos);
    // The half circle's record: its bit and numbers, or nothing.
    EXPECT_EQ(page.find("\t32,10.00,30.00\n") == std::string::npos, silenced);
    EXPECT_EQ(page.find("/G1X100\t=\tL21.00,0.00,0.00\t256\n") == std::string::npos, silenced);
    EXPECT_NE(page.find("G02X0Y0I500\t\t\t2\n"), std::string::npos);  // the refused block, with or without
    EXPECT_NE(svg.find(silenced ? "Предупреждений при переводе УП: не показаны (-w)<"
                                : "Предупреждений при переводе УП: 2<"),
              std::string::npos);
  }
}

}  // namespace
