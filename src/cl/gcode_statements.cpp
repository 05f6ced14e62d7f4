#include "cl/gcode_statements.h"

#include <charconv>
#include <cmath>
#include <string>

#include "cl/block_messages.h"
#include "cl/block_texts.h"
#include "cl/number_format.h"
#include "cl/point_statement.h"
#include "io/console.h"
#include "state/converter_state.h"

namespace {

constexpr int decimals = 4;
// Ends closer than this coincide once written with four decimals: G2/G3 would
// then be a full circle.
constexpr double sameEnds = 0.5e-4;
constexpr PointWords rapidWords{"G0 X", " Y", " Z"};
constexpr PointWords feedWords{"G1 X", " Y", " Z"};

/// The line end, and the text before it when given.
std::string_view ending(const ConverterState& state, bool rapidWithoutFeed) {
  bool lf = state.lineEnd == LineEnd::lf;
  if (rapidWithoutFeed) {
    return lf ? " (no feed in force)\n" : " (no feed in force)\r\n";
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
  std::string& text = state.output.pending;
  text.append("(line ");
  text.append(line, static_cast<std::size_t>(result.ptr - line));
  text.append(": ");
}

/// The block as read, then ")" and the line end.
void endBlockComment(ConverterState& state) {
  std::string& text = state.output.pending;
  text.append(printableText(state.blockText, TextUse::gcodeComment));
  text.append(")");
  text.append(lineEndText(state));
  flushIfFull(state.output);
}

double distance(double x, double y) {
  return std::sqrt(x * x + y * y);
}

}  // namespace

void writeGcodeHeader(ConverterState& state, std::string_view partProgram) {
  std::string& text = state.output.pending;
  text.append("(");
  text.append(printableText(partProgram, TextUse::gcodeComment));
  text.append(" converted by up2cl)");
  text.append(lineEndText(state));
  text.append("G21 G90 G17 G94");
  text.append(lineEndText(state));
  flushIfFull(state.output);
}

void writeGcodeStart(ConverterState& state, double x, double y, double z) {
  bool lf = state.lineEnd == LineEnd::lf;
  writePointStatement(state, {"(start point X", " Y", " Z"}, decimals, x, y, z, lf ? ")\n" : ")\r\n");
  writePointStatement(state, rapidWords, decimals, x, y, z, ending(state, false));
  remember(state, x, y, z);
}

void writeGcodeFeed(ConverterState& state, double feed) {
  if (feed > 0.0) {
    if (feed != state.gcode.feed) {
      state.output.pending.push_back('F');
      appendFixed(state.output.pending, feed, decimals);
      writeSink(state.output, lineEndText(state));
      state.gcode.feed = feed;
    }
    state.gcode.feedInForce = true;
    return;
  }
  beginBlockComment(state);
  if (feed == 0.0) {
    state.gcode.feedInForce = false;
    state.output.pending.append("feed 0, rapid moves until the next feed: ");
  } else {
    state.output.pending.append("feed ");
    appendFixed(state.output.pending, feed, decimals);
    state.output.pending.append(" left out, the feed in force stays: ");
  }
  endBlockComment(state);
}

void writeGcodeLine(ConverterState& state, double x, double y, double z) {
  bool rapid = !state.gcode.feedInForce;
  if (rapid && !state.gcode.rapidTold) {
    beginBlockMessage(state);
    say(*state.console, blockTexts::gcodeRapidWithoutFeed);
    state.gcode.rapidTold = true;
  }
  writePointStatement(state, rapid ? rapidWords : feedWords, decimals, x, y, z, ending(state, rapid));
  remember(state, x, y, z);
}

void writeGcodeArc(ConverterState& state, double xc, double yc, bool clockwise, double radius) {
  double startX = state.gcode.x, startY = state.gcode.y;
  double endX = state.curX, endY = state.curY;
  bool fits = radius > gcodeArcFit && std::fabs(distance(startX - xc, startY - yc) - radius) <= gcodeArcFit &&
              std::fabs(distance(endX - xc, endY - yc) - radius) <= gcodeArcFit &&
              distance(endX - startX, endY - startY) >= sameEnds;
  if (!state.gcode.feedInForce || !fits) {
    if (state.gcode.feedInForce) {
      beginBlockComment(state);
      state.output.pending.append("arc not on its circle, written straight: ");
      endBlockComment(state);
    }
    writeGcodeLine(state, endX, endY, state.curZ);
    return;
  }
  std::string& text = state.output.pending;
  text.append(clockwise ? "G2 X" : "G3 X");
  appendFixed(text, endX, decimals);
  text.append(" Y");
  appendFixed(text, endY, decimals);
  text.append(" Z");
  appendFixed(text, state.curZ, decimals);
  text.append(" I");
  appendFixed(text, xc - startX, decimals);
  text.append(" J");
  appendFixed(text, yc - startY, decimals);
  text.append(lineEndText(state));
  flushIfFull(state.output);
  remember(state, endX, endY, state.curZ);
}

void writeGcodeDwell(ConverterState& state, double time) {
  if (!(time >= 0.0)) {
    beginBlockComment(state);
    state.output.pending.append("dwell of a negative time left out: ");
    endBlockComment(state);
    return;
  }
  std::string& text = state.output.pending;
  text.append("G4 P");
  appendFixed(text, time, decimals);
  text.append(" (dwell time as the part program gives it, in the control's unit)");
  text.append(lineEndText(state));
  flushIfFull(state.output);
}

void writeGcodeRefusal(ConverterState& state, RefusedBlock why) {
  beginBlockComment(state);
  switch (why) {
    case RefusedBlock::invalidNumber:
      state.output.pending.append("number out of range, block left out: ");
      break;
    case RefusedBlock::fullCircle: state.output.pending.append("full circle left out: "); break;
    case RefusedBlock::outsideXy:
      state.output.pending.append("circle outside the XY plane left out: ");
      break;
  }
  endBlockComment(state);
}

void writeGcodeEnd(ConverterState& state) {
  writeSink(state.output, "M2");
  writeSink(state.output, lineEndText(state));
}
