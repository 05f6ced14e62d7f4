// Checks that a CL text has only the shapes the converter writes. The fuzzers
// abort on the first problem it finds; tests can run it on any output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The statements found in a run of CL lines, and the first problem met.
struct StatementCheck {
  std::size_t statements = 0;  ///< FEDRAT, GOTO, ARCSLP and CIRCLE; an ARCSLP or CIRCLE with its GOTO is one
  std::string problem;         ///< empty when every line has one of the written layouts
};

/// Checks `lines`, statements as the block emission writes them, each line
/// ending CR LF: "      FEDRAT/f", "      GOTO/x,y,z", or
/// "      ARCSLP/START,a,ENDARC,b,RADIUS,r,CLW" (or ",CCLW") directly followed
/// by "\tGOTO/x,y,z", or "      CIRCLE/xc,yc,zc,0.00,0.00,k,r" (k 1.00 or
/// -1.00) directly followed by "      GOTO/x,y,z". A feed has one decimal, every other number two; no
/// number is inf or nan or has an exponent or a superfluous leading zero.
/// Angles lie within 0 to 360 degrees, radii are not negative.
StatementCheck checkStatements(std::string_view lines);

/// Checks a whole CL file converted from `blockCount` blocks: "2 3 ##", one
/// "      FROM/x,y,z", statements as `checkStatements` accepts them, at most
/// two per block (a feed and one motion: true for the ARCSLP and CIRCLE
/// forms of circles, not for GOTO points along them), then "      FINI" with no line end.
/// Returns the first problem, or an empty text.
std::string checkClFile(std::string_view cl, std::size_t blockCount);
