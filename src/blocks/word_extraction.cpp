#include "blocks/word_extraction.h"

std::string_view leadingValueText(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && isValueCharacter(text[length])) {
    ++length;
  }
  return text.substr(0, length);
}

std::string_view extractWord(std::string_view block, char letter) {
  std::size_t at = block.find(letter);
  if (at == std::string_view::npos) {
    return {};
  }
  return leadingValueText(block.substr(at + 1));
}
