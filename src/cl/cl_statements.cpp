#include "cl/cl_statements.h"

#include <string_view>

#include "cl/number_format.h"

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr int positionDecimals = 2;
constexpr int feedDecimals = 1;

/// Appends "x,y,z" and the line end, keeping the statement in one append run.
void appendPoint(std::string& text, double x, double y, double z) {
  appendFixed(text, x, positionDecimals);
  text.push_back(',');
  appendFixed(text, y, positionDecimals);
  text.push_back(',');
  appendFixed(text, z, positionDecimals);
  text.append(lineEnd);
}

void writePointStatement(TextSink& out, std::string_view word, double x, double y, double z) {
  out.pending.append(word);
  appendPoint(out.pending, x, y, z);
  flushIfFull(out);
}

}  // namespace

void writeHeader(TextSink& out) {
  writeSink(out, "2 3 ##\r\n");
}

void writeFrom(TextSink& out, double x, double y, double z) {
  writePointStatement(out, "      FROM/", x, y, z);
}

void writeFedrat(TextSink& out, double feed) {
  out.pending.append("      FEDRAT/");
  appendFixed(out.pending, feed, feedDecimals);
  out.pending.append(lineEnd);
  flushIfFull(out);
}

void writeGoto(TextSink& out, double x, double y, double z) {
  writePointStatement(out, "      GOTO/", x, y, z);
}

void writeArcSlp(TextSink& out, double startAngle, double endAngle, double radius) {
  out.pending.append("      ARCSLP/START,");
  appendFixed(out.pending, startAngle, positionDecimals);
  out.pending.append(",ENDARC,");
  appendFixed(out.pending, endAngle, positionDecimals);
  out.pending.append(",RADIUS,");
  appendFixed(out.pending, radius, positionDecimals);
  flushIfFull(out);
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
