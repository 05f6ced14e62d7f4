// Reading CL files (the apt form, and the common statements CAM systems
// write) statement by statement into moves.
#pragma once

#include <optional>
#include <string_view>

#include "back/source_move.h"

/// What the reader knows between statements.
struct ClSourceReader {
  ExactPoint position{};             ///< where the tool is
  std::optional<SourceMove> circle;  ///< CIRCLE/ (or ARCSLP/) waiting for the GOTO/ of its end
  double feed = 0.0;                 ///< mm/min
  bool inches = false;               ///< UNITS/INCHES
  bool rapidNext = false;            ///< RAPID: the next move is a traverse
  bool started = false;              ///< FROM/ or a first move met
  bool ended = false;                ///< FINI met
};

/// Reads one statement (a line, its "$" continuations joined): FROM/, GOTO/
/// (x, y and z; a tool axis of 0,0,1 after them), GODLTA/ (dx, dy, dz or
/// dz alone), FEDRAT/ (with MMPM or IPM either side), RAPID, CIRCLE/ (xc,
/// yc, zc, an axis along X, Y or Z, r) or ARCSLP/ (START, ENDARC, RADIUS,
/// CLW or CCLW) followed by the GOTO/ of the arc's end, UNITS/MM|INCHES
/// and FINI. "$$" comments and PARTNO/, the header line "2 3 ##" and blank
/// lines are skipped; other statements that do not move the tool are passed
/// over with their name; those that move it otherwise (CYCLE/, GOHOME,
/// MOVARC …) refuse the statement.
SourceLine readClStatement(ClSourceReader& reader, std::string_view statement);
