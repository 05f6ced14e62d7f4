#include "cl/apt_statements.h"

#include <charconv>
#include <string>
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
  if (state.toolDiameter > 0.0) {
    writeSink(state.output, "CUTTER/");
    appendFixed(state.output, state.toolDiameter, decimals);
    writeSink(state.output, ",");
    appendFixed(state.output, state.toolRadius, decimals);
    writeSink(state.output, lineEndText(state));
  }
}

/// "PPRINT/LINE N: " and `text`: a note about the block at hand, which posts
/// pass on to the operator and no post takes for a statement.
void writeBlockNote(ConverterState& state, std::string_view text) {
  char line[24];
  auto result = std::to_chars(line, line + sizeof line, state.blockLine);
  writeSink(state.output, "PPRINT/LINE ");
  writeSink(state.output, std::string_view(line, static_cast<std::size_t>(result.ptr - line)));
  writeSink(state.output, ": ");
  writeSink(state.output, text);
  writeSink(state.output, lineEndText(state));
}

/// FROM/ names the start point; posts that ignore it would start the first
/// arc from 0,0,0, so a rapid move to the start point follows.
void writeFrom(ConverterState& state, double x, double y, double z) {
  writePointStatement(state, {"FROM/", ",", ","}, decimals, x, y, z, lineEndText(state));
  writeSink(state.output, "RAPID");
  writeSink(state.output, lineEndText(state));
  writePointStatement(state, {"GOTO/", ",", ","}, decimals, x, y, z, lineEndText(state));
}

/// FEDRAT/ of a valid positive feed. A zero feed, or an invalid code (which
/// the legacy form writes as its feed), is no feed a post can use: a note,
/// and the feed in force stays.
bool writeFedrat(ConverterState& state, double feed) {
  if ((state.block.notes & noteInvalidFeed) != 0 || !(feed > 0.0)) {
    std::string note = feed == 0.0 ? "FEED 0 LEFT OUT" : "FEED CODE " + shortestText(feed) + " INVALID";
    writeBlockNote(state, note + ", THE FEED IN FORCE STAYS");
    return false;
  }
  constexpr std::string_view fedrat = "FEDRAT/", unit = ",MMPM";
  std::string_view lineEnd = lineEndText(state);
  StatementText statement = beginStatement(state.output, fedrat.size() + unit.size() + lineEnd.size(), 1);
  addText(statement, fedrat);
  addNumber(statement, feed, decimals);
  addText(statement, unit);
  addText(statement, lineEnd);
  endStatement(state.output, statement);
  return true;
}

void writeGoto(ConverterState& state, double x, double y, double z) {
  writePointStatement(state, {"GOTO/", ",", ","}, decimals, x, y, z, lineEndText(state));
}

void writeCircleMove(ConverterState& state, const CircleMove& move) {
  writeCircleStatement(state.output, {"CIRCLE/", ",0.0000,0.0000,-1.0000,", ",0.0000,0.0000,1.0000,"},
                       decimals, move, lineEndText(state));
  writeGoto(state, move.x, move.y, move.z);
}

void writeStraightArc(ConverterState& state, StraightArc why) {
  switch (why) {
    case StraightArc::tinyRadius:
      writeBlockNote(state, "ARC WRITTEN STRAIGHT, RADIUS NOT ABOVE THE TOLERANCE");
      break;
    case StraightArc::offCircle: writeBlockNote(state, "ARC WRITTEN STRAIGHT, OFF ITS CIRCLE"); break;
    case StraightArc::endsMeet: writeBlockNote(state, "ARC WRITTEN STRAIGHT, ITS ENDS COINCIDE"); break;
  }
}

void writeNothing(ConverterState&, double) {}

void writeNothing(ConverterState&, RefusedBlock) {}

void writeFini(ConverterState& state) {
  writeSink(state.output, "FINI");
  writeSink(state.output, lineEndText(state));
}

}  // namespace

constexpr StatementForm aptForm{writeHeader,      writeFrom,    writeFedrat,  writeGoto, writeCircleMove,
                                writeStraightArc, writeNothing, writeNothing, writeFini};
