// The page of a run: its records come from the one conversion loop, carry
// each block's text, CL statements, steps and notes, and the page holds
// nothing that reaches outside it.
#include "plot/html_page.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cl/cl_statements.h"
#include "console_text.h"
#include "driver/conversion_run.h"
#include "io/console.h"
#include "state/converter_state.h"

namespace {

namespace fs = std::filesystem;

/// A conversion in memory with its page: the CL text and the page.
struct PagedRun {
  std::string cl;
  std::string page;
};

PagedRun convertWithPage(std::string_view program, ArcOutput arcs = ArcOutput::arcslp,
                         std::FILE* clFile = nullptr) {
  Console console;
  openConsole(console, nullptr, nullptr);
  ConverterState state;
  state.console = &console;
  state.arcOutput = arcs;
  state.arcTolerance = 0.00001;
  state.outputPath = "PART_t.dat";
  HtmlPage page;
  startHtmlPage(page, "PART.UP", false);
  beginConversion(state, memoryReader(program), clFile, "PART.UP");
  convertFromStart(state, 0.0f, 0.0f, 5.0f, &page);
  OutputFile noFile;
  finishConversion(state, noFile);
  finishHtmlPage(page, state.outputPath);
  return {takeSinkText(state.output), takeSinkText(page.out)};
}

/// The record lines of a page.
std::vector<std::string> recordsOf(const std::string& page) {
  constexpr std::string_view start = "<script type=\"text/plain\" id=\"up2cl-records\">\n";
  std::size_t from = page.find(start);
  std::size_t to = page.find("</script>", from);
  std::vector<std::string> records;
  std::istringstream lines(page.substr(from + start.size(), to - from - start.size()));
  for (std::string line; std::getline(lines, line);) records.push_back(line);
  return records;
}

TEST(HtmlPage, EachBlockIsARecordOfItsTextStatementsStepsAndNotes) {
  const std::string program =
      "N1G17G01F4612\r\n"
      "N2X2000Y1000\r\n"
      "N3G03X-1000Y1000I1000\r\n"
      "N4G02X0Y0J100\r\n"
      "N5G01X100F250\r\n"
      "\r\n"
      "N7G18G02X100Z100I100\r\n";
  PagedRun run = convertWithPage(program);
  std::vector<std::string> records = recordsOf(run.page);
  const std::vector<std::string> expected = {
      // The start: header and FROM/ on line 0; a line that begins like a
      // number and is no GOTO/ has its first character escaped.
      "\t\\2 3 ##|      FROM/0.00,0.00,5.00\tS0,0,5\t\t0",
      // Blocks whose statements the page spells from their steps: "=" and
      // the steps with the statements' own numbers. A FEDRAT/ alone, a
      // six-blank GOTO/, an ARCSLP/ and its TAB GOTO/ (the end point, the
      // centre beside them, radius, start and end angle, sense).
      "N1G17G01F4612\t=\tF120.0",
      "N2X2000Y1000\t=\tL20.00,10.00,5.00",
      "N3G03X-1000Y1000I1000\t=\tR10.00,20.00,5.00,10,10,10.00,0.00,90.00,C",
      // A full circle is refused: no statement, note 2.
      "N4G02X0Y0J100\t\t\t2",
      // An invalid feed is written as its code: note 1, with the code and the feed written.
      "N5G01X100F250\t=\tF250.0 L11.00,20.00,5.00\t1,250,250.0",
      "",
      // A circle outside the XY plane: note 8, nothing drawn.
      "N7G18G02X100Z100I100\t\t\t8",
  };
  EXPECT_EQ(records, expected);
  // The same CL text as a conversion without a page.
  Console console;
  openConsole(console, nullptr, nullptr);
  EXPECT_EQ(run.cl, convertInMemory(program, 0.0f, 0.0f, 5.0f, console));
}

TEST(HtmlPage, TextsAreEscapedSoThatTheyCannotEndTheirElement) {
  // '<', '\', '|', TAB, a control byte, U+FFFE (no character: XML forbids
  // it) and a Cyrillic letter kept whole; a block that is not UTF-8 is old
  // DOS text, shown in CP866.
  PagedRun run =
      convertWithPage(std::string("N1X1</script>\\|\t\x01\xef\xbf\xbe\xd0\x96\r\n"
                                  "N2X1(\x84\x85\x92\x80\x8b\xff)\r\n"));
  std::vector<std::string> records = recordsOf(run.page);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1], "N1X1\\x3c/script>\\\\\\p\\t\\x01\\?\xd0\x96\t=\tL0.01,0.00,5.00");
  EXPECT_EQ(records[2], "N2X1(ДЕТАЛ\xc2\xa0)\t=\tL0.02,0.00,5.00");
}

TEST(HtmlPage, ABlockLongerThanTheSinkKeepsAllItsStatements) {
  // A quarter circle of 1 m radius at a tolerance of 0.01 µm: some 5,600
  // GOTO/ points from one block, beyond one write of the CL file.
  const std::string program = "N1G17G02X100000Y100000I100000\r\nN2G01X100\r\n";
  std::FILE* clFile = std::tmpfile();
  ASSERT_NE(clFile, nullptr);
  PagedRun run = convertWithPage(program, ArcOutput::lines, clFile);
  std::fflush(clFile);
  std::rewind(clFile);
  std::string written;
  for (int c; (c = std::fgetc(clFile)) != EOF;) written.push_back(static_cast<char>(c));
  std::fclose(clFile);
  written += run.cl;  // FINI is still pending when the page is done

  Console console;
  openConsole(console, nullptr, nullptr);
  ConverterState plain;
  plain.console = &console;
  plain.arcOutput = ArcOutput::lines;
  plain.arcTolerance = 0.00001;
  beginConversion(plain, memoryReader(program), nullptr, "PART.UP");
  convertFromStart(plain, 0.0f, 0.0f, 5.0f);
  OutputFile noFile;
  finishConversion(plain, noFile);
  EXPECT_EQ(written, sinkText(plain.output));
  ASSERT_GT(written.size(), sinkFlushSize);

  std::vector<std::string> records = recordsOf(run.page);
  ASSERT_EQ(records.size(), 3u);
  std::size_t gotoLines = 0;
  for (std::size_t at = 0; (at = written.find("      GOTO/", at)) != std::string::npos; ++at) ++gotoLines;
  const std::string& arc = records[1];
  std::size_t pieces = static_cast<std::size_t>(std::count(arc.begin(), arc.end(), '|')) + 1;
  EXPECT_EQ(pieces, gotoLines - 1);  // every GOTO/ of the arc; the last one is block 2's
  // Its step is the arc the chords follow, drawn from its numbers.
  EXPECT_TRUE(arc.ends_with("\tA1000,1000,,1000,0,1000,3.141593,-1.570796")) << arc.substr(arc.rfind('\t'));
}

TEST(HtmlPage, ALargeProgramsRecordsWrittenBesideTheConversionComeInOrder) {
  // Beyond a thousand blocks threads of the page's own write the
  // records: every block's, once, in order, with its steps, the feed blocks
  // and the arcs among them.
  std::string program;
  const int blocks = 12 * 1024 + 17;  // more batches than are ever in memory at once
  for (int n = 1; n <= blocks; ++n) {
    program += "N" + std::to_string(n) +
               (n % 3 == 0   ? "G02X100Y100I100"
                : n % 7 == 0 ? "G01X-50F550"
                             : "G01Y" + std::to_string(n % 50)) +
               "\r\n";
  }
  PagedRun run = convertWithPage(program);
  std::vector<std::string> records = recordsOf(run.page);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(blocks) + 1);
  for (int n = 1; n <= blocks; ++n) {
    const std::string& record = records[static_cast<std::size_t>(n)];
    std::string start = "N" + std::to_string(n) + "G0";
    ASSERT_EQ(record.substr(0, start.size()), start) << n;
    EXPECT_NE(record.find(n % 3 == 0   ? "\t=\tR"
                          : n % 7 == 0 ? "\t=\tF50.0 L"
                                       : "\t=\tL"),
              std::string::npos)
        << record;
  }
  EXPECT_NE(run.page.find("\"moves\":" + std::to_string(blocks) + ","), std::string::npos);
}

TEST(HtmlPage, ThePageIsSelfContained) {
  PagedRun run = convertWithPage("N1G01X100Y100F550\r\nN2G02X100Y-100I100\r\n");
  const std::string& page = run.page;
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none'"), std::string::npos);
  for (std::string_view outside : {"://", " src=", " href=", "@import", "url("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  std::size_t opened = 0, closed = 0;
  for (std::size_t at = 0; (at = page.find("<script", at)) != std::string::npos; ++at) ++opened;
  for (std::size_t at = 0; (at = page.find("</script>", at)) != std::string::npos; ++at) ++closed;
  EXPECT_EQ(opened, 4u);  // title, records, summary, the script itself
  EXPECT_EQ(closed, opened);
  EXPECT_TRUE(page.ends_with("</html>\n"));
  EXPECT_NE(page.find("\"moves\":2,\"arcs\":1,"), std::string::npos);
  EXPECT_NE(page.find("\"start\":[0,0,5]"), std::string::npos);
}

class HtmlBackplot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("up2cl-page-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string draw(const std::string& cl, bool& ok) {
    std::ofstream(dir / "PART_t.dat", std::ios::binary) << cl;
    std::FILE* errors = std::tmpfile();
    ok = drawHtmlBackplot((dir / "PART_t.dat").string(), (dir / "PART_t.html").string(), errors);
    std::rewind(errors);
    std::string reported;
    for (int c; (c = std::fgetc(errors)) != EOF;) reported.push_back(static_cast<char>(c));
    std::fclose(errors);
    return reported;
  }

  std::string page() {
    std::ifstream in(dir / "PART_t.html", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir;
};

TEST_F(HtmlBackplot, ACLFilesLinesAreTheListingAndItsProblemsAreListed) {
  bool ok = true;
  std::string reported = draw(
      "2 3 ##\r\n      FROM/0.00,0.00,5.00\r\n      GOTO/10.00,0.00,5.00\r\nJUNK\r\n"
      "      ARCSLP/START,270.00,ENDARC,0.00,RADIUS,10.00,CCLW\r\n\tGOTO/20.00,10.00,5.00\r\nFINI\r\n",
      ok);
  EXPECT_FALSE(ok);
  std::string path = (dir / "PART_t.dat").string();
  EXPECT_EQ(reported, inConsoleEncoding(path + ":4: нераспознанная строка CL-файла\n"));
  std::vector<std::string> records = recordsOf(page());
  const std::vector<std::string> expected = {
      "\\2 3 ##\t\t\t\t1",
      "      FROM/0.00,0.00,5.00\t\tS0,0,5",
      "10.00,0.00,5.00\t\tL10,,",
      "JUNK\t\tPнераспознанная\\_строка\\_CL-файла",
      // The circle statement's line has no step; the arc belongs to its GOTO/.
      "\\A270.00,0.00,10.00,C",
      "\\G20.00,10.00,5.00\t\tA20,10,,10,10,10,4.712389,1.570796",
      "FINI",
  };
  EXPECT_EQ(records, expected);
}

TEST_F(HtmlBackplot, ACLFileWithoutFiniGetsARecordSayingSo) {
  bool ok = true;
  std::string reported = draw("2 3 ##\r\n      FROM/0.00,0.00,5.00\r\n      GOTO/10.00,0.00,5.00\r\n", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(reported, inConsoleEncoding((dir / "PART_t.dat").string() + ":4: нет FINI: CL-файл оборван\n"));
  std::vector<std::string> records = recordsOf(page());
  ASSERT_EQ(records.size(), 4u);
  EXPECT_TRUE(records[3].starts_with("\t\tP")) << records[3];
}

}  // namespace
