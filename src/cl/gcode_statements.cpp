#include "cl/gcode_statements.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "cl/block_messages.h"
#include "cl/block_texts.h"
#include "cl/number_format.h"
#include "cl/statement_text.h"
#include "io/console.h"
#include "state/converter_state.h"

namespace {

constexpr int decimals = 4;
constexpr PointWords rapidWords{"G0 X", " Y", " Z"};
constexpr PointWords feedWords{"G1 X", " Y", " Z"};

// Every comment begins with one of two words of ours, "up2cl:" or "line N:",
// so that no control takes a comment for a command of its own (LinuxCNC runs
// "(MSG,", "(DEBUG,", "(LOGOPEN,", "(ABORT," and others), and holds only
// printable ASCII without parentheses (`TextUse::gcodeComment`).
constexpr std::string_view commentStart = "(up2cl: ";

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
  if (state.toolDiameter > 0.0) {
    appendSink(out, commentStart);
    appendSink(out, "tool diameter ");
    appendFixed(out, state.toolDiameter, decimals);
    appendSink(out, " mm, corner radius ");
    appendFixed(out, state.toolRadius, decimals);
    appendSink(out, " mm)");
    appendSink(out, lineEndText(state));
  }
  flushIfFull(state.output);
}

/// "(up2cl: start point Xx Yy Zz)" and "G0 Xx Yy Zz".
void writeGcodeStart(ConverterState& state, double x, double y, double z) {
  bool lf = state.lineEnd == LineEnd::lf;
  writePointStatement(state, {"(up2cl: start point X", " Y", " Z"}, decimals, x, y, z, lf ? ")\n" : ")\r\n");
  writePointStatement(state, rapidWords, decimals, x, y, z, lineEndText(state));
}

/// A feed of the part program: a positive one is in force from here on, its
/// F word on the next move at feed that it changes (never a line of its own,
/// which some readers skip). A zero feed leaves no feed in force (the moves
/// after it are rapid, G0, or at the feed of --feed, until the next positive
/// feed); an invalid code (negative ones among them) is left out with a
/// comment, and the feed in force stays.
bool writeGcodeFeed(ConverterState& state, double feed) {
  bool invalid = (state.block.notes & noteInvalidFeed) != 0 || feed < 0.0;
  if (feed > 0.0 && !invalid) {
    state.gcode.inForce = feed;
    state.gcode.rapidNoted = false;
    return true;
  }
  beginBlockComment(state);
  if (!invalid) {
    state.gcode.inForce = 0.0;
    appendSink(state.output, state.gcode.feedOption > 0.0 ? "feed 0, the feed of --feed until the next feed: "
                                                          : "feed 0, rapid moves until the next feed: ");
  } else {
    appendSink(state.output, "feed code ");
    appendSink(state.output, shortestText(feed));
    appendSink(state.output, " invalid, left out, the feed in force stays: ");
  }
  endBlockComment(state);
  return !invalid;
}

/// The feed of the next move at feed: the part program's in force, or else
/// that of --feed; 0 for none.
double moveFeed(const ConverterState& state) {
  return state.gcode.inForce > 0.0 ? state.gcode.inForce : state.gcode.feedOption;
}

/// Room for the end of a move: " F", a feed and a line end.
struct FeedEnding {
  std::array<char, 2 + maxFixedLength + 2> text;
};

/// The end of a move at `feed`, written into `room`: " Ff" when the
/// control's F word is another, then the line end.
std::string_view feedEnding(ConverterState& state, double feed, FeedEnding& room) {
  char* end = room.text.data();
  if (feed != state.gcode.feed) {
    *end++ = ' ';
    *end++ = 'F';
    end += formatFixed(feed, decimals, end);
    state.gcode.feed = feed;
  }
  std::string_view lineEnd = lineEndText(state);
  std::memcpy(end, lineEnd.data(), lineEnd.size());
  end += lineEnd.size();
  return std::string_view(room.text.data(), static_cast<std::size_t>(end - room.text.data()));
}

/// "G1 Xx Yy Zz", with the F word where the feed changes; while no feed is in
/// force and --feed gives none, "G0 Xx Yy Zz" after a comment line that says
/// so (once for such moves in a row). The first move without a feed of a run
/// is also told on the console.
void writeGcodeLine(ConverterState& state, double x, double y, double z) {
  double feed = moveFeed(state);
  if (feed > 0.0) {
    FeedEnding room;
    writePointStatement(state, feedWords, decimals, x, y, z, feedEnding(state, feed, room));
    return;
  }
  if (!state.gcode.rapidTold) {
    warnAboutBlock(state, noteGcodeRapid);
    state.gcode.rapidTold = true;
  }
  if (!state.gcode.rapidNoted) {
    appendSink(state.output, commentStart);
    appendSink(state.output, "no feed in force, rapid moves G0 until the next feed)");
    appendSink(state.output, lineEndText(state));
    state.gcode.rapidNoted = true;
  }
  writePointStatement(state, rapidWords, decimals, x, y, z, lineEndText(state));
}

/// "G2" (clockwise) or "G3" to the end point with its Z (a helix when Z
/// changes) and I, J from the point last written to the centre. With no feed
/// in force and none from --feed, nothing: an arc at rapid would be a chord,
/// so the G-code file is refused (`state.gcode.refused`) with the block named.
void writeGcodeArc(ConverterState& state, const CircleMove& move) {
  if (state.gcode.refused) {
    return;  // the second half of a split arc: the first was reported
  }
  double feed = moveFeed(state);
  if (!(feed > 0.0)) {
    state.gcode.refused = true;
    state.move.kind = MoveKind::refused;
    reportOutputRefused(state, blockTexts::arcWithoutFeed);
    return;
  }
  TextSink& out = state.output;
  appendSink(out, move.clockwise ? "G2 X" : "G3 X");
  appendFixed(out, move.x, decimals);
  appendSink(out, " Y");
  appendFixed(out, move.y, decimals);
  appendSink(out, " Z");
  appendFixed(out, move.z, decimals);
  appendSink(out, " I");
  appendFixed(out, move.cx - state.written.x, decimals);
  appendSink(out, " J");
  appendFixed(out, move.cy - state.written.y, decimals);
  FeedEnding room;
  appendSink(out, feedEnding(state, feed, room));
  flushIfFull(state.output);
}

/// "(line N: arc …, written straight: BLOCK)".
void writeGcodeStraightArc(ConverterState& state, StraightArc why) {
  beginBlockComment(state);
  switch (why) {
    case StraightArc::tinyRadius:
      appendSink(state.output, "arc radius not above the tolerance, written straight: ");
      break;
    case StraightArc::offCircle: appendSink(state.output, "arc not on its circle, written straight: "); break;
    case StraightArc::endsMeet: appendSink(state.output, "arc ends coincide, written straight: "); break;
  }
  endBlockComment(state);
}

/// "(up2cl: dwell time …)" and "G4 Pt" with the time as the block gives it,
/// or a comment for a negative time.
void writeGcodeDwell(ConverterState& state, double time) {
  if (!(time >= 0.0)) {
    beginBlockComment(state);
    appendSink(state.output, "dwell of a negative time left out: ");
    endBlockComment(state);
    return;
  }
  TextSink& out = state.output;
  appendSink(out, commentStart);
  appendSink(out, "dwell time as the part program gives it, in the control's unit)");
  appendSink(out, lineEndText(state));
  appendSink(out, "G4 P");
  appendFixed(out, time, decimals);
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

constexpr StatementForm gcodeForm{writeGcodeHeader, writeGcodeStart,   writeGcodeFeed,
                                  writeGcodeLine,   writeGcodeArc,     writeGcodeStraightArc,
                                  writeGcodeDwell,  writeGcodeRefusal, writeGcodeEnd};
