// Arcs of the source as blocks of the part program: split at the quadrant
// boundaries of the rounded centre, each piece checked with the converter.
#pragma once

#include "back/source_move.h"
#include "back/up_writer.h"

/// The deviation from the source's arc that a straight block may take in
/// place of a piece of it (mm).
inline constexpr double straightArcTolerance = 0.002;

/// Writes the source arc `move` from `start` (exact; the tool stands at its
/// rounded place) to its end. In the XY plane: about the centre rounded to the
/// grid, one block for each piece between the quadrant boundaries about that
/// centre (each boundary point on the axis through it), a piece the converter
/// would not convert as meant split at its middle angle, and a piece whose
/// sagitta is at most `straightArcTolerance` written straight instead; the
/// Z of a helix shared among the pieces by their sweep. In the other planes:
/// straight blocks that keep within `straightArcTolerance` of the arc.
void writeSourceArc(UpWriter& writer, const SourceMove& move, const ExactPoint& start, int feedCode);
