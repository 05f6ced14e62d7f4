/*
 * Lays out the statements of the legacy form into `state.output`, ending lines with a fixed CR LF
 * whatever `state.lineEnd` says. The writers in the unnamed namespace are reached through the
 * table `legacyForm`. The arc functions after it stand outside the table and build one line in two
 * steps: `writeArcSlp` leaves it open and `writeArcSense` ends it.
 */
#include "cl/legacy_statements.h"

#include <string_view>

#include "cl/statement_text.h"
#include "state/converter_state.h"

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr int positionDecimals = 2;
constexpr int feedDecimals = 1;

void writeHeader(ConverterState& state, std::string_view) {
  writeSink(state.output, "2 3 ##\r\n");
}

void writeFrom(ConverterState& state, double x, double y, double z) {
  writePointStatement(state, {"      FROM/", ",", ","}, positionDecimals, x, y, z, lineEnd);
}

// Returns true for an invalid code too, so `writeFeedrate` keeps it as the feed: code 612 arrives
// as 120 and gives 120.0, code 250 arrives undecoded and gives 250.0.
bool writeFedrat(ConverterState& state, double feed) {
  constexpr std::string_view fedrat = "      FEDRAT/";
  StatementText statement = beginStatement(state.output, fedrat.size() + lineEnd.size(), 1);
  addText(statement, fedrat);
  addNumber(statement, feed, feedDecimals);
  addText(statement, lineEnd);
  endStatement(state.output, statement);
  return true;
}

void writeGoto(ConverterState& state, double x, double y, double z) {
  writePointStatement(state, {"      GOTO/", ",", ","}, positionDecimals, x, y, z, lineEnd);
}

void writeCircleMove(ConverterState& state, const CircleMove& move) {
  writeCircleStatement(state.output, {"      CIRCLE/", ",0.00,0.00,-1.00,", ",0.00,0.00,1.00,"},
                       positionDecimals, move, lineEnd);
  // The writer above, which leaves `state.written` alone; cl_statements.cpp sets it once the whole
  // circle move is out.
  writeGoto(state, move.x, move.y, move.z);
}

// Overloads, so that the parameter type of each slot in `legacyForm` picks the matching one.
void writeNothing(ConverterState&, double) {}

void writeNothing(ConverterState&, RefusedBlock) {}

void writeNothing(ConverterState&, StraightArc) {}

void writeFini(ConverterState& state) {
  writeSink(state.output, "      FINI");
}

}  // namespace

constexpr StatementForm legacyForm{writeHeader,  writeFrom,    writeFedrat,  writeGoto, writeCircleMove,
                                   writeNothing, writeNothing, writeNothing, writeFini};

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
  // Set here because this call does not pass through the writers of cl_statements.cpp, which
  // otherwise do it.
  state.written = {x, y, z};
  writePointStatement(state, {"\tGOTO/", ",", ","}, positionDecimals, x, y, z, lineEnd);
}
