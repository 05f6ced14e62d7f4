#include "blocks/value_conversion.h"

#include <charconv>
#include <cstdint>

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

/// Length of the optional sign at the start of `text`.
std::size_t signLength(std::string_view text) {
  return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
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

}  // namespace

DecimalValue convertDecimal(std::string_view valueText) {
  std::size_t end = signLength(valueText);
  std::size_t digits = 0;
  bool point = false;
  for (; end < valueText.size(); ++end) {
    char c = valueText[end];
    if (isDigit(c)) {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) {
    return {};
  }
  bool negative = valueText[0] == '-';
  std::string_view number = valueText.substr(0, end);
  if (number[0] == '+') {
    number.remove_prefix(1);  // from_chars takes a minus but no plus
  }
  DecimalValue result;
  auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), result.value);
  if (error == std::errc::result_out_of_range) {
    result.outOfRange = hasIntegerPart(number);
    result.value = negative ? -0.0f : 0.0f;  // otherwise too small: it rounds to zero
  }
  return result;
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
