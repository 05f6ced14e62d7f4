// The point statements every output form writes: a word, three coordinates
// with their separators, and an ending. Shared by the CL and G-code layouts.
#pragma once

#include <string>
#include <string_view>

#include "io/text_sink.h"

struct ConverterState;

/// The words around the three coordinates of a point statement:
/// "GOTO/" "," "," for a CL file, "G1 X" " Y" " Z" for G-code.
struct PointWords {
  std::string_view opening, beforeY, beforeZ;
};

/// Writes `words.opening`, x, `words.beforeY`, y, `words.beforeZ`, z (each
/// with `decimals` decimals, as `formatFixed` writes them) and `ending` (the
/// line end, and whatever precedes it) as one piece. A coordinate that did not
/// change since the last point statement is copied from `state.lastPoint`,
/// not formatted again.
void writePointStatement(ConverterState& state, const PointWords& words, int decimals, double x, double y,
                         double z, std::string_view ending);

/// The line end of the output: CR LF in the legacy form, otherwise the one
/// `state.lineEnd` asks for.
std::string_view lineEndText(const ConverterState& state);

/// What `text` (a file name, a block as read) may become in a statement.
enum class TextUse {
  clText,        ///< the text of a CL statement such as PARTNO/
  gcodeComment,  ///< the inside of a G-code comment, where no parenthesis may stand
};

/// `text` fit for one line of the output: without its line end, every other
/// control character as '?', parentheses as brackets in a comment, and at
/// most 200 bytes (cut before a whole UTF-8 character).
std::string printableText(std::string_view text, TextUse use);
