#include "cl/apt_statements.h"

#include <string_view>

#include "cl/statement_text.h"
#include "io/path_name.h"
#include "state/converter_state.h"

namespace {

constexpr int decimals = 4;

/// The part name of PARTNO/: the part program's own file name up to its
/// first '.' after the first character (progs/DETAL1.UP gives DETAL1).
std::string_view partName(std::string_view partProgram) {
  std::string_view name = fileNamePart(partProgram);
  std::size_t dot = name.find('.', 1);
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

void writeHeader(ConverterState& state, std::string_view partProgram) {
  writeSink(state.output, "PARTNO/");
  writeSink(state.output, printableText(partName(partProgram), TextUse::clText));
  writeSink(state.output, lineEndText(state));
  writeSink(state.output, "UNITS/MM");
  writeSink(state.output, lineEndText(state));
}

void writeFrom(ConverterState& state, double x, double y, double z) {
  writePointStatement(state, {"FROM/", ",", ","}, decimals, x, y, z, lineEndText(state));
}

void writeFedrat(ConverterState& state, double feed) {
  constexpr std::string_view fedrat = "FEDRAT/", unit = ",MMPM";
  std::string_view lineEnd = lineEndText(state);
  StatementText statement = beginStatement(state.output, fedrat.size() + unit.size() + lineEnd.size(), 1);
  addText(statement, fedrat);
  addNumber(statement, feed, decimals);
  addText(statement, unit);
  addText(statement, lineEnd);
  endStatement(state.output, statement);
}

void writeGoto(ConverterState& state, double x, double y, double z) {
  writePointStatement(state, {"GOTO/", ",", ","}, decimals, x, y, z, lineEndText(state));
}

void writeCircleMove(ConverterState& state, double xc, double yc, bool clockwise, double radius) {
  constexpr std::string_view circle = "CIRCLE/";
  std::string_view axis = clockwise ? ",0.0000,0.0000,-1.0000," : ",0.0000,0.0000,1.0000,";
  std::string_view lineEnd = lineEndText(state);
  StatementText statement = beginStatement(state.output, circle.size() + 2 + axis.size() + lineEnd.size(), 4);
  addText(statement, circle);
  addNumber(statement, xc, decimals);
  addText(statement, ",");
  addNumber(statement, yc, decimals);
  addText(statement, ",");
  addNumber(statement, state.prevZ, decimals);
  addText(statement, axis);
  addNumber(statement, radius, decimals);
  addText(statement, lineEnd);
  endStatement(state.output, statement);
  writeGoto(state, state.curX, state.curY, state.curZ);
}

void writeNothing(ConverterState&, double) {}

void writeNothing(ConverterState&, RefusedBlock) {}

void writeFini(ConverterState& state) {
  writeSink(state.output, "FINI");
  writeSink(state.output, lineEndText(state));
}

}  // namespace

constexpr StatementForm aptForm{writeHeader,     writeFrom,    writeFedrat,  writeGoto,
                                writeCircleMove, writeNothing, writeNothing, writeFini};
