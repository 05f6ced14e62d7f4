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

/// A statement put together before it goes into the sink in one piece: its
/// words and at most three numbers of at most `maxFixedLength` characters.
struct StatementText {
  std::array<char, 96 + 3 * maxFixedLength> bytes;
  std::size_t length = 0;
};

void addText(StatementText& statement, std::string_view text) {
  std::memcpy(statement.bytes.data() + statement.length, text.data(), text.size());
  statement.length += text.size();
}

void addNumber(StatementText& statement, double value, int decimals) {
  statement.length += formatFixed(value, decimals, statement.bytes.data() + statement.length);
}

void writeStatement(TextSink& out, const StatementText& statement) {
  out.pending.append(statement.bytes.data(), statement.length);
  flushIfFull(out);
}

/// Adds coordinate `axis` (0 to 2) of a point. Most moves leave one or two
/// coordinates as they were: their text is copied from the previous point.
void addCoordinate(StatementText& statement, ConverterState& state, std::size_t axis, double value,
                   int decimals) {
  WrittenNumber& last = state.lastPoint[axis];
  char* at = statement.bytes.data() + statement.length;
  if (last.length != 0 && last.value == value && last.decimals == decimals) {  // -0 == 0: both "0.00"
    std::memcpy(at, last.text.data(), last.text.size());  // the whole array: a fixed-size copy
    statement.length += last.length;
    return;
  }
  std::size_t length = formatFixed(value, decimals, at);
  statement.length += length;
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
  StatementText statement;
  addText(statement, words.opening);
  addCoordinate(statement, state, 0, x, decimals);
  addText(statement, words.beforeY);
  addCoordinate(statement, state, 1, y, decimals);
  addText(statement, words.beforeZ);
  addCoordinate(statement, state, 2, z, decimals);
  addText(statement, ending);
  writeStatement(state.output, statement);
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
  StatementText statement;
  addText(statement, layout.fedrat);
  addNumber(statement, feed, layout.feedDecimals);
  addText(statement, layout.feedUnit);
  addText(statement, lineEndText(state));
  writeStatement(state.output, statement);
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
  StatementText statement;
  addText(statement, "      ARCSLP/START,");
  addNumber(statement, startAngle, positionDecimals);
  addText(statement, ",ENDARC,");
  addNumber(statement, endAngle, positionDecimals);
  addText(statement, ",RADIUS,");
  addNumber(statement, radius, positionDecimals);
  writeStatement(out, statement);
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
  std::string& text = state.output.pending;
  text.append(layout.circle);
  appendFixed(text, xc, layout.positionDecimals);
  text.push_back(',');
  appendFixed(text, yc, layout.positionDecimals);
  text.push_back(',');
  appendFixed(text, state.prevZ, layout.positionDecimals);
  text.append(clockwise ? layout.clockwiseAxis : layout.counterClockwiseAxis);
  appendFixed(text, radius, layout.positionDecimals);
  text.append(lineEndText(state));
  flushIfFull(state.output);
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
