#include "cl/gcode_statements.h"

#include <charconv>
#include <cmath>
#include <string>

#include "cl/block_messages.h"
#include "cl/block_texts.h"
#include "cl/number_format.h"
#include "cl/statement_text.h"
#include "io/console.h"
#include "state/converter_state.h"

namespace {

constexpr int decimals = 4;
// Ends closer than this coincide once written with four decimals: G2/G3 would
// then be a full circle.
constexpr double sameEnds = 0.5e-4;
constexpr PointWords rapidWords{"G0 X", " Y", " Z"};
constexpr PointWords feedWords{"G1 X", " Y", " Z"};

// Every comment begins with one of two words of ours, "up2cl:" or "line N:",
// so that no control takes a comment for a command of its own (LinuxCNC runs
// "(MSG,", "(DEBUG,", "(LOGOPEN,", "(ABORT," and others), and holds only
// printable ASCII without parentheses (`TextUse::gcodeComment`).
constexpr std::string_view commentStart = "(up2cl: ";

/// The line end, and the text before it when given.
std::string_view ending(const ConverterState& state, bool rapidWithoutFeed) {
  bool lf = state.lineEnd == LineEnd::lf;
  if (rapidWithoutFeed) {
    return lf ? " (up2cl: no feed in force)\n" : " (up2cl: no feed in force)\r\n";
  }
  return lf ? "\n" : "\r\n";
}

void remember(ConverterState& state, double x, double y, double z) {
  state.gcode.x = x;
  state.gcode.y = y;
  state.gcode.z = z;
}

/// "(line N: " – the start of a comment about the block at hand.
void beginBlockComment(ConverterState& state) {
  char line[24];
  auto result = std::to_chars(line, line + sizeof line, state.blockLine);
  TextSink& out = state.output;
  appendSink(out, "(line ");
  appendSink(out, std::string_view(line, static_cast<std::size_t>(result.ptr - line)));
  appendSink(out, ": ");
}

/// The block as read, then ")" and the line end.
void endBlockComment(ConverterState& state) {
  TextSink& out = state.output;
  appendSink(out, printableText(state.blockText, TextUse::gcodeComment));
  appendSink(out, ")");
  appendSink(out, lineEndText(state));
  flushIfFull(state.output);
}

double distance(double x, double y) {
  return std::sqrt(x * x + y * y);
}

/// "(up2cl: converted from NAME)" and "G21 G90 G17 G94".
void writeGcodeHeader(ConverterState& state, std::string_view partProgram) {
  TextSink& out = state.output;
  appendSink(out, commentStart);
  appendSink(out, "converted from ");
  appendSink(out, printableText(partProgram, TextUse::gcodeComment));
  appendSink(out, ")");
  appendSink(out, lineEndText(state));
  appendSink(out, "G21 G90 G17 G94");
  appendSink(out, lineEndText(state));
  flushIfFull(state.output);
}

/// "(up2cl: start point Xx Yy Zz)" and "G0 Xx Yy Zz".
void writeGcodeStart(ConverterState& state, double x, double y, double z) {
  bool lf = state.lineEnd == LineEnd::lf;
  writePointStatement(state, {"(up2cl: start point X", " Y", " Z"}, decimals, x, y, z, lf ? ")\n" : ")\r\n");
  writePointStatement(state, rapidWords, decimals, x, y, z, ending(state, false));
  remember(state, x, y, z);
}

/// "Ff" when a positive feed differs from the last F written. A zero feed
/// leaves no feed in force (the moves after it are rapid, G0, until the next
/// positive feed); a negative one is left out with a comment.
void writeGcodeFeed(ConverterState& state, double feed) {
  if (feed > 0.0) {
    if (feed != state.gcode.feed) {
      appendSink(state.output, "F");
      appendFixed(state.output, feed, decimals);
      writeSink(state.output, lineEndText(state));
      state.gcode.feed = feed;
    }
    state.gcode.feedInForce = true;
    return;
  }
  beginBlockComment(state);
  if (feed == 0.0) {
    state.gcode.feedInForce = false;
    appendSink(state.output, "feed 0, rapid moves until the next feed: ");
  } else {
    appendSink(state.output, "feed ");
    appendFixed(state.output, feed, decimals);
    appendSink(state.output, " left out, the feed in force stays: ");
  }
  endBlockComment(state);
}

/// "G1 Xx Yy Zz", or "G0 Xx Yy Zz (up2cl: no feed in force)" while no feed is in
/// force; the first such move of a run is also told on the console.
void writeGcodeLine(ConverterState& state, double x, double y, double z) {
  bool rapid = !state.gcode.feedInForce;
  if (rapid && !state.gcode.rapidTold) {
    remarkAboutBlock(state, blockTexts::gcodeRapidWithoutFeed);
    state.gcode.rapidTold = true;
  }
  writePointStatement(state, rapid ? rapidWords : feedWords, decimals, x, y, z, ending(state, rapid));
  remember(state, x, y, z);
}

/// "G2" (clockwise) or "G3" to the block's end point with its Z (a helix
/// when Z changes) and I, J from the point last written to the centre. An arc
/// whose start or end lies farther than `gcodeArcFit` from its circle, whose
/// radius is not above it, or whose ends coincide, is written as a G1 to its
/// end point with a comment naming the line; with no feed in force as a G0.
void writeGcodeArc(ConverterState& state, double xc, double yc, bool clockwise, double radius) {
  double startX = state.gcode.x, startY = state.gcode.y;
  double endX = state.curX, endY = state.curY;
  bool fits = radius > gcodeArcFit && std::fabs(distance(startX - xc, startY - yc) - radius) <= gcodeArcFit &&
              std::fabs(distance(endX - xc, endY - yc) - radius) <= gcodeArcFit &&
              distance(endX - startX, endY - startY) >= sameEnds;
  if (!state.gcode.feedInForce || !fits) {
    state.move.kind = MoveKind::linear;  // what the control will do
    if (state.gcode.feedInForce) {
      beginBlockComment(state);
      appendSink(state.output, "arc not on its circle, written straight: ");
      endBlockComment(state);
    }
    writeGcodeLine(state, endX, endY, state.curZ);
    return;
  }
  TextSink& out = state.output;
  appendSink(out, clockwise ? "G2 X" : "G3 X");
  appendFixed(out, endX, decimals);
  appendSink(out, " Y");
  appendFixed(out, endY, decimals);
  appendSink(out, " Z");
  appendFixed(out, state.curZ, decimals);
  appendSink(out, " I");
  appendFixed(out, xc - startX, decimals);
  appendSink(out, " J");
  appendFixed(out, yc - startY, decimals);
  appendSink(out, lineEndText(state));
  flushIfFull(state.output);
  remember(state, endX, endY, state.curZ);
}

/// "G4 Pt (up2cl: …)" with the time as the block gives it, or a comment for a
/// negative time.
void writeGcodeDwell(ConverterState& state, double time) {
  if (!(time >= 0.0)) {
    beginBlockComment(state);
    appendSink(state.output, "dwell of a negative time left out: ");
    endBlockComment(state);
    return;
  }
  TextSink& out = state.output;
  appendSink(out, "G4 P");
  appendFixed(out, time, decimals);
  appendSink(out, " (up2cl: dwell time as the part program gives it, in the control's unit)");
  appendSink(out, lineEndText(state));
  flushIfFull(state.output);
}

/// "(line N: … left out: BLOCK)".
void writeGcodeRefusal(ConverterState& state, RefusedBlock why) {
  beginBlockComment(state);
  switch (why) {
    case RefusedBlock::invalidNumber:
      appendSink(state.output, "number out of range, block left out: ");
      break;
    case RefusedBlock::fullCircle: appendSink(state.output, "full circle left out: "); break;
    case RefusedBlock::outsideXy: appendSink(state.output, "circle outside the XY plane left out: "); break;
  }
  endBlockComment(state);
}

/// "M2": the end of the program.
void writeGcodeEnd(ConverterState& state) {
  writeSink(state.output, "M2");
  writeSink(state.output, lineEndText(state));
}

}  // namespace

constexpr StatementForm gcodeForm{writeGcodeHeader, writeGcodeStart, writeGcodeFeed,    writeGcodeLine,
                                  writeGcodeArc,    writeGcodeDwell, writeGcodeRefusal, writeGcodeEnd};
