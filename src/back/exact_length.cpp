#include "back/exact_length.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr int keptDecimals = 18;
constexpr ExactLength largestExact = exactMillimetre * 1000000000000LL;  // 10^12 mm

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<ExactLength> parseExactLength(std::string_view text, bool inches) {
  // Millimetres of up to 18 digits (every number a CAM post writes): in 64
  // bits, then one product. Anything else takes the general way below.
  if (!inches) {
    const char* at = text.data();
    const char* end = at + text.size();
    bool minus = at < end && *at == '-';
    if (at < end && (*at == '-' || *at == '+')) ++at;
    const char* point = nullptr;
    std::uint64_t units = 0;
    int count = 0;
    for (; at < end; ++at) {
      auto digit = static_cast<unsigned>(*at - '0');
      if (digit < 10 && count < 18) {
        units = units * 10 + digit;
        ++count;
      } else if (*at == '.' && point == nullptr) {
        point = at;
      } else {
        break;
      }
    }
    if (at == end && count > 0) {
      auto decimals = static_cast<std::size_t>(point == nullptr ? 0 : end - point - 1);
      static constexpr auto scales = [] {
        std::array<std::uint64_t, keptDecimals + 1> table{};
        table[0] = 1;
        for (std::size_t i = 1; i < table.size(); ++i) table[i] = table[i - 1] * 10;
        return table;
      }();
      // Below 10^36: no overflow; the bound is checked as below.
      ExactLength length =
          static_cast<ExactLength>(units) * static_cast<ExactLength>(scales[keptDecimals - decimals]);
      if (length >= largestExact) return std::nullopt;
      return minus ? -length : length;
    }
  }
  bool negative = false;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  // The digits as a whole number `digits` × 10^-decimals, the decimals cut at 18.
  // Up to 18 digits in 64 bits, the rest (rare) in 128.
  std::uint64_t small = 0;
  int smallDigits = 0;
  ExactLength digits = 0;
  int decimals = 0;
  bool point = false, anyDigit = false;
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!isDigit(c)) {
      return std::nullopt;
    }
    anyDigit = true;
    if (point && decimals == keptDecimals) {
      continue;  // cut: see the contract
    }
    if (smallDigits < 18) {
      small = small * 10 + static_cast<std::uint64_t>(c - '0');
      ++smallDigits;
    } else {
      if (smallDigits == 18) digits = static_cast<ExactLength>(small), smallDigits = 19;
      digits = digits * 10 + (c - '0');
      if (digits > largestExact) {
        return std::nullopt;
      }
    }
    if (point) {
      ++decimals;
    }
  }
  if (smallDigits <= 18) digits = static_cast<ExactLength>(small);
  if (!anyDigit) {
    return std::nullopt;
  }
  // 10^-18 inch is 25.4 × 10^-18 mm: the inch value is taken at 17 decimals
  // (10^-17 inch = 254 × 10^-18 mm), exact.
  int scaleDecimals = inches ? keptDecimals - 1 : keptDecimals;
  if (inches && decimals == keptDecimals) {
    digits /= 10;
    --decimals;
  }
  static constexpr auto powers = [] {
    std::array<ExactLength, 19> table{};
    table[0] = 1;
    for (std::size_t i = 1; i < table.size(); ++i) table[i] = table[i - 1] * 10;
    return table;
  }();
  digits *= powers[static_cast<std::size_t>(scaleDecimals - decimals)];
  if (inches) {
    digits *= 254;
  }
  if (digits >= largestExact) {
    return std::nullopt;
  }
  return negative ? -digits : digits;
}

namespace {

/// `magnitude` (positive) ÷ (2^`shift` × `five`), rounded down, where
/// `five` is a power of 5: ⌊⌊m ÷ 2^shift⌋ ÷ five⌋ is the same, and for every
/// coordinate below 10^6 mm the shifted value fits 64 bits, which divides
/// far faster than 128 bits do.
ExactLength quotient(ExactLength magnitude, int shift, std::uint64_t five) {
  ExactLength shifted = magnitude >> shift;
  if (shifted <= static_cast<ExactLength>(UINT64_MAX)) {
    return static_cast<ExactLength>(static_cast<std::uint64_t>(shifted) / five);
  }
  return shifted / static_cast<ExactLength>(five);
}

constexpr std::uint64_t fiveTo16 = 152587890625ULL;   // 10^16 = 2^16 × 5^16: the grid step
constexpr std::uint64_t fiveTo18 = 3814697265625ULL;  // 10^18 = 2^18 × 5^18: a millimetre

}  // namespace

long long roundToGrid(ExactLength length) {
  bool negative = length < 0;
  ExactLength magnitude = negative ? -length : length;
  ExactLength units = quotient(magnitude, 16, fiveTo16);
  if ((magnitude - units * exactGridStep) * 2 >= exactGridStep) {
    ++units;
  }
  auto rounded = static_cast<long long>(units);
  return negative ? -rounded : rounded;
}

double toMillimetres(ExactLength length) {
  // Whole millimetres and the rest, each exact enough in a double.
  bool negative = length < 0;
  ExactLength magnitude = negative ? -length : length;
  ExactLength whole = quotient(magnitude, 18, fiveTo18);
  double value = static_cast<double>(static_cast<long long>(whole)) +
                 static_cast<double>(static_cast<long long>(magnitude - whole * exactMillimetre)) / 1e18;
  return negative ? -value : value;
}

ExactLength fromMillimetres(double millimetres) {
  double whole = std::trunc(millimetres);
  double rest = millimetres - whole;
  return static_cast<ExactLength>(static_cast<long long>(whole)) * exactMillimetre +
         static_cast<ExactLength>(std::llround(rest * 1e18));
}

long long roundMillimetresToGrid(double millimetres) {
  return std::llround(millimetres * 100.0);
}
