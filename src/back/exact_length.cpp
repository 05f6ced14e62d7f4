#include "back/exact_length.h"

#include <cmath>

namespace {

constexpr int keptDecimals = 18;
constexpr ExactLength largestExact = exactMillimetre * 1000000000000LL;  // 10^12 mm

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<ExactLength> parseExactLength(std::string_view text, bool inches) {
  bool negative = false;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  // The digits as a whole number `digits` × 10^-decimals, the decimals cut at 18.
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
    digits = digits * 10 + (c - '0');
    if (digits > largestExact) {
      return std::nullopt;
    }
    if (point) {
      ++decimals;
    }
  }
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
  for (int d = decimals; d < scaleDecimals; ++d) {
    digits *= 10;
  }
  if (inches) {
    digits *= 254;
  }
  if (digits >= largestExact) {
    return std::nullopt;
  }
  return negative ? -digits : digits;
}

long long roundToGrid(ExactLength length) {
  bool negative = length < 0;
  ExactLength magnitude = negative ? -length : length;
  ExactLength units = magnitude / exactGridStep;
  if ((magnitude % exactGridStep) * 2 >= exactGridStep) {
    ++units;
  }
  auto rounded = static_cast<long long>(units);
  return negative ? -rounded : rounded;
}

double toMillimetres(ExactLength length) {
  // Whole millimetres and the rest, each exact enough in a double.
  auto whole = static_cast<long long>(length / exactMillimetre);
  auto rest = static_cast<long long>(length % exactMillimetre);
  return static_cast<double>(whole) + static_cast<double>(rest) / 1e18;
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
