// Arcs of the source as blocks of the part program: split at the quadrant
// boundaries of the rounded centre, each piece checked with the converter.
#pragma once

#include <array>

#include "back/source_move.h"
#include "back/up_writer.h"

/// The deviation from the source's arc that a straight block may take in
/// place of a piece of it (mm).
inline constexpr double straightArcTolerance = 0.002;

/// A source arc made ready for writing: everything about it that does not
/// depend on the blocks written before it, in its plane's coordinates (u, v
/// in the plane, w along its normal).
struct PreparedArc {
  std::array<int, 3> axes{};              ///< x/y/z index of u, v, w
  std::array<long long, 2> centre{};      ///< rounded centre (grid units)
  double deltaU = 0, deltaV = 0;          ///< the true centre less the rounded one (mm)
  double startAngle = 0;                  ///< radians about the true centre
  double sweep = 0;                       ///< radians, negative when clockwise
  double startRadius = 0, endRadius = 0;  ///< mm
  double startW = 0, endW = 0;            ///< the normal axis at the start and end (mm)
  std::array<long long, 3> end{};         ///< the rounded end point (x, y, z)
  bool clockwise = false;
  bool inXy = true;  ///< in the XY plane (else written as straight blocks)
};

/// Prepares the source arc `move` from `start` (exact).
PreparedArc prepareSourceArc(const SourceMove& move, const ExactPoint& start);

/// Writes a prepared arc from the tool's place (its start, rounded), as `writeSourceArc` does.
void writePreparedArc(UpWriter& writer, const PreparedArc& arc, int feedCode);

/// Writes the source arc `move` from `start` (exact; the tool stands at its
/// rounded place) to its end. In the XY plane: about the centre rounded to the
/// grid, one block for each piece between the quadrant boundaries about that
/// centre (each boundary point on the axis through it), a piece the converter
/// would not convert as meant split at its middle angle, and a piece whose
/// sagitta is at most `straightArcTolerance` written straight instead; the
/// Z of a helix shared among the pieces by their sweep. In the other planes:
/// straight blocks that keep within `straightArcTolerance` of the arc.
void writeSourceArc(UpWriter& writer, const SourceMove& move, const ExactPoint& start, int feedCode);
