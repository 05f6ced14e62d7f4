// Reading CL statements into path steps: arcs as the converter writes them,
// the degenerate arcs of the legacy rules, and lines that cannot be read.
#include "plot/cl_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/plot_messages.h"

namespace {

std::vector<PathStep> readAll(std::string_view text) {
  ClReader reader = memoryClReader(text);
  std::vector<PathStep> steps;
  PathStep step;
  while (readStep(reader, step)) {
    steps.push_back(step);
  }
  return steps;
}

/// The one arc step of "FROM/0,0,0", `statements`, FINI.
PathStep onlyArc(const std::string& statements) {
  std::vector<PathStep> steps =
      readAll("2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n" + statements + "      FINI");
  EXPECT_EQ(steps.size(), 2u) << statements;
  if (steps.size() < 2 || steps[1].kind != StepKind::arc) {
    ADD_FAILURE() << "no arc read from " << statements;
    return {};
  }
  return steps[1];
}

struct ArcCase {
  std::string circle;  // the circle statement, from 0,0,0
  std::string end;     // the point of the GOTO after it
  double centreX, centreY, startAngle, sweep;
  bool endOnCircle;  // the GOTO point is where the circle piece ends
};

void expectArc(const ArcCase& c) {
  // ARCSLP is followed by a TAB-indented GOTO, CIRCLE by a plain one.
  std::string gotoIndent = c.circle.starts_with("ARCSLP") ? "\t" : "      ";
  std::string statements = "      " + c.circle + "\r\n" + gotoIndent + "GOTO/" + c.end + "\r\n";
  PathStep step = onlyArc(statements);
  EXPECT_NEAR(step.arc.centreX, c.centreX, 1e-7) << statements;
  EXPECT_NEAR(step.arc.centreY, c.centreY, 1e-7) << statements;
  EXPECT_NEAR(step.arc.startAngle, c.startAngle, 1e-6) << statements;
  EXPECT_NEAR(step.arc.sweep, c.sweep, 1e-6) << statements;
  EXPECT_EQ(!apartOnCircle(arcEnd(step.arc, step.to.z), step.to, step.arc.radius), c.endOnCircle)
      << statements;
}

TEST(ClReader, TheEightQuarterCirclesOfTheConverter) {
  // G03/G02 with X±500 Y±500 and I or J 500 from 0,0, as up2cl writes them.
  // clang-format off
  const ArcCase cases[] = {
      {"ARCSLP/START,0.00,ENDARC,90.00,RADIUS,5.00,CCLW", "-5.00,5.00,0.00", -5, 0, 0, 90, true},
      {"ARCSLP/START,90.00,ENDARC,180.00,RADIUS,5.00,CCLW", "-5.00,-5.00,0.00", 0, -5, 90, 90, true},
      {"ARCSLP/START,180.00,ENDARC,270.00,RADIUS,5.00,CCLW", "5.00,-5.00,0.00", 5, 0, 180, 90, true},
      {"ARCSLP/START,270.00,ENDARC,360.00,RADIUS,5.00,CCLW", "5.00,5.00,0.00", 0, 5, 270, 90, true},
      {"ARCSLP/START,180.00,ENDARC,90.00,RADIUS,5.00,CLW", "5.00,5.00,0.00", 5, 0, 180, -90, true},
      {"ARCSLP/START,90.00,ENDARC,0.00,RADIUS,5.00,CLW", "5.00,-5.00,0.00", 0, -5, 90, -90, true},
      {"ARCSLP/START,360.00,ENDARC,270.00,RADIUS,5.00,CLW", "-5.00,-5.00,0.00", -5, 0, 360, -90, true},
      {"ARCSLP/START,270.00,ENDARC,180.00,RADIUS,5.00,CLW", "-5.00,5.00,0.00", 0, 5, 270, -90, true},
  };
  // clang-format on
  for (const ArcCase& c : cases) expectArc(c);
}

TEST(ClReader, DegenerateArcsOfTheLegacyRules) {
  // clang-format off
  const ArcCase cases[] = {
      // Half circles come with equal angles: the piece ends where the GOTO lies.
      {"ARCSLP/START,0.00,ENDARC,0.00,RADIUS,5.00,CCLW", "-10.00,0.00,0.00", -5, 0, 0, 180, true},
      {"ARCSLP/START,180.00,ENDARC,180.00,RADIUS,5.00,CLW", "10.00,0.00,0.00", 5, 0, 180, -180, true},
      // Equal angles back at the start point: a full turn.
      {"ARCSLP/START,90.00,ENDARC,90.00,RADIUS,5.00,CLW", "0.00,0.00,0.00", 0, -5, 90, -360, true},
      // Radius 0: no circle, only the piece to the end point.
      {"ARCSLP/START,90.00,ENDARC,135.00,RADIUS,0.00,CCLW", "-3.00,-3.00,0.00", 0, 0, 90, 0, false},
      // Angles that do not lead to the GOTO: the circle as written, which misses it.
      {"ARCSLP/START,90.00,ENDARC,180.00,RADIUS,5.00,CCLW", "0.00,-5.00,0.00", 0, -5, 90, 90, false},
      {"ARCSLP/START,90.00,ENDARC,63.43,RADIUS,5.00,CCLW", "-5.00,5.00,0.00", 0, -5, 90, 333.43, false},
      // Two decimals: the end 0.01 mm off the circle is still on it.
      {"ARCSLP/START,0.00,ENDARC,90.00,RADIUS,7.07,CCLW", "-7.06,7.08,0.00", -7.07, 0, 0, 90, true},
  };
  // clang-format on
  for (const ArcCase& c : cases) expectArc(c);
}

TEST(ClReader, CircleStatementsWithTheirGoto) {
  // clang-format off
  const ArcCase cases[] = {
      {"CIRCLE/-5.00,0.00,0.00,0.00,0.00,1.00,5.00", "-5.00,5.00,0.00", -5, 0, 0, 90, true},
      {"CIRCLE/5.00,0.00,0.00,0.00,0.00,-1.00,5.00", "5.00,5.00,0.00", 5, 0, 180, -90, true},
      {"CIRCLE/0.00,5.00,0.00,0.00,0.00,1.00,5.00", "0.00,10.00,-1.00", 0, 5, -90, 180, true},
      {"CIRCLE/0.00,5.00,0.00,0.00,0.00,-1.00,5.00", "0.00,0.00,0.00", 0, 5, -90, -360, true},
      // An end point beyond the circle in the start's direction: no sweep.
      {"CIRCLE/0.00,-5.00,0.00,0.00,0.00,1.00,5.00", "0.00,10.00,0.00", 0, -5, 90, 0, false},
  };
  // clang-format on
  for (const ArcCase& c : cases) expectArc(c);
}

struct StepExpectation {
  StepKind kind;
  long line;
  std::string_view problem = {};
};

TEST(ClReader, StatementsAndProblemsInOrder) {
  struct Case {
    std::string text;
    std::vector<StepExpectation> steps;
  };
  using enum StepKind;
  // clang-format off
  const Case cases[] = {
      {"2 3 ##\r\n      FROM/1.00,2.00,3.00\r\n      FEDRAT/120.0\r\n      GOTO/4.00,2.00,3.00\r\n      FINI",
       {{start, 2}, {feed, 3}, {line, 4}}},
      // LF alone ends a line too; blank lines are passed over.
      {"2 3 ##\n\n      FROM/0.00,0.00,0.00\n      FINI\n", {{start, 3}}},
      // Bad lines are named and the reading goes on.
      {"2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      GOTO/1.00,2.00\r\n      GOTO/1.00,nan,3.00\r\n"
       "      GOTO/1.00,2.00,3.00,4.00\r\n      GOTOX/1.00,2.00,3.00\r\n2 3 ##\r\n      "
       "GOTO/1.00,2.00,3.00\r\n"
       "      FINI",
       {{start, 2},
        {problem, 3, plotMessages::unreadableLine},
        {problem, 4, plotMessages::unreadableLine},
        {problem, 5, plotMessages::unreadableLine},
        {problem, 6, plotMessages::unreadableLine},
        {problem, 7, plotMessages::unreadableLine},
        {line, 8}}},
      // A circle statement without its GOTO: the next line is still read.
      {"      FROM/0.00,0.00,0.00\r\n      ARCSLP/START,0.00,ENDARC,90.00,RADIUS,5.00,CCLW\r\n"
       "      FEDRAT/50.0\r\n      ARCSLP/START,0.00,ENDARC,90.00,RADIUS,5.00,CCLW\r\n      FINI",
       {{start, 1},
        {problem, 3, plotMessages::arcWithoutEnd},
        {feed, 3},
        {problem, 5, plotMessages::arcWithoutEnd}}},
      // A circle in another plane, or a sense that is not written so.
      {"      FROM/0.00,0.00,0.00\r\n      CIRCLE/0.00,0.00,0.00,0.00,1.00,0.00,5.00\r\n"
       "      ARCSLP/START,0.00,ENDARC,90.00,RADIUS,5.00,CW\r\n      FINI",
       {{start, 1}, {problem, 2, plotMessages::unreadableLine}, {problem, 3, plotMessages::unreadableLine}}},
      // A GOTO before any FROM is where the path starts.
      {"      GOTO/1.00,1.00,1.00\r\n      GOTO/2.00,1.00,1.00\r\n      FINI", {{start, 1}, {line, 2}}},
      // A file cut short has no FINI; the lines after FINI are not drawn.
      {"2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      GOTO/1.00,0.0",
       {{start, 2}, {problem, 3, plotMessages::unreadableLine}, {problem, 4, plotMessages::missingFini}}},
      {"      FROM/0.00,0.00,0.00\r\n      FINI\r\n\r\n      GOTO/1.00,1.00,1.00\r\n      "
       "GOTO/2.00,1.00,1.00",
       {{start, 1}, {problem, 4, plotMessages::textAfterFini}}},
      {"      FROM/0.00,0.00,0.00\r\n" + std::string(maxClLineLength + 10, ' ') + "FINI\r\n      FINI",
       {{start, 1}, {problem, 2, plotMessages::unreadableLine}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<PathStep> steps = readAll(c.text);
    ASSERT_EQ(steps.size(), c.steps.size()) << c.text;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].kind, c.steps[i].kind) << c.text << " step " << i;
      EXPECT_EQ(steps[i].line, c.steps[i].line) << c.text << " step " << i;
      EXPECT_EQ(steps[i].problem, c.steps[i].problem) << c.text << " step " << i;
    }
  }
}

TEST(ClReader, NumbersBeyondTheLimitAreTakenAtIt) {
  // The converter writes float-range coordinates for huge words; the
  // picture draws them at ±maxClNumber and says so. A number beyond the
  // double range is no number.
  std::vector<PathStep> steps = readAll(
      "      FROM/1000000000.00,-1000000000.00,0.00\r\n"
      "      GOTO/1000000000000000000000000000000000000000.00,0.00,0.00\r\n"
      "      GOTO/0.00,-1000000000.01,0.00\r\n"
      "      FEDRAT/10000000000.0\r\n      ARCSLP/START,0.00,ENDARC,90.00,RADIUS,1000000001.00,CCLW\r\n"
      "\tGOTO/0.00,0.00,0.00\r\n      GOTO/1" +
      std::string(400, '0') + ".00,0.00,0.00\r\n      FINI");
  ASSERT_EQ(steps.size(), 6u);
  const StepKind kinds[] = {StepKind::start, StepKind::line, StepKind::line,
                            StepKind::feed,  StepKind::arc,  StepKind::problem};
  const bool clamped[] = {false, true, true, true, true, false};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].kind, kinds[i]) << "step " << i;
    EXPECT_EQ(steps[i].clamped, clamped[i]) << "step " << i;
  }
  EXPECT_EQ(steps[1].to.x, maxClNumber);
  EXPECT_EQ(steps[2].to.y, -maxClNumber);
  EXPECT_EQ(steps[3].feed, maxClNumber);
  EXPECT_EQ(steps[4].arc.radius, maxClNumber);
  EXPECT_EQ(steps[5].line, 7);
}

TEST(ClReader, LineNumbersGoPastTwoToThe31) {
  // A file of 2 GiB of line ends gets there: a 32-bit count (long on
  // Windows) would overflow.
  ClReader reader = memoryClReader("      GOTO/1.00,1.00,1.00\r\n\r\n");
  reader.lineNumber = 2147483646;
  PathStep step;
  ASSERT_TRUE(readStep(reader, step));
  EXPECT_EQ(step.line, 2147483647);
  ASSERT_TRUE(readStep(reader, step));
  EXPECT_EQ(step.problem, plotMessages::missingFini);
  EXPECT_EQ(step.line, 2147483649);
}

TEST(ClReader, MovesCarryTheirStartAndEnd) {
  std::vector<PathStep> steps = readAll(
      "      FROM/1.00,2.00,3.00\r\n      GOTO/4.00,5.00,6.00\r\n"
      "      ARCSLP/START,0.00,ENDARC,90.00,RADIUS,5.00,CCLW\r\n\tGOTO/-1.00,10.00,6.00\r\n"
      "      FROM/0.00,0.00,0.00\r\n      FINI");
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[1].from.x, 1.0);
  EXPECT_EQ(steps[1].to.z, 6.0);
  EXPECT_EQ(steps[2].from.y, 5.0);
  EXPECT_EQ(steps[2].to.x, -1.0);
  EXPECT_EQ(steps[2].line, 4);
  EXPECT_EQ(steps[3].kind, StepKind::start);  // a second FROM/ is a jump, not a move
}

}  // namespace

TEST(ClReader, APartProgramDoesNotBeginAsAClFile) {
  std::string junk;
  for (int i = 0; i < clProbeLines - 1; ++i) junk += "N" + std::to_string(i) + " G1 X100 F550\r\n\r\n";
  struct Case {
    std::string text;
    bool clFile;
  };
  const Case cases[] = {
      {"2 3 ##\r\n", true},  // the header alone
      {"\r\n\r\n      FROM/0.00,0.00,0.00\r\n", true},
      {"      FINI", true},
      {"%\r\nG1X1000\r\nG3X-500Y500I500\r\nM02\r\n", false},
      {"", false},
      {"\r\n\r\n\r\n", false},
      {"G1X1000\r\n2 3 ##\r\n", false},  // the header belongs on line 1
      // Lines with text that are no statement before the first one; blank
      // lines do not count.
      {junk + "      GOTO/1.00,1.00,1.00\r\n", true},
      {junk + "G1\r\n      GOTO/1.00,1.00,1.00\r\n", false},
      {junk + "      FEDRAT/120.0\r\n", true},
  };
  for (const Case& c : cases) {
    ClReader reader = memoryClReader(c.text);
    EXPECT_EQ(beginsAsClFile(reader), c.clFile) << c.text;
  }
}

namespace {

TEST(ClReader, TheAptFormsRapidToItsStartNotesAndToolAreNoSteps) {
  std::vector<PathStep> steps = readAll(
      "PARTNO/P\nUNITS/MM\nCUTTER/6.0000,0.5000\nFROM/1.0000,2.0000,3.0000\nRAPID\nGOTO/"
      "1.0000,2.0000,3.0000\n"
      "PPRINT/LINE 1: FEED 0 LEFT OUT, THE FEED IN FORCE STAYS\nRAPID\nGOTO/4.0000,2.0000,3.0000\n"
      "GOTO/4.0000,2.0000,3.0000\nFINI\n");
  ASSERT_EQ(steps.size(), 3u);  // the start, the rapid move elsewhere, the GOTO/ of no length
  EXPECT_EQ(steps[0].kind, StepKind::start);
  EXPECT_EQ(steps[1].kind, StepKind::line);
  EXPECT_EQ(steps[1].line, 9);
  EXPECT_EQ(steps[2].kind, StepKind::line);
  EXPECT_EQ(steps[2].line, 10);
}

}  // namespace
