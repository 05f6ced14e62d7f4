#include "cl/block_warnings.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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

/// Whether the first character other than a blank or TAB is '/'. A loop of
/// its own: the first character nearly always decides.
bool startsWithBlockDelete(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t') {
      return c == '/';
    }
  }
  return false;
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
constexpr bool isDosText(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xF1;
}

/// A byte that is never text: a control character other than TAB, LF and
/// CR, or DEL.
constexpr bool isControl(unsigned char byte) {
  return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
}

/// The bytes of `text` that are neither ASCII text (printable, TAB, CR, LF)
/// nor part of a well-formed UTF-8 sequence, nor a CP866 letter or frame,
/// byte by byte.
long long otherBytesOneByOne(std::string_view text) {
  long long other = 0;
  for (std::size_t at = 0; at < text.size();) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      if (std::size_t length = utf8SequenceLength(text, at); length > 1) {
        at += length;
        continue;
      }
    }
    other += isControl(byte) || (byte >= 0x80 && !isDosText(byte)) ? 1 : 0;
    ++at;
  }
  return other;
}

/// Per byte: 1 for a control byte (`isControl`), 2 for one above the CP866
/// letters (0xF2 and up, which only UTF-8 makes text), else 0.
constexpr std::array<unsigned char, 256> byteClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (std::size_t byte = 0; byte < classes.size(); ++byte) {
    auto b = static_cast<unsigned char>(byte);
    classes[byte] = isControl(b) ? 1 : b > 0xF1 ? 2 : 0;
  }
  return classes;
}();

/// Whether one of the eight bytes of `word` lies outside printable ASCII
/// (0x20-0x7E). A borrow or carry runs only from a byte that is itself
/// outside, so the test is exact for "any".
bool holdsNonPrintable(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highBits = 0x8080808080808080u;
  return (((word - ones * 0x20) | word | (word + ones)) & highBits) != 0;
}

/// `otherBytesOneByOne` in one pass while no byte lies above the CP866
/// letters: every byte from 0x80 to 0xF1 is text either way, as a CP866
/// character or as part of a UTF-8 sequence. Printable ASCII, nearly all of
/// a part program, goes eight bytes at a time.
long long otherBytesOf(std::string_view text) {
  long long other = 0;
  unsigned above = 0;
  std::size_t at = 0;
  for (std::uint64_t word; at + 8 <= text.size(); at += 8) {
    std::memcpy(&word, text.data() + at, 8);
    if (holdsNonPrintable(word)) {
      for (std::size_t i = at; i < at + 8; ++i) {
        unsigned cls = byteClasses[static_cast<unsigned char>(text[i])];
        other += cls & 1u;
        above |= cls;
      }
    }
  }
  for (; at < text.size(); ++at) {
    unsigned cls = byteClasses[static_cast<unsigned char>(text[at])];
    other += cls & 1u;
    above |= cls;
  }
  return (above & 2u) != 0 ? otherBytesOneByOne(text) : other;
}

/// Counts the block's bytes for the whole program's warnings.
void noteBytesAndWords(ConverterState& state, std::string_view text) {
  ConverterState::Warnings& warnings = state.warnings;
  if (!warnings.wordSeen) {
    warnings.wordSeen = holdsWord(text);
  }
  if (warnings.textBytes >= textSample) {
    return;  // the file's start has decided
  }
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
  if (points == 0) {
    return;  // nearly every block
  }
  if (state.block.dwell == 4) {
    points &= ~dwellTimeWord;
    if (points == 0) {
      return;
    }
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
  if (block.xAbsent && block.yAbsent && block.zAbsent && (state.motionMode == 2 || state.motionMode == 3) &&
      block.dwell != 4 && !block.invalidNumber && (state.iOffset != 0.0 || state.jOffset != 0.0)) {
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
