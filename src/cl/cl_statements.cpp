#include "cl/cl_statements.h"

#include <array>
#include <cstddef>

#include "cl/apt_statements.h"
#include "cl/gcode_statements.h"
#include "cl/legacy_statements.h"
#include "state/converter_state.h"

namespace {

/// Every form, in the order of `OutputProfile`'s values: the one place where
/// a run's form is chosen.
constexpr std::array<const StatementForm*, 3> forms{&legacyForm, &aptForm, &gcodeForm};
static_assert(static_cast<std::size_t>(OutputProfile::legacy) == 0 &&
              static_cast<std::size_t>(OutputProfile::apt) == 1 &&
              static_cast<std::size_t>(OutputProfile::gcode) == 2);

const StatementForm& formOf(const ConverterState& state) {
  return *forms[static_cast<std::size_t>(state.profile)];
}

}  // namespace

void writeHeader(ConverterState& state, std::string_view partProgram) {
  formOf(state).header(state, partProgram);
}

void writeFrom(ConverterState& state, double x, double y, double z) {
  formOf(state).from(state, x, y, z);
  state.written = {x, y, z};
}

bool writeFedrat(ConverterState& state, double feed) {
  return formOf(state).fedrat(state, feed);
}

void writeGoto(ConverterState& state, double x, double y, double z) {
  state.written = {x, y, z};  // no form's GOTO reads the point before it, and the call can be the last step
  formOf(state).gotoPoint(state, x, y, z);
}

void writeCircleMove(ConverterState& state, const CircleMove& move) {
  formOf(state).circleMove(state, move);
  state.written = {move.x, move.y, move.z};
}

void writeStraightArc(ConverterState& state, StraightArc why) {
  formOf(state).straightArc(state, why);
}

void writeDwell(ConverterState& state, double time) {
  formOf(state).dwell(state, time);
}

void writeRefusedBlock(ConverterState& state, RefusedBlock why) {
  formOf(state).refusedBlock(state, why);
}

void writeFini(ConverterState& state) {
  formOf(state).fini(state);
}
