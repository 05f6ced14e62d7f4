#include "blocks/block_interpretation.h"

#include <array>

#include "blocks/decimal_words.h"
#include "blocks/value_conversion.h"
#include "blocks/word_extraction.h"
#include "state/converter_state.h"

namespace {

/// The decimal words of a block, in the order they are taken.
enum DecimalWordPlace : std::size_t { wordX, wordY, wordZ, wordI, wordJ, wordF, decimalWordCount };

constexpr WordLetters<decimalWordCount> decimalLetters =
    wordLetters<decimalWordCount>({'X', 'Y', 'Z', 'I', 'J', 'F'});

/// The fields of one axis that its word sets.
struct AxisFields {
  bool& absent;
  float& word;
  double& increment;  // mm
  double& position;   // mm
};

void applyAxisWord(const DecimalWord& read, double unitScale, AxisFields axis) {
  if (!read.present) {
    axis.absent = true;
    axis.increment = 0.0;
    return;
  }
  axis.word = read.number.value;
  axis.increment = static_cast<double>(axis.word) * unitScale;
  axis.position += axis.increment;
}

double scaledOffset(const DecimalWord& read, float& word, double unitScale) {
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
      state.block.dwell = 4;
      state.curX -= state.dx;  // a dwell's X is its time, not a move
      break;
    default: break;  // G0 and every other number change nothing
  }
}

/// Every G of the block in turn; a G value that does not begin with an
/// integer applies the last G number again, a G without value text is skipped.
void applyGWords(ConverterState& state, std::string_view block) {
  for (std::size_t at = block.find('G'); at != std::string_view::npos; at = block.find('G', at + 1)) {
    std::string_view value = leadingValueText(block.substr(at + 1));
    if (value.empty()) {
      continue;
    }
    if (std::optional<int> number = convertInteger(value)) {
      state.gNumber = *number;
    }
    applyGNumber(state);
  }
}

}  // namespace

void interpretBlock(ConverterState& state, std::string_view block) {
  // Stage 1: find and convert the decimal words, changing nothing yet.
  std::array<DecimalWord, decimalWordCount> words = readDecimalWords(block, decimalLetters);
  const DecimalWord& x = words[wordX];
  const DecimalWord& y = words[wordY];
  const DecimalWord& z = words[wordZ];
  const DecimalWord& i = words[wordI];
  const DecimalWord& j = words[wordJ];
  const DecimalWord& f = words[wordF];

  // Stage 2: a value beyond single precision would reach the CL file as an
  // infinity; such a block is refused whole.
  for (const DecimalWord& read : words) {
    if (read.number.outOfRange) {
      state.block.invalidNumber = true;
      return;
    }
  }

  // Stage 3: axes, centre offsets and feed.
  applyAxisWord(x, state.unitScale, {state.block.xAbsent, state.block.xWord, state.dx, state.curX});
  applyAxisWord(y, state.unitScale, {state.block.yAbsent, state.block.yWord, state.dy, state.curY});
  applyAxisWord(z, state.unitScale, {state.block.zAbsent, state.block.zWord, state.dz, state.curZ});
  state.iOffset = scaledOffset(i, state.block.iWord, state.unitScale);
  state.jOffset = scaledOffset(j, state.block.jWord, state.unitScale);
  state.block.feedPresent = f.present;
  if (f.present) {
    state.block.feedWord = f.number.value;
  }

  // Stage 4: the G words, left to right.
  applyGWords(state, block);
}
