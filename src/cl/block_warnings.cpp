#include "cl/block_warnings.h"

#include <cmath>
#include <string_view>

#include "cl/block_messages.h"
#include "cl/block_texts.h"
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

}  // namespace

void warnAboutBlockText(ConverterState& state) {
  if (!state.warnings.checked) {
    return;
  }
  std::string_view text = state.blockText;
  noteLetterCase(state, text);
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

void warnAboutPosition(ConverterState& state) {
  if (!state.warnings.checked || state.warnings.farPosition) {
    return;
  }
  if (std::fabs(state.curX) > farCoordinate || std::fabs(state.curY) > farCoordinate ||
      std::fabs(state.curZ) > farCoordinate) {
    state.warnings.farPosition = true;
    warnAboutBlock(state, noteFarPosition, {state.curX, state.curY, state.curZ});
  }
}

void warnAboutLowerCaseProgram(ConverterState& state) {
  if (!state.warnings.upperCaseWord && state.warnings.lowerCaseLine != 0) {
    warnAboutLine(state, state.warnings.lowerCaseLine, noteLowerCaseProgram);
  }
}
