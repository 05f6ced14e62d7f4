#include "cl/arc_move.h"

#include <cmath>

#include "cl/arc_centre.h"
#include "cl/arc_output.h"
#include "cl/block_messages.h"
#include "cl/cl_statements.h"
#include "cl/legacy_statements.h"
#include "state/converter_state.h"

namespace {

// The other turns of the legacy angle formulas, all from `legacyHalfTurn`'s
// value. The three-quarter turn is the double product 1.5 × 3.14159265, one
// unit in the last place above the double nearest to 4.712388975.
constexpr double legacyQuarterTurn = 1.570796325;
constexpr double legacyThreeQuarterTurns = 4.7123889750000005;
constexpr double legacyFullTurn = 6.2831853;
constexpr double degreesPerHalfTurn = 180.0;

enum class Sign { negative, zero, positive };

Sign signOf(double value) {
  if (value < 0.0) {
    return Sign::negative;
  }
  return value > 0.0 ? Sign::positive : Sign::zero;  // -0.0 counts as zero
}

/// The quadrant of the start point about the centre, from the direction of
/// travel: for example counter-clockwise travel up and to the left starts in
/// the first quadrant.
int startQuadrant(bool clockwise, Sign sx, Sign sy) {
  int counterClockwise;
  if (sx == Sign::positive && sy == Sign::positive) {
    counterClockwise = 4;
  } else if (sx == Sign::positive) {
    counterClockwise = 3;  // (+, -), (+, 0)
  } else if (sy == Sign::negative) {
    counterClockwise = 2;  // (-, -), (0, -)
  } else {
    counterClockwise = 1;  // (-, +), (0, +), (-, 0)
  }
  constexpr int clockwiseOf[] = {0, 3, 4, 1, 2};
  return clockwise ? clockwiseOf[counterClockwise] : counterClockwise;
}

/// Travel parallel to an axis with I or J zero takes the angle formulas of
/// another quadrant; the centre stays that of the start quadrant.
int angleQuadrant(bool clockwise, Sign sx, Sign sy, double a, double b, int quadrant) {
  bool alongY = sx == Sign::zero;
  bool alongX = sy == Sign::zero;
  if (!clockwise) {
    if (alongY && sy == Sign::positive && a == 0.0) return 4;
    if (alongX && sx == Sign::negative && a == 0.0) return 2;
    if (alongY && sy == Sign::negative && b == 0.0) return 3;
    if (alongX && sx == Sign::positive && a == 0.0) return 4;
  } else {
    if (alongY && sy == Sign::positive && b == 0.0) return 2;
    if (alongX && sx == Sign::negative && b == 0.0) return 4;
    if (alongY && sy == Sign::negative && a == 0.0) return 1;
    if (alongX && sx == Sign::positive && b == 0.0) return 2;
  }
  return quadrant;
}

/// arctan(numerator ÷ denominator) in IEEE arithmetic: a non-zero value over
/// zero is an infinity and gives a full-precision right angle. Zero over zero
/// has no angle; it is taken as 0 so that no nan reaches the CL file.
double referenceAngle(double numerator, double denominator) {
  double angle = std::atan(numerator / denominator);
  return std::isnan(angle) ? 0.0 : angle;
}

struct ArcAngles {
  double start;  // radians
  double end;
};

/// Start and end angle by sense and quadrant; α and β are the reference
/// angles of start and end point, 0 to a right angle.
ArcAngles anglesInQuadrant(bool clockwise, int quadrant, double alpha, double beta, double a, double ex) {
  bool aZero = a == 0.0;
  bool exZero = ex == 0.0;
  if (!clockwise) {
    switch (quadrant) {
      case 1: return {alpha, exZero ? legacyQuarterTurn : beta};
      case 2: return {aZero ? legacyQuarterTurn : legacyHalfTurn - alpha, legacyHalfTurn - beta};
      case 3: return {alpha + legacyHalfTurn, exZero ? legacyThreeQuarterTurns : beta + legacyHalfTurn};
      default: return {aZero ? legacyThreeQuarterTurns : legacyFullTurn - alpha, legacyFullTurn - beta};
    }
  }
  switch (quadrant) {
    case 1: return {aZero ? legacyQuarterTurn : alpha, beta};
    case 2: return {legacyHalfTurn - alpha, exZero ? legacyQuarterTurn : legacyHalfTurn - beta};
    case 3: return {aZero ? legacyThreeQuarterTurns : alpha + legacyHalfTurn, beta + legacyHalfTurn};
    default: return {legacyFullTurn - alpha, exZero ? legacyThreeQuarterTurns : legacyFullTurn - beta};
  }
}

double toDegrees(double radians) {
  return (degreesPerHalfTurn * radians) / legacyHalfTurn;
}

constexpr double fullTurnDegrees = 360.0;

/// The sweep of the block's move about `circle`'s centre, in CL degrees,
/// signed (`arcSweep` from the start point's direction to the end point's).
double trueSweepAbout(const ConverterState& state, const ArcCircle& circle, double& startAngle) {
  double start = std::atan2(state.prevY - circle.cy, state.prevX - circle.cx);
  double sweep =
      arcSweep(start, std::atan2(state.curY - circle.cy, state.curX - circle.cx), circle.clockwise);
  startAngle = toDegrees(start);
  return toDegrees(circle.clockwise ? -sweep : sweep);
}

/// The ARCSLP's arc: the one-quadrant circle, from its start angle to its
/// end angle in its sense. Equal angles say nothing of the sweep (the rules
/// write them for half circles): the block's own sweep stands for it. With
/// `sweepAgrees` (`arcslpSweepMayDiffer` has ruled a difference out) the
/// block's own sweep is the written one but for its last digits, and is not
/// worked out again unless the angles are equal.
void recordArcslpMove(ConverterState& state, MoveArc& arc, const ArcCircle& circle, ArcAngles angles,
                      bool sweepAgrees) {
  double unused;
  arc.centreX = circle.cx;
  arc.centreY = circle.cy;
  arc.radius = circle.radius;
  arc.clockwise = circle.clockwise;
  arc.startAngle = toDegrees(angles.start);
  double counterClockwise = std::fmod(toDegrees(angles.end) - arc.startAngle, fullTurnDegrees);
  if (counterClockwise < 0.0) {
    counterClockwise += fullTurnDegrees;
  }
  if (counterClockwise == 0.0 || !sweepAgrees) {
    arc.trueSweep = trueSweepAbout(state, circle, unused);
  }
  if (counterClockwise == 0.0) {
    arc.sweep = arc.trueSweep;
  } else {
    arc.sweep = circle.clockwise ? counterClockwise - fullTurnDegrees : counterClockwise;
    if (sweepAgrees) arc.trueSweep = arc.sweep;
  }
  arc.sweepDiffers = std::fabs(arc.sweep - arc.trueSweep) > sweepMismatch;
  arc.chords = 0;
}

/// The arc of the forms that take the centre the block meant: from the
/// start point's direction to the end point's.
void recordArcMove(ConverterState& state, MoveArc& arc, const ArcCentreChoice& choice) {
  arc.centreX = choice.circle.cx;
  arc.centreY = choice.circle.cy;
  arc.radius = choice.circle.radius;
  arc.clockwise = choice.circle.clockwise;
  arc.trueSweep = trueSweepAbout(state, choice.circle, arc.startAngle);
  arc.sweep = arc.trueSweep;
  arc.sweepDiffers = false;
  arc.chords = 0;
}

/// Whether the ARCSLP's sweep may differ from the block's own, decided
/// without angles for the blocks that cannot: start and end strictly inside
/// the same quadrant about the centre, neither on an axis (so the angle
/// formulas are the quadrant's own and give each point's true direction but
/// for the half turn's last digits), and the end clearly ahead of the start
/// in the block's sense. Both sweeps are then the same angle of less than a
/// right angle. Anything else, nan included, is left to the angles.
bool arcslpSweepMayDiffer(const ConverterState& state, double cx, double cy, bool clockwise) {
  // Below this sine of the angle between the two points the half turn's
  // last digits could put the end behind the start.
  constexpr double leastSine = 1e-6;
  double sx = state.prevX - cx, sy = state.prevY - cy;
  double ex = state.curX - cx, ey = state.curY - cy;
  // Same signs, neither zero; a product that underflows to zero (or a nan)
  // leaves the arc to the angles.
  bool sameQuadrant = sx * ex > 0.0 && sy * ey > 0.0;
  if (!sameQuadrant) {
    return true;
  }
  double cross = sx * ey - sy * ex;
  if (clockwise) {
    cross = -cross;
  }
  double lengths = (sx * sx + sy * sy) * (ex * ex + ey * ey);
  return !(cross > 0.0 && cross * cross > leastSine * leastSine * lengths && lengths < 1e300);
}

}  // namespace

void writeArcMove(ConverterState& state) {
  bool clockwise = state.motionMode == 2;
  double a = std::fabs(state.iOffset);
  double b = std::fabs(state.jOffset);
  double radius = std::sqrt(a * a + b * b);

  Sign sx = signOf(state.dx);
  Sign sy = signOf(state.dy);
  if (sx == Sign::zero && sy == Sign::zero) {
    // No travel in the plane: the block would be a full circle, which the
    // one-quadrant convention cannot describe.
    state.move.kind = MoveKind::refused;
    reportBlockError(state, noteFullCircle);
    writeRefusedBlock(state, RefusedBlock::fullCircle);
    return;
  }

  int quadrant = startQuadrant(clockwise, sx, sy);
  bool centreLeft = quadrant == 1 || quadrant == 4;   // start point right of the centre
  bool centreBelow = quadrant == 1 || quadrant == 2;  // start point above the centre
  double cx = centreLeft ? state.prevX - a : state.prevX + a;
  double cy = centreBelow ? state.prevY - b : state.prevY + b;

  double ex = state.curX - cx;
  double ey = state.curY - cy;
  double alpha = referenceAngle(b, a);
  double beta = std::fabs(referenceAngle(ey, ex));
  int formulas = angleQuadrant(clockwise, sx, sy, a, b, quadrant);
  ArcAngles angles = anglesInQuadrant(clockwise, formulas, alpha, beta, a, ex);

  // The dialogue's ARCSLP needs no other centre and warns about nothing.
  bool choose = state.arcOutput != ArcOutput::arcslp || state.warnings.checked;
  ArcCentreChoice choice =
      choose ? chooseArcCentre({state.prevX, state.prevY, state.curX, state.curY, a, b, cx, cy, clockwise})
             : ArcCentreChoice{{cx, cy, radius, clockwise}, ArcFit::legacy, radius};
  if (choice.fit != ArcFit::legacy) {
    // The block leaves its quadrant: the legacy rules convert it all the same.
    warnAboutBlock(state, choice.fit == ArcFit::none ? noteArcOnNoCircle : noteArcOffQuadrant,
                   {radius, choice.legacyEndDistance});
  }

  // Whether the ARCSLP's sweep may differ from the block's own, asked only
  // where a warning or the move record needs it: where it may, the record
  // works the block's own sweep out, and the batch warnings read it there.
  bool sweepMayDiffer = true;
  if (state.arcOutput == ArcOutput::arcslp && (state.move.wanted || state.warnings.checked)) {
    sweepMayDiffer = choice.fit != ArcFit::legacy || formulas != quadrant ||
                     arcslpSweepMayDiffer(state, cx, cy, clockwise);
  }
  bool sweepCheck = state.warnings.checked && state.arcOutput == ArcOutput::arcslp &&
                    choice.fit == ArcFit::legacy && sweepMayDiffer;
  if (state.move.wanted || sweepCheck) {
    if (state.arcOutput == ArcOutput::arcslp) {
      recordArcslpMove(state, state.move.arc, {cx, cy, radius, clockwise}, angles, !sweepMayDiffer);
      if (state.move.arc.sweepDiffers && choice.fit == ArcFit::legacy) {  // else the warning above says more
        warnAboutBlock(state, noteSweepDiffers,
                       {std::fabs(state.move.arc.sweep), std::fabs(state.move.arc.trueSweep)});
      }
    } else {
      recordArcMove(state, state.move.arc, choice);  // the lines form counts its chords as it writes them
    }
  }
  switch (state.arcOutput) {
    case ArcOutput::arcslp:
      writeArcSlp(state.output, toDegrees(angles.start), toDegrees(angles.end), radius);
      writeArcSense(state.output, clockwise);
      writeArcEndGoto(state, state.curX, state.curY, state.curZ);
      break;
    case ArcOutput::circle: writeArcAsCircle(state, choice.circle, choice.fit != ArcFit::none); break;
    case ArcOutput::lines: writeArcAsLines(state, choice.circle); break;
  }
}
