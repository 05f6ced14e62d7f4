// The move each block's emission records: what its written statements mean,
// checked against the statements themselves where they carry the numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "blocks/block_interpretation.h"
#include "cl/arc_centre.h"
#include "cl/arc_move.h"
#include "cl/block_emission.h"
#include "io/console.h"
#include "state/converter_state.h"

namespace {

struct Emitted {
  BlockMove move;
  std::string statements;  // what the block wrote
};

struct Setting {
  float x = 0.0f, y = 0.0f, z = 0.0f;  // start point, mm
  ArcOutput arcs = ArcOutput::arcslp;
  OutputProfile profile = OutputProfile::legacy;
  bool checked = true;  // a batch run's checks
};

/// Emits `blocks` one after the other from the start point, as the block
/// loop does, and keeps each block's move and statements.
std::vector<Emitted> emitted(const std::vector<std::string>& blocks, Setting run = {}) {
  Console console;
  ConverterState state;
  state.console = &console;
  state.arcOutput = run.arcs;
  state.profile = run.profile;
  state.warnings.checked = run.checked;
  state.move.wanted = true;
  setStartPoint(state, run.x, run.y, run.z);
  std::vector<Emitted> out;
  long long line = 0;
  for (const std::string& block : blocks) {
    std::size_t before = state.output.used;
    state.blockText = block;
    state.blockLine = ++line;
    interpretBlock(state, block);
    emitBlock(state);
    out.push_back({state.move, std::string(sinkText(state.output).substr(before))});
    resetBlockFields(state);
  }
  return out;
}

void expectPoint(const BlockMove& m, double sx, double sy, double sz, double ex, double ey, double ez) {
  EXPECT_DOUBLE_EQ(m.startX, sx);
  EXPECT_DOUBLE_EQ(m.startY, sy);
  EXPECT_DOUBLE_EQ(m.startZ, sz);
  EXPECT_NEAR(m.endX, ex, 1e-9);
  EXPECT_NEAR(m.endY, ey, 1e-9);
  EXPECT_NEAR(m.endZ, ez, 1e-9);
}

TEST(BlockMove, KindsEndsFeedsAndLines) {
  std::vector<Emitted> e =
      emitted({"G01X100Y-50F550", "G01", "G04X250", "X9999999999999999999999999999999999999999",
               "G02X0Y0I500", "G18G02X100Z100I50", "G17G01X-100Z-100F200"},
              {1, 2, 3});
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[0].move.kind, MoveKind::linear);
  expectPoint(e[0].move, 1, 2, 3, 2, 1.5, 3);
  EXPECT_TRUE(e[0].move.feedGiven && e[0].move.feedChanged);
  EXPECT_EQ(e[0].move.feed, 50.0);
  EXPECT_EQ(e[0].move.line, 1);

  EXPECT_EQ(e[1].move.kind, MoveKind::none);  // no axis word
  expectPoint(e[1].move, 2, 1.5, 3, 2, 1.5, 3);
  EXPECT_TRUE(e[1].move.feedGiven);
  EXPECT_FALSE(e[1].move.feedChanged);
  EXPECT_EQ(e[1].move.feed, 50.0);  // still in force

  EXPECT_EQ(e[2].move.kind, MoveKind::dwell);  // X is the time: the tool stays
  EXPECT_EQ(e[2].move.dwellTime, 250.0);
  expectPoint(e[2].move, 2, 1.5, 3, 2, 1.5, 3);

  EXPECT_EQ(e[3].move.kind, MoveKind::refused);
  EXPECT_EQ(e[3].move.notes, unsigned{noteInvalidNumber});
  expectPoint(e[3].move, 2, 1.5, 3, 2, 1.5, 3);

  EXPECT_EQ(e[4].move.kind, MoveKind::refused);
  EXPECT_EQ(e[4].move.notes, unsigned{noteFullCircle});
  EXPECT_EQ(e[4].statements, "");

  // A circle outside the XY plane writes nothing, and the tool's next
  // start is its end all the same.
  EXPECT_EQ(e[5].move.kind, MoveKind::refused);
  EXPECT_EQ(e[5].move.notes, unsigned{notePlaneXz});
  expectPoint(e[5].move, 2, 1.5, 3, 3, 1.5, 4);
  EXPECT_EQ(e[6].move.kind, MoveKind::linear);
  expectPoint(e[6].move, 3, 1.5, 4, 2, 1.5, 3);
  EXPECT_EQ(e[6].move.feed, 200.0);
  EXPECT_EQ(e[6].move.line, 7);

  // An invalid feed code is in force as written.
  EXPECT_EQ(emitted({"G01X100F250"})[0].move.feed, 250.0);
}

struct ArcCase {
  float x, y;
  std::string block;
  ArcOutput arcs;
  double centreX, centreY, radius, startAngle, sweep, trueSweep;
  bool sweepDiffers;
};

TEST(BlockMove, ArcsAsEachFormWritesThem) {
  constexpr ArcOutput slp = ArcOutput::arcslp, circle = ArcOutput::circle, lines = ArcOutput::lines;
  // clang-format off
  const ArcCase cases[] = {
      {15, 20, "G03X-500Y500I500", slp, 10, 20, 5, 0, 90, 90, false},
      {15, 20, "G03X-500Y500I500", circle, 10, 20, 5, 0, 90, 90, false},
      {0, 0, "G02X-500Y500J500", slp, 0, 5, 5, 270, -90, -90, false},
      // The angles of the statement say 359.89° (89.71 to 89.60, CCLW); the
      // block's end is on the circle, 0.69° on.
      {-0.05f, 10, "G03X-12I5J1000", slp, -0.1, 0, 10.000125, 89.71352, 359.88540, 0.68755, true},
      // The centre the block meant when its end misses the one-quadrant circle.
      {0, 0, "G03X-500Y500J500", slp, 0, -5, 5, 90, 333.43495, 26.56505, true},
      {0, 0, "G03X-500Y500J500", circle, 0, 5, 5, -90, 270, 270, false},
      {0, 0, "G03X-500Y500I500", lines, -5, 0, 5, 0, 90, 90, false},
  };
  // clang-format on
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.block + " form " + std::to_string(static_cast<int>(c.arcs)));
    Emitted e = emitted({c.block}, {c.x, c.y, 0, c.arcs})[0];
    ASSERT_EQ(e.move.kind, MoveKind::arc);
    const MoveArc& arc = e.move.arc;
    EXPECT_NEAR(arc.centreX, c.centreX, 1e-6);
    EXPECT_NEAR(arc.centreY, c.centreY, 1e-6);
    EXPECT_NEAR(arc.radius, c.radius, 1e-6);
    EXPECT_NEAR(arc.startAngle, c.startAngle, 1e-4);
    EXPECT_NEAR(arc.sweep, c.sweep, 1e-4);
    EXPECT_NEAR(arc.trueSweep, c.trueSweep, 1e-4);
    EXPECT_EQ(arc.clockwise, c.block[2] == '2');
    EXPECT_EQ(arc.sweepDiffers, c.sweepDiffers);
    std::size_t gotos = 0;
    for (std::size_t at = e.statements.find("GOTO/"); at != std::string::npos;
         at = e.statements.find("GOTO/", at + 1)) {
      ++gotos;
    }
    // Chords: one GOTO/ each; the other forms one statement and one end point.
    EXPECT_EQ(arc.chords, c.arcs == lines ? static_cast<long>(gotos) : 0);
    if (c.arcs == lines) {
      EXPECT_GT(gotos, 10u);
    }
  }
}

TEST(BlockMove, ArcsTheFormsCannotWriteAsArcsAreStraightMoves) {
  for (OutputProfile profile : {OutputProfile::legacy, OutputProfile::apt, OutputProfile::gcode}) {
    Setting form{0, 0, 0, ArcOutput::circle, profile};
    std::vector<Emitted> e = emitted({"G01X-500Y500F550", "G03X-500Y-500J500", "G03X-500Y500I300"}, form);
    EXPECT_EQ(e[1].move.kind, MoveKind::arc);
    EXPECT_EQ(e[2].move.kind, MoveKind::linear);  // the end misses every circle
    expectPoint(e[2].move, -10, 0, 0, -15, 5, 0);
  }
  // An arc without a feed refuses the G-code (the path would change): no move.
  Setting gcode{0, 0, 0, ArcOutput::circle, OutputProfile::gcode};
  Emitted withoutFeed = emitted({"G03X-500Y500I500"}, gcode)[0];
  EXPECT_EQ(withoutFeed.move.kind, MoveKind::refused);
  EXPECT_EQ(withoutFeed.statements.find("G3 "), std::string::npos);
}

// An ARCSLP's own sweep is worked out only where it may differ from the
// written one: on arcs of every quadrant, sense and reach (ends on the
// axes, across quadrants, off the one-quadrant circle), the record says
// they differ exactly when the block's own sweep about the written centre
// is more than `sweepMismatch` away from the written sweep.
TEST(BlockMove, AnArcslpsSweepIsSaidToDifferExactlyWhereItDoes) {
  // Quarter circles of every reach, and huge circles whose arcs of a
  // hundredth turn by a few millionths of a radian (about the quadrant
  // test's least sine, 1e-6) or end straight ahead of the start.
  struct Grid {
    std::vector<int> offsets;
    std::vector<int> ends;
  };
  const Grid grids[] = {
      {{0, 300, 500, 1000}, {-1500, -1000, -707, -500, -1, 0, 1, 499, 500, 501, 707, 1000, 1500}},
      {{0, 100000, 1000000, 30000000}, {-2, -1, 0, 1, 2}}};
  int compared = 0;
  int differing = 0;
  for (const Grid& grid : grids) {
    for (const char* sense : {"G02", "G03"}) {
      for (int i : grid.offsets) {
        for (int j : grid.offsets) {
          for (int x : grid.ends) {
            for (int y : grid.ends) {
              std::string block = std::string(sense) + "X" + std::to_string(x) + "Y" + std::to_string(y) +
                                  "I" + std::to_string(i) + "J" + std::to_string(j);
              BlockMove move = emitted({block})[0].move;
              if (move.kind != MoveKind::arc) continue;
              const MoveArc& arc = move.arc;
              double own =
                  arcSweep(std::atan2(move.startY - arc.centreY, move.startX - arc.centreX),
                           std::atan2(move.endY - arc.centreY, move.endX - arc.centreX), arc.clockwise) *
                  180.0 / legacyHalfTurn;
              if (arc.clockwise) own = -own;
              ASSERT_EQ(arc.sweepDiffers, std::fabs(arc.sweep - own) > sweepMismatch)
                  << block << ": written " << arc.sweep << ", own " << own;
              ++compared;
              differing += arc.sweepDiffers ? 1 : 0;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(differing, 10);  // the arcs that differ are among them
}

TEST(BlockMove, TheDialogueRecordsTheSameArcs) {
  // The dialogue checks nothing, yet its moves say where arcs depart.
  for (const std::string block : {"G03X-12I5J1000", "G03X-1000Y0I500"}) {
    Emitted dialogue = emitted({block}, {-0.05f, 10, 0, ArcOutput::arcslp, OutputProfile::legacy, false})[0];
    Emitted batch = emitted({block}, {-0.05f, 10, 0})[0];
    EXPECT_EQ(dialogue.statements, batch.statements);
    EXPECT_EQ(dialogue.move.arc.sweep, batch.move.arc.sweep) << block;
    EXPECT_EQ(dialogue.move.arc.sweepDiffers, batch.move.arc.sweepDiffers) << block;
  }
}

}  // namespace
