// What the statements of every output form are made of: words and numbers
// written straight into the sink's room, point statements that copy an
// unchanged coordinate's text, the line end of the apt and G-code forms, and
// texts of the part program made fit for a line of the output.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "cl/number_format.h"
#include "cl/statement_form.h"
#include "io/text_sink.h"

struct ConverterState;

/// A statement written straight into the sink's room, pending once it is
/// complete: its words and numbers.
struct StatementText {
  char* start;
  char* end;
};

/// Room for a statement of words of `wordBytes` bytes in all and `numbers`
/// numbers.
inline StatementText beginStatement(TextSink& out, std::size_t wordBytes, std::size_t numbers) {
  char* room = sinkRoom(out, wordBytes + numbers * maxFixedLength);
  return {room, room};
}

inline void addText(StatementText& statement, std::string_view text) {
  std::memcpy(statement.end, text.data(), text.size());
  statement.end += text.size();
}

/// `value` with `decimals` decimals, as `formatFixed` writes it.
inline void addNumber(StatementText& statement, double value, int decimals) {
  statement.end += formatFixed(value, decimals, statement.end);
}

/// Makes the statement part of the sink's text.
inline void endStatement(TextSink& out, const StatementText& statement) {
  keepWritten(out, static_cast<std::size_t>(statement.end - statement.start));
}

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

/// The words of a CIRCLE/ statement: its opening and the axis it names for
/// each sense (the axis's sign is the sense).
struct CircleWords {
  std::string_view opening, clockwiseAxis, counterClockwiseAxis;
};

/// Writes `words.opening`, the centre x, y and the start z of `move`, the
/// axis of its sense and its radius (each number with `decimals` decimals)
/// and `ending` into `output` as one statement. The GOTO/ to the end is the
/// caller's.
inline void writeCircleStatement(TextSink& output, const CircleWords& words, int decimals,
                                 const CircleMove& move, std::string_view ending) {
  std::string_view axis = move.clockwise ? words.clockwiseAxis : words.counterClockwiseAxis;
  StatementText statement = beginStatement(output, words.opening.size() + 2 + axis.size() + ending.size(), 4);
  addText(statement, words.opening);
  addNumber(statement, move.cx, decimals);
  addText(statement, ",");
  addNumber(statement, move.cy, decimals);
  addText(statement, ",");
  addNumber(statement, move.startZ, decimals);
  addText(statement, axis);
  addNumber(statement, move.radius, decimals);
  addText(statement, ending);
  endStatement(output, statement);
}

/// The line end `state.lineEnd` asks for (the apt and G-code forms; the
/// legacy form always ends its lines CR LF).
std::string_view lineEndText(const ConverterState& state);

/// What `text` (a file name, a block as read) may become in a statement.
enum class TextUse {
  clText,        ///< the text of a CL statement such as PARTNO/
  gcodeComment,  ///< the inside of a G-code comment: printable ASCII, no parenthesis
};

/// `text` fit for one line of the output: without its line end, at most 200
/// bytes (cut before a whole UTF-8 character), every other control character
/// as '?'; in a G-code comment also every byte above 0x7E as '?' and '(' and
/// ')' as '[' and ']'.
std::string printableText(std::string_view text, TextUse use);

/// The shortest text that reads back as `value` (a feed code as the part
/// program gives it: 250, -550, 612.5).
std::string shortestText(double value);
