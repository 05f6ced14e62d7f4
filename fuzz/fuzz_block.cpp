// Fuzzer of one block: word extraction, interpretation and emission. The
// first bytes give the state before the block (bytes for the motion, the
// plane, the last G number, the form of circles and the chord tolerance,
// three floats for the start point), the rest is the block.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "blocks/block_interpretation.h"
#include "blocks/decimal_words.h"
#include "blocks/word_extraction.h"
#include "cl/arc_output.h"
#include "cl/block_emission.h"
#include "cl_invariants.h"
#include "fuzz_input.h"
#include "io/console.h"
#include "state/converter_state.h"

namespace {

constexpr std::string_view letters = "XYZIJFGN";

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

/// The value text of `letter` must view `block` directly after the letter's
/// first occurrence and hold the whole run of value characters there.
void checkWord(std::string_view block, char letter) {
  std::string_view word = extractWord(block, letter);
  std::size_t at = block.find(letter);
  if (at == std::string_view::npos) {
    if (!word.empty()) fail("word of an absent letter", block);
    return;
  }
  std::size_t end = at + 1 + word.size();
  bool inPlace = word.empty() || word.data() == block.data() + at + 1;
  bool whole = end == block.size() || !isValueCharacter(block[end]);
  if (!inPlace || !whole) fail("word cut or misplaced", block);
  for (char c : word) {
    if (!isValueCharacter(c)) fail("word holds a character that is no value character", block);
  }
}

/// The one-pass reader of the decimal words must give what finding each
/// word and converting its value text give, bit for bit.
void checkDecimalWords(std::string_view block) {
  constexpr WordLetters<6> decimalLetters = wordLetters<6>({'X', 'Y', 'Z', 'I', 'J', 'F'});
  std::array<DecimalWord, 6> words = readDecimalWords(block, decimalLetters).words;
  std::array<std::string_view, 6> values = extractWords(block, decimalLetters);
  for (std::size_t i = 0; i < words.size(); ++i) {
    DecimalValue plain = values[i].empty() ? DecimalValue{} : convertDecimal(values[i]);
    bool same =
        words[i].present == !values[i].empty() &&
        std::bit_cast<std::uint32_t>(words[i].number.value) == std::bit_cast<std::uint32_t>(plain.value) &&
        words[i].number.outOfRange == plain.outOfRange;
    if (!same) fail("decimal word read in one pass differs", block);
  }
}

bool finite(const ConverterState& state) {
  return std::isfinite(state.curX) && std::isfinite(state.curY) && std::isfinite(state.curZ);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input = fuzzInput(data, size);
  Console console;
  ConverterState state;
  state.console = &console;
  state.motionMode = 1 + takeByte(input) % 3;
  state.plane = 17 + takeByte(input) % 3;
  state.gNumber = takeByte(input) % 20;
  constexpr ArcOutput arcForms[] = {ArcOutput::arcslp, ArcOutput::circle, ArcOutput::lines};
  state.arcOutput = arcForms[takeByte(input) % 3];
  constexpr double tolerances[] = {0.01, 0.001, 0.1, 1.0, 1e-4};  // mm, as --tolerance could give
  state.arcTolerance = tolerances[takeByte(input) % 5];
  float x = takeCoordinate(input);
  float y = takeCoordinate(input);
  float z = takeCoordinate(input);
  setStartPoint(state, x, y, z);
  std::string_view block = input.rest;

  for (char letter : letters) {
    checkWord(block, letter);
  }
  checkDecimalWords(block);
  state.blockText = block;
  interpretBlock(state, block);
  if (!finite(state)) fail("position not finite", block);
  bool noMotion = state.block.invalidNumber || state.block.dwell == 4 ||
                  (state.block.xAbsent && state.block.yAbsent && state.block.zAbsent);
  bool refused = state.block.invalidNumber;

  emitBlock(state);
  StatementCheck check = checkStatements(sinkText(state.output));
  if (!check.problem.empty()) fail("broken statement", check.problem);
  // A feed and one motion (two arcs for an arc of more than a half turn in
  // the circle form); GOTO points along a circle are bounded too.
  std::size_t motions = state.arcOutput == ArcOutput::lines    ? maxArcPoints
                        : state.arcOutput == ArcOutput::circle ? 2
                                                               : 1;
  if (check.statements > 1 + motions) fail("more than a feed and a motion", sinkText(state.output));
  if (refused && !sinkText(state.output).empty()) fail("refused block wrote", sinkText(state.output));
  bool moved = sinkText(state.output).find("GOTO/") != std::string::npos;
  if (noMotion && moved) fail("motion from a block without motion", block);
  return 0;
}
