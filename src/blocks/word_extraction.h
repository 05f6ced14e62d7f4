// Finding address words (a letter and its value text) in a block.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/// True for the characters a value text is made of: 0-9, '+', '-', '.'.
constexpr bool isValueCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

/// `isValueCharacter` of every byte, for the loops over a value text.
inline constexpr std::array<bool, 256> valueCharacters = [] {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    table[c] = isValueCharacter(static_cast<char>(c));
  }
  return table;
}();

/// The run of value characters at the start of `text`.
inline std::string_view leadingValueText(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && valueCharacters[static_cast<unsigned char>(text[length])]) {
    ++length;
  }
  return std::string_view(text.data(), length);
}

/// The letters of the words looked for in a block, as a table from character
/// to the letter's place (`count` for every other character), so that one
/// pass over the block finds them all.
template <std::size_t count>
struct WordLetters {
  std::array<std::uint8_t, 256> place;
};

template <std::size_t count>
constexpr WordLetters<count> wordLetters(const std::array<char, count>& letters) {
  static_assert(count < 256);
  WordLetters<count> table{};
  table.place.fill(static_cast<std::uint8_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    table.place[static_cast<unsigned char>(letters[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}

/// The value text of the first occurrence of each letter (compared exactly:
/// 'x' is not an X word) in `block`: the run of value characters directly
/// after it, in any order and number. Empty when the letter does not occur or
/// its first occurrence is not directly followed by a value character; a
/// later occurrence is never looked at. The results view `block`, so a value
/// text is never cut short. One pass over the block, whatever the count; the
/// letters are no value characters.
template <std::size_t count>
std::array<std::string_view, count> extractWords(std::string_view block, const WordLetters<count>& letters) {
  std::array<std::string_view, count> values{};
  std::array<bool, count + 1> seen{};  // the last: the characters that are none of the letters
  seen[count] = true;
  // A value text holds no letter, so the pass steps over each one whole.
  const char* at = block.data();
  const char* end = at + block.size();
  while (at != end) {
    std::size_t word = letters.place[static_cast<unsigned char>(*at++)];
    if (seen[word]) {
      continue;
    }
    const char* value = at;
    while (at != end && valueCharacters[static_cast<unsigned char>(*at)]) {
      ++at;
    }
    seen[word] = true;
    values[word] = std::string_view(value, static_cast<std::size_t>(at - value));
  }
  return values;
}

/// The value text of the first occurrence of `letter` (no value character),
/// as `extractWords` finds it.
inline std::string_view extractWord(std::string_view block, char letter) {
  return extractWords(block, wordLetters(std::array<char, 1>{letter}))[0];
}
