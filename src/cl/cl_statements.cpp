#include "cl/cl_statements.h"

#include <array>
#include <cstring>
#include <string_view>

#include "cl/gcode_statements.h"
#include "cl/number_format.h"
#include "cl/point_statement.h"
#include "state/converter_state.h"

namespace {

constexpr std::string_view legacyLineEnd = "\r\n";
constexpr int positionDecimals = 2;
constexpr int feedDecimals = 1;

/// The words and decimals of one CL profile.
struct ClLayout {
  PointWords from, gotoPoint;
  std::string_view fedrat, feedUnit, circle, counterClockwiseAxis, clockwiseAxis, fini;
  int positionDecimals, feedDecimals;
};

constexpr ClLayout legacyLayout{{"      FROM/", ",", ","}, {"      GOTO/", ",", ","},
                                "      FEDRAT/",           "",
                                "      CIRCLE/",           ",0.00,0.00,1.00,",
                                ",0.00,0.00,-1.00,",       "      FINI",
                                positionDecimals,          feedDecimals};

// The form today's CL readers take: statements from column 1, units said,
// four decimals so that centres and radii keep more than the 0.01 mm words.
constexpr ClLayout aptLayout{
    {"FROM/", ",", ","},      {"GOTO/", ",", ","},       "FEDRAT/", ",MMPM", "CIRCLE/",
    ",0.0000,0.0000,1.0000,", ",0.0000,0.0000,-1.0000,", "FINI",    4,       4};

constexpr std::size_t maxPrintableText = 200;

const ClLayout& layoutOf(const ConverterState& state) {
  return state.profile == OutputProfile::apt ? aptLayout : legacyLayout;
}

/// A statement written straight into the sink's room, pending once it is
/// complete: its words and numbers.
struct StatementText {
  char* start;
  char* end;
};

/// Room for a statement of words of `wordBytes` bytes in all and `numbers`
/// numbers.
StatementText beginStatement(TextSink& out, std::size_t wordBytes, std::size_t numbers) {
  char* room = sinkRoom(out, wordBytes + numbers * maxFixedLength);
  return {room, room};
}

void addText(StatementText& statement, std::string_view text) {
  std::memcpy(statement.end, text.data(), text.size());
  statement.end += text.size();
}

void addNumber(StatementText& statement, double value, int decimals) {
  statement.end += formatFixed(value, decimals, statement.end);
}

void endStatement(TextSink& out, const StatementText& statement) {
  keepWritten(out, static_cast<std::size_t>(statement.end - statement.start));
}

/// Adds coordinate `axis` (0 to 2) of a point. Most moves leave one or two
/// coordinates as they were: their text is copied from the previous point.
void addCoordinate(StatementText& statement, ConverterState& state, std::size_t axis, double value,
                   int decimals) {
  static_assert(WrittenNumber::textCapacity <= maxFixedLength);  // each coordinate has that much room
  WrittenNumber& last = state.lastPoint[axis];
  char* at = statement.end;
  if (last.length != 0 && last.value == value && last.decimals == decimals) {  // -0 == 0: both "0.00"
    std::memcpy(at, last.text.data(), last.text.size());  // the whole array: a fixed-size copy
    statement.end += last.length;
    return;
  }
  std::size_t length = formatFixed(value, decimals, at);
  statement.end += length;
  last.value = value;
  last.decimals = decimals;
  last.length = length <= last.text.size() ? length : 0;
  std::memcpy(last.text.data(), at, last.text.size());
}

/// The file-name part of a part program's name: without folders and
/// without what follows its first '.' (DETAL1.UP gives DETAL1).
std::string_view fileNamePart(std::string_view name) {
  std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos && slash + 1 < name.size()) {
    name.remove_prefix(slash + 1);
  }
  std::size_t dot = name.find('.', 1);
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

}  // namespace

std::string_view lineEndText(const ConverterState& state) {
  return state.profile == OutputProfile::legacy || state.lineEnd == LineEnd::crlf ? legacyLineEnd : "\n";
}

std::string printableText(std::string_view text, TextUse use) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  if (text.size() > maxPrintableText) {
    std::size_t cut = maxPrintableText;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
      --cut;  // not inside a UTF-8 character
    }
    text = text.substr(0, cut);
  }
  std::string printable(text);
  for (char& c : printable) {
    auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) {
      c = '?';
    } else if (use == TextUse::gcodeComment && (c == '(' || c == ')')) {
      c = c == '(' ? '[' : ']';
    }
  }
  return printable;
}

void writePointStatement(ConverterState& state, const PointWords& words, int decimals, double x, double y,
                         double z, std::string_view ending) {
  std::size_t wordBytes = words.opening.size() + words.beforeY.size() + words.beforeZ.size() + ending.size();
  StatementText statement = beginStatement(state.output, wordBytes, 3);
  addText(statement, words.opening);
  addCoordinate(statement, state, 0, x, decimals);
  addText(statement, words.beforeY);
  addCoordinate(statement, state, 1, y, decimals);
  addText(statement, words.beforeZ);
  addCoordinate(statement, state, 2, z, decimals);
  addText(statement, ending);
  endStatement(state.output, statement);
}

void writeHeader(ConverterState& state, std::string_view partProgram) {
  switch (state.profile) {
    case OutputProfile::legacy: writeSink(state.output, "2 3 ##\r\n"); break;
    case OutputProfile::apt:
      writeSink(state.output, "PARTNO/");
      writeSink(state.output, printableText(fileNamePart(partProgram), TextUse::clText));
      writeSink(state.output, lineEndText(state));
      writeSink(state.output, "UNITS/MM");
      writeSink(state.output, lineEndText(state));
      break;
    case OutputProfile::gcode: writeGcodeHeader(state, partProgram); break;
  }
}

void writeFrom(ConverterState& state, double x, double y, double z) {
  if (state.profile == OutputProfile::gcode) {
    writeGcodeStart(state, x, y, z);
    return;
  }
  const ClLayout& layout = layoutOf(state);
  writePointStatement(state, layout.from, layout.positionDecimals, x, y, z, lineEndText(state));
}

void writeFedrat(ConverterState& state, double feed) {
  if (state.profile == OutputProfile::gcode) {
    writeGcodeFeed(state, feed);
    return;
  }
  const ClLayout& layout = layoutOf(state);
  std::string_view lineEnd = lineEndText(state);
  StatementText statement =
      beginStatement(state.output, layout.fedrat.size() + layout.feedUnit.size() + lineEnd.size(), 1);
  addText(statement, layout.fedrat);
  addNumber(statement, feed, layout.feedDecimals);
  addText(statement, layout.feedUnit);
  addText(statement, lineEnd);
  endStatement(state.output, statement);
}

void writeGoto(ConverterState& state, double x, double y, double z) {
  if (state.profile == OutputProfile::gcode) {
    writeGcodeLine(state, x, y, z);
    return;
  }
  const ClLayout& layout = layoutOf(state);
  writePointStatement(state, layout.gotoPoint, layout.positionDecimals, x, y, z, lineEndText(state));
}

void writeArcSlp(TextSink& out, double startAngle, double endAngle, double radius) {
  constexpr std::string_view start = "      ARCSLP/START,", end = ",ENDARC,", radiusWord = ",RADIUS,";
  StatementText statement = beginStatement(out, start.size() + end.size() + radiusWord.size(), 3);
  addText(statement, start);
  addNumber(statement, startAngle, positionDecimals);
  addText(statement, end);
  addNumber(statement, endAngle, positionDecimals);
  addText(statement, radiusWord);
  addNumber(statement, radius, positionDecimals);
  endStatement(out, statement);
}

void writeArcSense(TextSink& out, bool clockwise) {
  writeSink(out, clockwise ? ",CLW\r\n" : ",CCLW\r\n");
}

void writeArcEndGoto(ConverterState& state, double x, double y, double z) {
  writePointStatement(state, {"\tGOTO/", ",", ","}, positionDecimals, x, y, z, legacyLineEnd);
}

void writeCircleMove(ConverterState& state, double xc, double yc, bool clockwise, double radius) {
  if (state.profile == OutputProfile::gcode) {
    writeGcodeArc(state, xc, yc, clockwise, radius);
    return;
  }
  const ClLayout& layout = layoutOf(state);
  std::string_view axis = clockwise ? layout.clockwiseAxis : layout.counterClockwiseAxis;
  std::string_view lineEnd = lineEndText(state);
  StatementText statement =
      beginStatement(state.output, layout.circle.size() + 2 + axis.size() + lineEnd.size(), 4);
  addText(statement, layout.circle);
  addNumber(statement, xc, layout.positionDecimals);
  addText(statement, ",");
  addNumber(statement, yc, layout.positionDecimals);
  addText(statement, ",");
  addNumber(statement, state.prevZ, layout.positionDecimals);
  addText(statement, axis);
  addNumber(statement, radius, layout.positionDecimals);
  addText(statement, lineEnd);
  endStatement(state.output, statement);
  writeGoto(state, state.curX, state.curY, state.curZ);
}

void writeDwell(ConverterState& state, double time) {
  if (state.profile == OutputProfile::gcode) {
    writeGcodeDwell(state, time);
  }
}

void writeRefusedBlock(ConverterState& state, RefusedBlock why) {
  if (state.profile == OutputProfile::gcode) {
    writeGcodeRefusal(state, why);
  }
}

void writeFini(ConverterState& state) {
  switch (state.profile) {
    case OutputProfile::legacy: writeSink(state.output, legacyLayout.fini); break;
    case OutputProfile::apt:
      writeSink(state.output, aptLayout.fini);
      writeSink(state.output, lineEndText(state));
      break;
    case OutputProfile::gcode: writeGcodeEnd(state); break;
  }
}
