// Finding an address word (a letter and its value text) in a block.
#pragma once

#include <string_view>

/// True for the characters a value text is made of: 0-9, '+', '-', '.'.
constexpr bool isValueCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

/// The value text of the first occurrence of `letter` (compared exactly:
/// 'x' is not an X word) in `block`: the run of value characters directly
/// after it, in any order and number. Empty when the letter does not occur or
/// its first occurrence is not directly followed by a value character; a
/// later occurrence is never looked at. The result views `block`, so a value
/// text is never cut short.
std::string_view extractWord(std::string_view block, char letter);

/// The run of value characters at the start of `text`.
std::string_view leadingValueText(std::string_view text);
