#include "cl/cl_statements.h"

#include <array>
#include <cstring>
#include <string_view>

#include "cl/number_format.h"

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr int positionDecimals = 2;
constexpr int feedDecimals = 1;

/// A statement put together before it goes into the sink in one piece: its
/// words and at most three numbers of at most `maxFixedLength` characters.
struct StatementText {
  std::array<char, 64 + 3 * maxFixedLength> bytes;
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
void addCoordinate(StatementText& statement, TextSink& out, std::size_t axis, double value) {
  WrittenNumber& last = out.lastPoint[axis];
  char* at = statement.bytes.data() + statement.length;
  if (last.length != 0 && last.value == value) {          // == takes -0 for 0: both are "0.00"
    std::memcpy(at, last.text.data(), last.text.size());  // the whole array: a fixed-size copy
    statement.length += last.length;
    return;
  }
  std::size_t length = formatFixed(value, positionDecimals, at);
  statement.length += length;
  last.value = value;
  last.length = length <= last.text.size() ? length : 0;
  std::memcpy(last.text.data(), at, last.text.size());
}

/// Writes the word, "x,y,z" and the line end.
void writePointStatement(TextSink& out, std::string_view word, double x, double y, double z) {
  StatementText statement;
  addText(statement, word);
  addCoordinate(statement, out, 0, x);
  addText(statement, ",");
  addCoordinate(statement, out, 1, y);
  addText(statement, ",");
  addCoordinate(statement, out, 2, z);
  addText(statement, lineEnd);
  writeStatement(out, statement);
}

}  // namespace

void writeHeader(TextSink& out) {
  writeSink(out, "2 3 ##\r\n");
}

void writeFrom(TextSink& out, double x, double y, double z) {
  writePointStatement(out, "      FROM/", x, y, z);
}

void writeFedrat(TextSink& out, double feed) {
  StatementText statement;
  addText(statement, "      FEDRAT/");
  addNumber(statement, feed, feedDecimals);
  addText(statement, lineEnd);
  writeStatement(out, statement);
}

void writeGoto(TextSink& out, double x, double y, double z) {
  writePointStatement(out, "      GOTO/", x, y, z);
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

void writeArcEndGoto(TextSink& out, double x, double y, double z) {
  writePointStatement(out, "\tGOTO/", x, y, z);
}

void writeCircle(TextSink& out, double xc, double yc, double zc, bool clockwise, double radius) {
  out.pending.append("      CIRCLE/");
  appendFixed(out.pending, xc, positionDecimals);
  out.pending.push_back(',');
  appendFixed(out.pending, yc, positionDecimals);
  out.pending.push_back(',');
  appendFixed(out.pending, zc, positionDecimals);
  out.pending.append(clockwise ? ",0.00,0.00,-1.00," : ",0.00,0.00,1.00,");
  appendFixed(out.pending, radius, positionDecimals);
  out.pending.append(lineEnd);
  flushIfFull(out);
}

void writeFini(TextSink& out) {
  writeSink(out, "      FINI");
}
