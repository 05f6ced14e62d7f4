// Reading the RS274/NGC milling subset that CAM posts write, line by line,
// into moves.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "back/source_move.h"

/// The interpreter's state between lines, as an RS274/NGC control keeps it.
struct GcodeReader {
  bool inches = false;       ///< G20 (inch) or G21 (mm, the default)
  bool incremental = false;  ///< G91 or G90 (the default)
  ArcPlane plane = ArcPlane::xy;
  int motion = -1;        ///< 0, 1, 2, 3 (G0 to G3); -1 before the first
  double feed = 0.0;      ///< mm/min
  ExactPoint position{};  ///< where the tool is: 0,0,0 at the start
  bool ended = false;     ///< M2 or M30 met
};

/// What one line of G-code gives.
using GcodeLine = SourceLine;

/// Reads one line (without its line end) and advances the reader's state:
/// comments in ( ) and after ';' are skipped, blanks ignored, letters in
/// either case. G0 G1 G2 G3 (I J K centre offsets from the start, or R),
/// G4 P (seconds), G17 G18 G19, G20 G21, G90 G91, F (units per minute),
/// N, and M2/M30 (the end); G40 G49 G80 G94 G54 G91.1 select what is in
/// force already and do nothing; M3 to M9, S and T are passed over; any
/// other word refuses the line, and so does a coordinate of 100,000 mm or
/// more. Nothing of a refused line changes the state.
GcodeLine readGcodeLine(GcodeReader& reader, std::string_view line);
