#include "cl/number_format.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// Two ways to the same text.
//
// The long way does what the rule says: the 17 significant digits of |v|
// (std::to_chars, correctly rounded), cut after the last written decimal,
// rounded half up on the next digit. It takes any value.
//
// The short way works on the exact binary value. In its range (2^-9 <= |v| <
// 2^43 with one or two decimals d, 2^-15 <= |v| < 2^39 with four), v is
// normal and |v| = M / 2^s exactly, with M the 53-bit significand. Since
// 10^d = 5^d 2^d, X = 5^d M (below 2^63 for d = 4) over 2^q with q = s - d
// (6 <= q <= 63) is |v| x 10^d exactly: r = X mod 2^q is its fraction, and
// k = (X + 2^(q-1)) >> q is |v| x 10^d rounded half up on the exact value.
//
// The 17-digit expansion D lies on the grid of steps u = 10^(e-16), e the
// decade of |v| (10^e <= |v| < 10^(e+1); e <= 15 - d in the range), and is
// the grid point nearest to |v| (no ties: a dyadic |v| this size has more
// than 17 significant digits or fewer). Every midpoint m = (j + 1/2) / 10^d
// between two results is a multiple of 5 x 10^(-d-1), so a point of that
// grid too: rounding to the grid keeps each side of m. Hence D and |v| round
// alike, except where D reaches m from below: |v| < m <= D, that is
// m - |v| <= u / 2. In units of X that is 2^(q-1) - r <= T with
// T = 2^(q-1) x 10^(e+d-16). T is never a whole number (e + d < 16 keeps a
// factor 5 in its denominator), and neither is m - u / 2 a binary fraction,
// so there are no ties: the condition is exactly 2^(q-1) - t <= r < 2^(q-1)
// with t = floor(T), and then the answer is k + 1. Since 2^s <= M / 10^e <
// 2^53 / 10^e, T < 2^52 x 5^d x 10^-16: t is at most 281 with four decimals,
// 11 with two and 2 with one.
//
// Below the range every value, and its 17 digits, round to zero: "0.00", or
// "-0.00" for a negative. From its top up, and for infinities and NaN, the
// long way. tests/cl/format_check.* compare the two ways on every float,
// every float x 0.01, the doubles around the midpoints, random doubles and
// the arc writer's values; tests/tools/verify-format runs all of it.

namespace {

constexpr int significantDigits = 17;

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

// The exponent field of a double, and the short way's range for each number
// of decimals: below half a unit of the last decimal everything is zero.
constexpr int exponentBias = 1023;
constexpr int significandBits = 52;

struct ShortWayRange {
  int lowest;   ///< exponent field of the smallest magnitude rounded in binary
  int highest;  ///< exponent field from which the long way is taken
};

constexpr ShortWayRange shortWayRange(int decimals) {
  if (decimals == 4) {
    return {exponentBias - 15, exponentBias + 39};  // 2^-15 < 0.00005; 2^39 < 10^12
  }
  return {exponentBias - 9, exponentBias + 43};  // 2^-9 < 0.005; 2^43 < 10^13
}

/// "00" to "99", two characters each.
constexpr std::array<char, 200> digitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

constexpr std::array<std::uint64_t, 19> powersOfTen = [] {
  std::array<std::uint64_t, 19> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

/// The decade e of |v| (10^e <= |v| < 10^(e+1)) for |v| in the short way's
/// range: -5 to 12.
int decadeOf(double magnitude) {
  if (magnitude >= 1.0) {
    int e = 12;
    while (magnitude < static_cast<double>(powersOfTen[static_cast<std::size_t>(e)])) {
      --e;  // whole powers of ten up to 10^12 are exact doubles: an exact comparison
    }
    return e;
  }
  // The doubles nearest 10^-1 to 10^-4 lie just above them with no double
  // between: magnitude >= 0.1 is exactly |v| >= 1/10, and so on.
  constexpr double fractions[] = {1e-1, 1e-2, 1e-3, 1e-4};
  int e = -1;
  for (double power : fractions) {
    if (magnitude >= power) {
      return e;
    }
    --e;
  }
  return e;  // -5: the range ends at 2^-15 > 10^-5
}

/// Number of decimal digits of `n` (1 for 0), for n below 10^18.
int digitCount(std::uint64_t n) {
  n |= 1;  // the same count, and 0 has one digit
  // bit_width x log10(2), from below: the digit count or one less.
  int estimate = (static_cast<int>(std::bit_width(n)) * 1233) >> 12;
  return estimate + (n >= powersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

/// Writes `units` / 10^decimals with its sign: the digits of the whole part
/// (at least one), the point and the decimals, each digit in its place.
template <int decimals>
std::size_t writeUnits(bool negative, std::uint64_t units, char* out) {
  char* p = out;
  *p = '-';
  p += negative ? 1 : 0;
  constexpr std::uint64_t scale = powersOfTen[decimals];
  std::uint64_t whole = units / scale;
  auto fraction = static_cast<std::size_t>(units % scale);
  char* point = p + digitCount(whole);
  char* digit = point;
  while (whole >= 100) {
    digit -= 2;
    std::memcpy(digit, &digitPairs[static_cast<std::size_t>(whole % 100) * 2], 2);
    whole /= 100;
  }
  if (whole >= 10) {
    std::memcpy(digit - 2, &digitPairs[static_cast<std::size_t>(whole) * 2], 2);
  } else {
    digit[-1] = static_cast<char>('0' + whole);
  }
  *point = '.';
  if constexpr (decimals == 1) {
    point[1] = static_cast<char>('0' + fraction);
  } else if constexpr (decimals == 2) {
    std::memcpy(point + 1, &digitPairs[fraction * 2], 2);
  } else {
    std::memcpy(point + 1, &digitPairs[fraction / 100 * 2], 2);
    std::memcpy(point + 3, &digitPairs[fraction % 100 * 2], 2);
  }
  return static_cast<std::size_t>(point + 1 + decimals - out);
}

/// The short way (see the top of this file), the long way outside its range.
/// Without `window` the 17-digit correction is left out: a wrong formatter,
/// kept to show that the checks catch it.
template <bool window, int decimals>
std::size_t formatByBinary(double value, char* out) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  bool negative = (bits >> 63) != 0;
  auto exponent = static_cast<int>((bits >> significandBits) & 0x7ff);
  constexpr ShortWayRange range = shortWayRange(decimals);
  if (exponent >= range.highest) {
    return formatFixedByDigits(value, decimals, out);
  }
  if (exponent < range.lowest) {
    bool nonZero = (bits << 1) != 0;  // a zero has no minus sign
    return writeUnits<decimals>(negative && nonZero, 0, out);
  }
  std::uint64_t m =
      (bits & ((std::uint64_t{1} << significandBits) - 1)) | (std::uint64_t{1} << significandBits);
  int q = exponentBias + significandBits - exponent - decimals;
  constexpr std::uint64_t fives = decimals == 1 ? 5 : (decimals == 2 ? 25 : 625);
  std::uint64_t x = m * fives;
  std::uint64_t half = std::uint64_t{1} << (q - 1);
  std::uint64_t units = (x + half) >> q;
  if constexpr (window) {
    std::uint64_t remainder = x & ((std::uint64_t{1} << q) - 1);
    constexpr std::uint64_t widestWindow = 281;
    if (remainder < half && half - remainder <= widestWindow) {
      int e = decadeOf(std::fabs(value));
      std::uint64_t t = half / powersOfTen[static_cast<std::size_t>(16 - e - decimals)];
      if (half - remainder <= t) {
        ++units;  // the 17 digits reach the midpoint
      }
    }
  }
  return writeUnits<decimals>(negative, units, out);
}

}  // namespace

std::size_t formatFixedByDigits(double value, int decimals, char* out) {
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

namespace {

/// `formatByBinary` for the decimals the files use.
template <bool window>
std::size_t formatByDecimals(double value, int decimals, char* out) {
  switch (decimals) {
    case 1: return formatByBinary<window, 1>(value, out);
    case 2: return formatByBinary<window, 2>(value, out);
    default: return formatByBinary<window, 4>(value, out);
  }
}

}  // namespace

std::size_t formatFixed(double value, int decimals, char* out) {
  return formatByDecimals<true>(value, decimals, out);
}

std::size_t formatFixedWithoutWindow(double value, int decimals, char* out) {
  return formatByDecimals<false>(value, decimals, out);
}

void appendFixed(TextSink& sink, double value, int decimals) {
  sink.used += formatFixed(value, decimals, sinkRoom(sink, maxFixedLength));
}

void appendFixed(std::string& text, double value, int decimals) {
  char buffer[maxFixedLength];
  text.append(buffer, formatFixed(value, decimals, buffer));
}
