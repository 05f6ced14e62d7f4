// The move a block's written output means, recorded once per block as the
// block is emitted: what every view of the run draws, so that none of them
// reads back the text the converter wrote.
#pragma once

/// What a block's statements do to the tool.
enum class MoveKind : unsigned char {
  none,     ///< nothing written: no axis word, or a circle in a plane of no known number
  linear,   ///< a straight move from start to end
  arc,      ///< a circular move in the XY plane, Z going evenly from start to end (`BlockMove::arc`)
  dwell,    ///< a dwell (G4): the tool stays; `BlockMove::dwellTime`
  refused,  ///< a block converted to nothing (its notes say why); the tool's next start is `end`
};

/// A circular move as the form's statements describe it (mm; angles in the
/// CL file's degrees, counter-clockwise from +X, 180 of them being the
/// converter's half turn of 3.14159265 radians). The circle is the one
/// written: for the legacy ARCSLP the one-quadrant centre and the angles of
/// the statement, for CIRCLE/, chords and G-code the centre the block meant.
struct MoveArc {
  double centreX = 0.0, centreY = 0.0;
  double radius = 0.0;
  double startAngle = 0.0;  ///< where the written arc begins on its circle
  /// Signed sweep of the written arc, positive counter-clockwise, less than
  /// a full turn: for ARCSLP the one its two angles say in its sense.
  double sweep = 0.0;
  /// Signed sweep of the block's own move about the same centre, from its
  /// start point to its end point in its sense; for an ARCSLP whose sweep
  /// cannot differ from it but for its last digits (the quadrant test of the
  /// warnings), the written sweep.
  double trueSweep = 0.0;
  bool clockwise = false;
  /// The written sweep differs from the block's own move by more than
  /// `sweepMismatch` (an ARCSLP whose angles describe another arc).
  bool sweepDiffers = false;
  /// 0 when one statement describes the arc; else the number of chords of
  /// equal angle it is written as (the GOTO points along it, `--arcs lines`).
  long chords = 0;
};

/// How far (degrees) the written sweep of an arc may differ from its
/// block's own before `MoveArc::sweepDiffers` says so.
inline constexpr double sweepMismatch = 1.0;

/// The move of the block at hand. Block emission writes it each block (the
/// arc only for an arc, the feed when the block sets one) when it is
/// `wanted`. The next block starts at `end`, whatever the kind.
struct BlockMove {
  /// A view of the run reads the moves; without one nothing is recorded, so
  /// that a plain conversion costs no more than it did.
  bool wanted = false;
  MoveKind kind = MoveKind::none;
  double startX = 0.0, startY = 0.0, startZ = 0.0;  ///< the tool before the block (mm)
  double endX = 0.0, endY = 0.0, endZ = 0.0;        ///< the point its statements end at (mm)
  MoveArc arc;                                      ///< for `MoveKind::arc`
  double dwellTime = 0.0;                           ///< for `MoveKind::dwell`, as the block gives it
  bool feedGiven = false;                           ///< a feed statement has been written
  bool feedChanged = false;                         ///< this block wrote one
  double feed = 0.0;                                ///< the feed in force (mm/min) once `feedGiven`
  long long line = 0;                               ///< the block's line in the part program
  /// Its `BlockNote` bits. Emission writes its own; the block loop brings
  /// them up to date after the checks that run after emission.
  unsigned notes = 0;
};
