// The apt form as CL posts read it: a post that ignores FROM/ and takes the
// tool to be at 0,0,0 until the first GOTO/, computing each CIRCLE/'s I and J
// from where it thinks the tool is, and a post that writes every FEDRAT/ it
// meets as the control's F word.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

std::vector<double> numbersAfter(const std::string& line, std::size_t from) {
  std::vector<double> numbers;
  std::istringstream fields(line.substr(from));
  for (std::string field; std::getline(fields, field, ',');) numbers.push_back(std::stod(field));
  return numbers;
}

/// The apt CL file of `program` converted from `start`.
std::string aptOf(const std::string& program, const std::string& start) {
  ProgramRun run;
  run.workDir = scratchFolder("apt-post");
  writeFileBytes(run.workDir / "P.UP", program);
  run.arguments = {"-q", "-w", "--cl", "apt", "--eol", "lf", "-s", start, "P.UP"};
  ProgramResult result = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(result.status, 0) << result.standardError;
  std::string cl = readFileBytes(run.workDir / "P_t.dat");
  fs::remove_all(run.workDir);
  return cl;
}

struct PostArc {
  double i, j;  // from the point the post takes the tool to be at
  double radius;
};

/// The arcs as a post that never reads FROM/ makes them.
std::vector<PostArc> arcsIgnoringFrom(const std::string& cl) {
  std::vector<PostArc> arcs;
  double x = 0, y = 0;
  std::istringstream lines(cl);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("GOTO/")) {
      std::vector<double> p = numbersAfter(line, 5);
      x = p.at(0), y = p.at(1);
    } else if (line.starts_with("CIRCLE/")) {
      std::vector<double> c = numbersAfter(line, 7);
      arcs.push_back({c.at(0) - x, c.at(1) - y, c.at(6)});
    }
  }
  return arcs;
}

TEST(AptPosts, APostThatIgnoresFromStartsTheFirstArcAtTheStartPoint) {
  // The first move of the program is an arc: its centre lies 5 mm left of the start point.
  for (const char* start : {"10,20,5", "0,0,0", "-250.5,1e3,-2"}) {
    SCOPED_TRACE(start);
    std::vector<PostArc> arcs = arcsIgnoringFrom(aptOf("G03X-500Y500I500F550\n", start));
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(arcs[0].i, -5, 1e-4);
    EXPECT_NEAR(arcs[0].j, 0, 1e-4);
    EXPECT_NEAR(std::hypot(arcs[0].i, arcs[0].j), arcs[0].radius, 1e-4);  // the post's start is on the circle
  }
}

TEST(AptPosts, EveryFeedAPostMeetsIsPositiveAndTheOthersAreNamed) {
  std::string cl = aptOf("G1X100F550\nF0\nG1X100\nF-550\nG1X100\nF250\nG1X100\nF612\nG1X100\n", "0,0,0");
  std::vector<std::string> fedrats, notes;
  std::istringstream lines(cl);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("FEDRAT/")) fedrats.push_back(line);
    if (line.starts_with("PPRINT/")) notes.push_back(line);
  }
  EXPECT_EQ(fedrats, (std::vector<std::string>{"FEDRAT/50.0000,MMPM", "FEDRAT/120.0000,MMPM"}));
  EXPECT_EQ(notes,
            (std::vector<std::string>{"PPRINT/LINE 2: FEED 0 LEFT OUT, THE FEED IN FORCE STAYS",
                                      "PPRINT/LINE 4: FEED CODE -550 INVALID, THE FEED IN FORCE STAYS",
                                      "PPRINT/LINE 6: FEED CODE 250 INVALID, THE FEED IN FORCE STAYS"}));
}

}  // namespace
