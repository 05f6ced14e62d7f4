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

/// For the batch warnings: the X, Y, Z, I and J words whose number has a
/// decimal point, and their numbers.
void notePointWords(ConverterState& state, const DecimalWords<decimalWordCount>& found) {
  unsigned points = 0;
  if (found.converted) {  // else no number has a point
    for (std::size_t place = wordX; place < wordF; ++place) {
      if (found.words[place].number.point) {
        points |= 1u << place;
        state.warnings.pointValues[place] = found.words[place].number.value;
      }
    }
  }
  state.warnings.pointWords = points;
}

/// Moves `position` (mm) by an axis word and returns the increment (mm);
/// without the word, marks the axis `absent` and returns 0.
double applyAxisWord(const DecimalWord& read, double unitScale, bool& absent, double& position) {
  if (!read.present) {
    absent = true;
    return 0.0;
  }
  double increment = static_cast<double>(read.number.value) * unitScale;
  position += increment;
  return increment;
}

/// I or J in mm, 0 without the word.
double scaledOffset(const DecimalWord& read, double unitScale) {
  return read.present ? static_cast<double>(read.number.value) * unitScale : 0.0;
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
  DecimalWords<decimalWordCount> found = readDecimalWords(block, decimalLetters);
  const std::array<DecimalWord, decimalWordCount>& words = found.words;
  const DecimalWord& x = words[wordX];
  const DecimalWord& y = words[wordY];
  const DecimalWord& z = words[wordZ];
  const DecimalWord& i = words[wordI];
  const DecimalWord& j = words[wordJ];
  const DecimalWord& f = words[wordF];

  // Stage 2: a value beyond single precision would reach the CL file as an
  // infinity; such a block is refused whole.
  // Only a value text handed to the full conversion can be out of range.
  if (found.converted) {
    for (const DecimalWord& read : words) {
      if (read.number.outOfRange) {
        state.block.invalidNumber = true;
        state.warnings.pointWords = 0;
        return;
      }
    }
  }
  if (state.warnings.checked) {
    notePointWords(state, found);
  }

  // Stage 3: axes, centre offsets and feed.
  if (x.present) {
    state.block.xWord = x.number.value;  // a dwell's time
  }
  state.dx = applyAxisWord(x, state.unitScale, state.block.xAbsent, state.curX);
  state.dy = applyAxisWord(y, state.unitScale, state.block.yAbsent, state.curY);
  applyAxisWord(z, state.unitScale, state.block.zAbsent, state.curZ);
  state.iOffset = scaledOffset(i, state.unitScale);
  state.jOffset = scaledOffset(j, state.unitScale);
  state.block.feedPresent = f.present;
  if (f.present) {
    state.block.feedWord = f.number.value;
  }

  // Stage 4: the G words, left to right.
  applyGWords(state, block);
}
