#include "cl/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr int significantDigits = 17;

// The short way: below this limit the product |value| x 10^decimals stays far
// below 2^52, where it, its integer part and its fraction are exact enough
// for `roundsAlike`.
constexpr double shortWayLimit = 1e14;

/// 10^decimals for the decimals the files use (1, 2 and 4).
double decimalScale(int decimals) {
  switch (decimals) {
    case 1: return 10.0;
    case 2: return 100.0;
    default: return 10000.0;
  }
}

// The 17-digit expansion lies within 0.5e-16 of the value (relative), the
// product |value| x 10^decimals within 2^-53: a margin well above both.
constexpr double midpointMargin = 1e-14;

/// True when rounding the 17-digit expansion half up and rounding the exact
/// value to nearest (as std::to_chars does) give the same result: the value
/// lies clearly away from every midpoint between two results.
bool roundsAlike(double magnitude, int decimals) {
  double scaled = magnitude * decimalScale(decimals);
  if (!(scaled < shortWayLimit)) {
    return false;
  }
  double fraction = scaled - std::floor(scaled);
  return std::fabs(fraction - 0.5) > midpointMargin * scaled;
}

/// The 17 significant digits of |value| and the decimal exponent of the first.
struct DigitString {
  char digits[significantDigits];
  int exponent;
};

DigitString expand(double magnitude) {
  // d.dddddddddddddddde±x: 16 digits after the point make 17 in all.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                              significantDigits - 1);
  DigitString expanded{};
  expanded.digits[0] = buffer[0];
  std::memcpy(expanded.digits + 1, buffer + 2, significantDigits - 1);
  const char* exponentText = buffer + 2 + (significantDigits - 1) + 1;  // after the 'e'
  if (*exponentText == '+') {
    ++exponentText;
  }
  std::from_chars(exponentText, result.ptr, expanded.exponent);
  return expanded;
}

/// Adds one unit to the last of `count` decimal digits; true when the carry
/// runs out of the front (999 becomes 000 and a leading 1 is needed).
bool roundUp(char* digits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

/// The long way, for any value: the rounding done on the 17-digit expansion.
std::size_t formatFromExpansion(double value, int decimals, char* out) {
  char* p = out;
  if (std::isnan(value)) {
    std::memcpy(p, "nan", 3);
    return 3;
  }
  if (value < 0.0) {
    *p++ = '-';
  }
  double magnitude = std::fabs(value);
  if (std::isinf(magnitude)) {
    std::memcpy(p, "inf", 3);
    return static_cast<std::size_t>(p + 3 - out);
  }

  // units: the digits of |value| × 10^decimals, rounded; most significant first.
  char units[maxFixedLength];
  int unitCount = 0;
  if (magnitude != 0.0) {
    DigitString expanded = expand(magnitude);
    int kept = expanded.exponent + 1 + decimals;  // digits before the cut
    if (kept >= significantDigits) {
      std::memcpy(units, expanded.digits, significantDigits);
      std::memset(units + significantDigits, '0', static_cast<std::size_t>(kept - significantDigits));
      unitCount = kept;
    } else if (kept >= 0) {
      std::memcpy(units + 1, expanded.digits, static_cast<std::size_t>(kept));
      units[0] = '0';
      bool carry = expanded.digits[kept] >= '5' && roundUp(units + 1, kept);
      units[0] = carry ? '1' : '0';
      unitCount = kept + 1;
    }
  }
  // Leading zeros go, but one digit stays before the point.
  const char* first = units;
  while (unitCount > decimals + 1 && *first == '0') {
    ++first;
    --unitCount;
  }
  int integerDigits = unitCount - decimals;
  if (integerDigits <= 0) {
    *p++ = '0';
  } else {
    std::memcpy(p, first, static_cast<std::size_t>(integerDigits));
    p += integerDigits;
  }
  *p++ = '.';
  for (int i = integerDigits; i < 0; ++i) {
    *p++ = '0';
  }
  int fractionDigits = integerDigits < 0 ? unitCount : decimals;
  std::memcpy(p, first + (unitCount - fractionDigits), static_cast<std::size_t>(fractionDigits));
  p += fractionDigits;
  return static_cast<std::size_t>(p - out);
}

}  // namespace

std::size_t formatFixed(double value, int decimals, char* out) {
  double magnitude = std::fabs(value);
  if (!roundsAlike(magnitude, decimals)) {  // also infinities and NaN
    return formatFromExpansion(value, decimals, out);
  }
  double written = magnitude == 0.0 ? 0.0 : value;  // a zero has no minus sign
  auto result = std::to_chars(out, out + maxFixedLength, written, std::chars_format::fixed, decimals);
  return static_cast<std::size_t>(result.ptr - out);
}

void appendFixed(std::string& text, double value, int decimals) {
  char buffer[maxFixedLength];
  text.append(buffer, formatFixed(value, decimals, buffer));
}
