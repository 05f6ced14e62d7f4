#include "cl/block_warnings.h"

#include <bit>
#include <cmath>
#include <string_view>

#include "cl/block_messages.h"
#include "cl/block_texts.h"
#include "io/utf8.h"
#include "state/converter_state.h"

namespace {

constexpr std::string_view upperCaseWordLetters = "XYZIJFG";
constexpr std::string_view lowerCaseWordLetters = "xyzijfg";

bool holdsAny(std::string_view text, std::string_view letters) {
  return text.find_first_of(letters) != std::string_view::npos;
}

/// Whether some "(" … ")" of the block holds a word letter; a comment left
/// open runs to the end of the block.
bool commentHoldsWordLetter(std::string_view text) {
  for (std::size_t open = text.find('('); open != std::string_view::npos; open = text.find('(', open + 1)) {
    std::size_t close = text.find(')', open + 1);
    if (holdsAny(text.substr(open + 1, close == std::string_view::npos ? close : close - open - 1),
                 upperCaseWordLetters)) {
      return true;
    }
    if (close == std::string_view::npos) {
      break;
    }
    open = close;
  }
  return false;
}

bool startsWithBlockDelete(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  return first != std::string_view::npos && text[first] == '/';
}

/// Notes the lower-case letters as long as no upper-case one has been met;
/// after that nothing is looked at any more.
void noteLetterCase(ConverterState& state, std::string_view text) {
  ConverterState::Warnings& warnings = state.warnings;
  if (warnings.upperCaseWord) {
    return;
  }
  if (holdsAny(text, upperCaseWordLetters)) {
    warnings.upperCaseWord = true;
  } else if (warnings.lowerCaseLine == 0 && holdsAny(text, lowerCaseWordLetters)) {
    warnings.lowerCaseLine = state.blockLine;
  }
}

/// Whether some upper-case letter of the text is directly followed by a
/// value character (a digit, a sign or a point): a word.
bool holdsWord(std::string_view text) {
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    char next = text[at + 1];
    if (text[at] >= 'A' && text[at] <= 'Z' &&
        ((next >= '0' && next <= '9') || next == '+' || next == '-' || next == '.')) {
      return true;
    }
  }
  return false;
}

/// A letter or a frame-drawing character of the DOS code page CP866: А-Я
/// а-п (0x80-0xAF), the frames of DOS comments (0xB0-0xDF), р-я (0xE0-0xEF),
/// Ё ё (0xF0, 0xF1).
bool isDosText(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xF1;
}

/// The bytes of `text` that are neither ASCII text (printable, TAB, CR, LF)
/// nor part of a well-formed UTF-8 sequence, nor a CP866 letter or frame.
long long otherBytesOf(std::string_view text) {
  long long other = 0;
  for (std::size_t at = 0; at < text.size();) {
    auto byte = static_cast<unsigned char>(text[at]);
    if ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\r' || byte == '\n') {
      ++at;
      continue;
    }
    if (byte >= 0x80) {
      if (std::size_t length = utf8SequenceLength(text, at); length > 1) {
        at += length;
        continue;
      }
    }
    other += isDosText(byte) ? 0 : 1;
    ++at;
  }
  return other;
}

/// Counts the block's bytes for the whole program's warnings.
void noteBytesAndWords(ConverterState& state, std::string_view text) {
  ConverterState::Warnings& warnings = state.warnings;
  warnings.wordSeen = warnings.wordSeen || holdsWord(text);
  warnings.textBytes += static_cast<long long>(text.size());
  if (long long other = otherBytesOf(text); other > 0) {
    warnings.otherBytes += other;
    if (warnings.otherLine == 0) {
      warnings.otherLine = state.blockLine;
    }
  }
}

constexpr float unitsPerMillimetre = 100.0f;  // X, Y, Z, I, J are read in 0.01 mm
constexpr unsigned dwellTimeWord = 1u;        // the bit of X among the words with a point

/// The first X, Y, Z, I or J word with a point (not a dwell's time).
void warnAboutPoint(ConverterState& state) {
  unsigned points = state.warnings.pointWords;
  if (state.block.dwell == 4) {
    points &= ~dwellTimeWord;
  }
  if (points == 0) {
    return;
  }
  float value = state.warnings.pointValues[static_cast<std::size_t>(std::countr_zero(points))];
  if (value == 0.0f) {
    return;  // "X." or "X0.0": a point changes nothing about a zero
  }
  // The millimetres in single precision, the division rounded once, so that they show as short as they are.
  warnAboutBlock(state, noteDecimalPoint,
                 {static_cast<double>(value), static_cast<double>(value / unitsPerMillimetre)});
}

/// A circle given by I or J alone: step "no motion" of the emission.
void warnAboutCircleWithoutTravel(ConverterState& state) {
  const ConverterState::BlockFields& block = state.block;
  if ((state.motionMode == 2 || state.motionMode == 3) && block.dwell != 4 && !block.invalidNumber &&
      block.xAbsent && block.yAbsent && block.zAbsent && (state.iOffset != 0.0 || state.jOffset != 0.0)) {
    double a = std::fabs(state.iOffset);
    double b = std::fabs(state.jOffset);
    warnAboutBlock(state, noteCircleWithoutTravel, {std::sqrt(a * a + b * b)});
  }
}

}  // namespace

void warnAboutBlockText(ConverterState& state) {
  if (!state.warnings.checked) {
    return;
  }
  std::string_view text = state.blockText;
  noteLetterCase(state, text);
  noteBytesAndWords(state, text);
  if (state.blockSplitsLine) {
    warnAboutBlock(state, noteSplitLine);
  }
  if (startsWithBlockDelete(text)) {
    warnAboutBlock(state, noteBlockDelete);
  }
  if (text.find('(') != std::string_view::npos && commentHoldsWordLetter(text)) {
    warnAboutBlock(state, noteCommentWithWords);
  }
}

void warnAboutEmittedBlock(ConverterState& state) {
  if (!state.warnings.checked) {
    return;
  }
  warnAboutPoint(state);
  warnAboutCircleWithoutTravel(state);
  if (state.warnings.farPosition) {
    return;
  }
  if (std::fabs(state.curX) > farCoordinate || std::fabs(state.curY) > farCoordinate ||
      std::fabs(state.curZ) > farCoordinate) {
    state.warnings.farPosition = true;
    warnAboutBlock(state, noteFarPosition, {state.curX, state.curY, state.curZ});
  }
}

void warnAboutWholeProgram(ConverterState& state) {
  const ConverterState::Warnings& warnings = state.warnings;
  if (!warnings.checked || state.input.source.readError) {
    return;  // a program not read to its end is said to have failed, nothing more
  }
  if (!warnings.upperCaseWord && warnings.lowerCaseLine != 0) {
    warnAboutLine(state, warnings.lowerCaseLine, noteLowerCaseProgram);
  } else if (!warnings.wordSeen) {
    warnAboutLine(state, 1, noteNoWords);
  }
  if (state.input.nulLine != 0) {
    warnAboutLine(state, state.input.nulLine, noteNulBytes);
  } else if (warnings.otherBytes > 0 && static_cast<double>(warnings.otherBytes) >
                                            otherBytesShare * static_cast<double>(warnings.textBytes)) {
    double percent =
        100.0 * static_cast<double>(warnings.otherBytes) / static_cast<double>(warnings.textBytes);
    warnAboutLine(state, warnings.otherLine, noteNotText, {percent});
  }
}
