// Finding address words (a letter and its value text) in a block.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>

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

/// The places of the words in a block, as `extractWords` finds them.
template <std::size_t count>
struct WordPlaces {
  std::array<std::size_t, count> start;
  std::array<std::size_t, count> length;
  std::array<bool, count + 1> seen;  ///< the last: the characters that are none of the letters
};

template <std::size_t count, std::size_t... word>
std::array<std::string_view, count> wordViews(std::string_view block, const WordPlaces<count>& places,
                                              std::index_sequence<word...>) {
  return {
      (places.seen[word] ? block.substr(places.start[word], places.length[word]) : std::string_view())...};
}

/// The value text of the first occurrence of each letter (compared exactly:
/// 'x' is not an X word) in `block`: the run of value characters directly
/// after it, in any order and number. Empty when the letter does not occur or
/// its first occurrence is not directly followed by a value character; a
/// later occurrence is never looked at. The results view `block`, so a value
/// text is never cut short. One pass over the block, whatever the count.
template <std::size_t count>
std::array<std::string_view, count> extractWords(std::string_view block, const WordLetters<count>& letters) {
  WordPlaces<count> places;
  places.seen.fill(false);
  places.seen[count] = true;
  // 64 characters at a time: masks of where the letters and the value
  // characters are, made without a branch per character; then the letters'
  // places one by one, each value text's length read from the mask.
  for (std::size_t group = 0; group < block.size(); group += 64) {
    std::size_t size = std::min<std::size_t>(64, block.size() - group);
    std::uint64_t letterBits = 0;
    std::uint64_t valueBits = 0;
    for (std::size_t i = 0; i < size; ++i) {
      auto c = static_cast<unsigned char>(block[group + i]);
      letterBits |= static_cast<std::uint64_t>(letters.place[c] != count) << i;
      valueBits |= static_cast<std::uint64_t>(valueCharacters[c]) << i;
    }
    for (; letterBits != 0; letterBits &= letterBits - 1) {
      auto i = static_cast<std::size_t>(std::countr_zero(letterBits));
      std::size_t word = letters.place[static_cast<unsigned char>(block[group + i])];
      if (places.seen[word]) {
        continue;
      }
      places.seen[word] = true;
      places.start[word] = group + i + 1;
      std::uint64_t others = i + 1 < 64 ? ~valueBits >> (i + 1) : 0;  // 0 beyond the group
      auto run = static_cast<std::size_t>(std::countr_zero(others));
      bool toGroupEnd = i + 1 + run >= size;
      places.length[word] = toGroupEnd ? leadingValueText(block.substr(group + i + 1)).size() : run;
    }
  }
  return wordViews(block, places, std::make_index_sequence<count>());
}

/// The value text of the first occurrence of `letter`, as `extractWords` finds it.
inline std::string_view extractWord(std::string_view block, char letter) {
  return extractWords(block, wordLetters(std::array<char, 1>{letter}))[0];
}
