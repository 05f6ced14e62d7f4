// Finding and converting the decimal words of a block in one pass.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "blocks/value_conversion.h"
#include "blocks/word_extraction.h"

/// A decimal word of a block as found and converted.
struct DecimalWord {
  bool present = false;  ///< the letter occurs and a value text follows it
  DecimalValue number;
};

/// What `extractWords` and then `convertDecimal` of each value text found
/// give, in one pass over the block: the common value text, a whole number
/// of one to seven digits with at most a sign before it and no point after
/// it, is converted while it is read (single precision holds it exactly, so
/// it is the float `convertDecimal` gives); any other is handed to
/// `convertDecimal` whole.
template <std::size_t count>
std::array<DecimalWord, count> readDecimalWords(std::string_view block, const WordLetters<count>& letters) {
  constexpr std::ptrdiff_t exactWholeDigits = 7;
  std::array<DecimalWord, count> words{};
  std::array<bool, count + 1> seen{};  // the last: the characters that are none of the letters
  seen[count] = true;
  const char* at = block.data();
  const char* end = at + block.size();
  while (at != end) {
    std::size_t letter = letters.place[static_cast<unsigned char>(*at++)];
    if (seen[letter]) {
      continue;
    }
    seen[letter] = true;
    const char* value = at;
    bool negative = at != end && *at == '-';
    at += at != end && (*at == '-' || *at == '+') ? 1 : 0;
    const char* digits = at;
    const char* digitsEnd = end - at > exactWholeDigits ? at + exactWholeDigits + 1 : end;  // one more tells
    std::uint32_t whole = 0;
    for (unsigned digit; at != digitsEnd && (digit = static_cast<unsigned char>(*at) - unsigned{'0'}) < 10u;
         ++at) {
      whole = whole * 10u + digit;
    }
    std::ptrdiff_t digitCount = at - digits;
    bool plain = digitCount > 0 && digitCount <= exactWholeDigits && (at == end || *at != '.');
    while (at != end && valueCharacters[static_cast<unsigned char>(*at)]) {
      ++at;
    }
    if (at == value) {
      continue;  // no value text after the first occurrence: the word is absent
    }
    DecimalWord& word = words[letter];
    word.present = true;
    if (plain) {
      word.number = {std::copysign(static_cast<float>(whole), negative ? -1.0f : 1.0f), false};
    } else {
      word.number = convertDecimal(std::string_view(value, static_cast<std::size_t>(at - value)));
    }
  }
  return words;
}
