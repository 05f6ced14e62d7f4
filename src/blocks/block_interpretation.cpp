#include "blocks/block_interpretation.h"

#include "blocks/value_conversion.h"
#include "blocks/word_extraction.h"
#include "state/converter_state.h"

namespace {

/// A decimal word of the block as found and converted.
struct WordRead {
  bool present = false;
  DecimalValue number;
};

WordRead readDecimalWord(std::string_view block, char letter) {
  std::string_view text = extractWord(block, letter);
  if (text.empty()) {
    return {};
  }
  return {true, convertDecimal(text)};
}

/// The fields of one axis that its word sets.
struct AxisFields {
  bool& absent;
  float& word;
  double& increment;  // mm
  double& position;   // mm
};

void applyAxisWord(const WordRead& read, double unitScale, AxisFields axis) {
  if (!read.present) {
    axis.absent = true;
    axis.increment = 0.0;
    return;
  }
  axis.word = read.number.value;
  axis.increment = static_cast<double>(axis.word) * unitScale;
  axis.position += axis.increment;
}

double scaledOffset(const WordRead& read, float& word, double unitScale) {
  if (!read.present) {
    return 0.0;
  }
  word = read.number.value;
  return static_cast<double>(word) * unitScale;
}

void applyGNumber(ConverterState& state) {
  switch (state.gNumber) {
    case 1:
    case 2:
    case 3: state.motionMode = state.gNumber; break;
    case 17:
    case 18:
    case 19: state.plane = state.gNumber; break;
    case 4:
      state.dwell = 4;
      state.curX -= state.dx;  // a dwell's X is its time, not a move
      break;
    default: break;  // G0 and every other number change nothing
  }
}

/// Every G of the block in turn; a G value that does not begin with an
/// integer applies the last G number again, a G without value text is skipped.
void applyGWords(ConverterState& state, std::string_view block) {
  for (std::size_t at = block.find('G'); at != std::string_view::npos; at = block.find('G', at + 1)) {
    std::string_view text = leadingValueText(block.substr(at + 1));
    if (text.empty()) {
      continue;
    }
    if (std::optional<int> number = convertInteger(text)) {
      state.gNumber = *number;
    }
    applyGNumber(state);
  }
}

}  // namespace

void interpretBlock(ConverterState& state, std::string_view block) {
  // Stage 1: find and convert the decimal words, changing nothing yet.
  WordRead x = readDecimalWord(block, 'X');
  WordRead y = readDecimalWord(block, 'Y');
  WordRead z = readDecimalWord(block, 'Z');
  WordRead i = readDecimalWord(block, 'I');
  WordRead j = readDecimalWord(block, 'J');
  WordRead f = readDecimalWord(block, 'F');

  // Stage 2: a value beyond single precision would reach the CL file as an
  // infinity; such a block is refused whole.
  for (const WordRead* read : {&x, &y, &z, &i, &j, &f}) {
    if (read->number.outOfRange) {
      state.invalidNumber = true;
      return;
    }
  }

  // Stage 3: axes, centre offsets and feed.
  applyAxisWord(x, state.unitScale, {state.xAbsent, state.xWord, state.dx, state.curX});
  applyAxisWord(y, state.unitScale, {state.yAbsent, state.yWord, state.dy, state.curY});
  applyAxisWord(z, state.unitScale, {state.zAbsent, state.zWord, state.dz, state.curZ});
  state.iOffset = scaledOffset(i, state.iWord, state.unitScale);
  state.jOffset = scaledOffset(j, state.jWord, state.unitScale);
  state.feedPresent = f.present;
  if (f.present) {
    state.feedWord = f.number.value;
  }

  // Stage 4: the G words, left to right.
  applyGWords(state, block);
}
