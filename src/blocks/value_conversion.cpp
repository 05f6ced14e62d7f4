#include "blocks/value_conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

/// Length of the optional sign at the start of `text`. Worked out without a
/// branch on the sign, which is as likely as not on a coordinate.
std::size_t signLength(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  return static_cast<std::size_t>(text[0] == '+') | static_cast<std::size_t>(text[0] == '-');
}

/// True when some digit before the point is not zero: the number is at least 1.
bool hasIntegerPart(std::string_view number) {
  for (char c : number) {
    if (c == '.') {
      return false;
    }
    if (c >= '1' && c <= '9') {
      return true;
    }
  }
  return false;
}

/// Whole numbers of up to seven digits are exact in single precision.
constexpr std::size_t exactWholeDigits = 7;

/// The number at the start of an unsigned text when it is a whole number
/// that single precision holds exactly (up to seven digits, no point after
/// them): read as an integer, which is quicker than a decimal conversion and
/// gives the same float. None otherwise.
std::optional<float> exactWholeNumber(std::string_view text) {
  std::size_t limit = std::min(text.size(), exactWholeDigits + 1);
  std::size_t digits = 0;
  std::int32_t whole = 0;
  for (; digits < limit && isDigit(text[digits]); ++digits) {
    whole = whole * 10 + (text[digits] - '0');
  }
  bool fraction = digits < text.size() && text[digits] == '.';
  if (digits == 0 || digits > exactWholeDigits || fraction) {
    return std::nullopt;
  }
  return static_cast<float>(whole);
}

/// Whether a decimal point follows the sign and digits the text begins with.
bool numberHasPoint(std::string_view valueText) {
  std::size_t at = signLength(valueText);
  while (at < valueText.size() && isDigit(valueText[at])) {
    ++at;
  }
  return at < valueText.size() && valueText[at] == '.';
}

/// `convertDecimal` but for the point.
DecimalValue convertNumber(std::string_view valueText) {
  std::size_t start = signLength(valueText);
  if (start == valueText.size() || !(isDigit(valueText[start]) || valueText[start] == '.')) {
    return {};  // no number: nothing but a sign, or a second sign
  }
  bool negative = valueText[0] == '-';
  if (std::optional<float> whole = exactWholeNumber(valueText.substr(start))) {
    return {std::copysign(*whole, negative ? -1.0f : 1.0f), false, false};  // -0 keeps its sign
  }
  if (valueText[0] == '+') {
    valueText.remove_prefix(1);  // from_chars takes a minus but no plus
  }
  // Fixed format: digits with at most one point, the longest such prefix.
  DecimalValue result;
  const char* first = valueText.data();
  auto [end, error] =
      std::from_chars(first, first + valueText.size(), result.value, std::chars_format::fixed);
  if (error == std::errc::result_out_of_range) {
    result.outOfRange = hasIntegerPart(std::string_view(first, static_cast<std::size_t>(end - first)));
    result.value = negative ? -0.0f : 0.0f;  // otherwise too small: it rounds to zero
  } else if (error != std::errc()) {
    return {};  // a point without digits
  }
  return result;
}

}  // namespace

DecimalValue convertDecimal(std::string_view valueText) {
  DecimalValue converted = convertNumber(valueText);
  converted.point = numberHasPoint(valueText);
  return converted;
}

std::optional<int> convertInteger(std::string_view valueText) {
  std::size_t at = signLength(valueText);
  if (at >= valueText.size() || !isDigit(valueText[at])) {
    return std::nullopt;
  }
  std::uint32_t magnitude = 0;  // unsigned arithmetic wraps modulo 2^32
  for (; at < valueText.size() && isDigit(valueText[at]); ++at) {
    magnitude = magnitude * 10u + static_cast<std::uint32_t>(valueText[at] - '0');
  }
  if (valueText[0] == '-') {
    magnitude = 0u - magnitude;
  }
  return static_cast<std::int32_t>(magnitude);
}
