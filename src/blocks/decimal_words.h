// Finding and converting the decimal words of a block in one pass.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "blocks/value_conversion.h"
#include "blocks/word_extraction.h"

/// A decimal word of a block as found and converted.
struct DecimalWord {
  bool present = false;  ///< the letter occurs and a value text follows it
  DecimalValue number;
};

namespace decimal_words_detail {

/// The eight bytes at `at`, the first one the lowest.
inline std::uint64_t loadEight(const char* at) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, at, 8);
  } else {
    for (int i = 7; i >= 0; --i) {
      word = word << 8 | static_cast<unsigned char>(at[i]);
    }
  }
  return word;
}

/// The eight bytes from `at`, the first one the lowest, as NULs where they
/// would lie at or past `end`; no byte outside `begin` to `end` is read.
/// The block is read where it lies: from a copy followed by NULs, a load
/// across the copy's end could not take its bytes from the two stores that
/// made them and waited until every store before it had reached the cache,
/// a wait that grew long beside the picture's thread.
inline std::uint64_t loadEightWithin(const char* begin, const char* at, const char* end) {
  auto left = static_cast<std::size_t>(end - at);
  if (left >= 8) {
    return loadEight(at);
  }
  if (left == 0) {
    return 0;
  }
  if (end - begin >= 8) {  // the block's last eight bytes, moved down to `at`
    return loadEight(end - 8) >> (8 * (8 - left));
  }
  std::uint64_t word = 0;
  for (std::size_t i = left; i-- > 0;) {
    word = word << 8 | static_cast<unsigned char>(at[i]);
  }
  return word;
}

/// How many digits the eight bytes at `at` begin with (0 to 8), and the
/// number the first `digits` of them make when there are at most seven.
struct DigitRun {
  std::size_t digits;
  std::uint32_t whole;
};

inline DigitRun readDigitRun(std::uint64_t bytes) {
  constexpr std::uint64_t zeros = 0x3030303030303030u;
  constexpr std::uint64_t highBits = 0x8080808080808080u;
  std::uint64_t values = bytes - zeros;  // a digit byte becomes its value 0..9
  // A byte that is no digit is below '0' (its high bit set, or a borrow) or
  // above '9' (past 0x7f with 0x76 added). Borrows and carries only reach
  // higher bytes, so the lowest byte marked is the first that is no digit.
  std::uint64_t others = (values | (values + 0x7676767676767676u)) & highBits;
  auto digits = static_cast<std::size_t>(others == 0 ? 8 : std::countr_zero(others) / 8);
  if (digits == 0 || digits == 8) {
    return {digits, 0};
  }
  // The digits into the highest bytes, zeros before them; then pairs,
  // fours and the eight digits joined by multiplication.
  std::uint64_t v = values << (8 * (8 - digits));
  v = (v * 10 + (v >> 8)) & 0x00ff00ff00ff00ffu;
  v = (v * 100 + (v >> 16)) & 0x0000ffff0000ffffu;
  v = (v * 10000 + (v >> 32)) & 0xffffffffu;
  return {digits, static_cast<std::uint32_t>(v)};
}

}  // namespace decimal_words_detail

/// The decimal words of a block, in the order of their letters.
template <std::size_t count>
struct DecimalWords {
  std::array<DecimalWord, count> words{};
  /// Some value text was handed to `convertDecimal`: without one, no number
  /// is out of range and none has a decimal point.
  bool converted = false;
};

/// What `extractWords` and then `convertDecimal` of each value text found
/// give, in one pass over the block: the common value text, a whole number
/// of one to seven digits with at most a sign before it and no point after
/// it, is converted while it is read (single precision holds it exactly, so
/// it is the float `convertDecimal` gives); any other is handed to
/// `convertDecimal` whole.
template <std::size_t count>
DecimalWords<count> readDecimalWords(std::string_view block, const WordLetters<count>& letters) {
  using namespace decimal_words_detail;
  constexpr std::size_t exactWholeDigits = 7;
  DecimalWords<count> read;
  std::array<DecimalWord, count>& words = read.words;
  std::array<bool, count + 1> seen{};  // the last: the characters that are none of the letters
  seen[count] = true;
  const char* begin = block.data();
  const char* at = begin;
  const char* end = begin + block.size();
  while (at != end) {
    std::size_t letter = letters.place[static_cast<unsigned char>(*at++)];
    if (seen[letter]) {
      continue;
    }
    seen[letter] = true;
    const char* value = at;
    bool negative = at != end && *at == '-';
    at += at != end && (*at == '-' || *at == '+') ? 1 : 0;
    DigitRun run = readDigitRun(loadEightWithin(begin, at, end));  // the end reads as NULs
    at += run.digits;
    bool plain = run.digits > 0 && run.digits <= exactWholeDigits && (at == end || *at != '.');
    while (at < end && valueCharacters[static_cast<unsigned char>(*at)]) {
      ++at;
    }
    if (at == value) {
      continue;  // no value text after the first occurrence: the word is absent
    }
    DecimalWord& word = words[letter];
    word.present = true;
    if (plain) {
      word.number = {std::copysign(static_cast<float>(run.whole), negative ? -1.0f : 1.0f), false, false};
    } else {
      word.number = convertDecimal(std::string_view(value, static_cast<std::size_t>(at - value)));
      read.converted = true;
    }
  }
  return read;
}
