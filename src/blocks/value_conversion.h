// Turning the value text of a word into a number.
#pragma once

#include <optional>
#include <string_view>

/// A decimal word value (X, Y, Z, I, J, F) rounded to single precision.
struct DecimalValue {
  float value = 0.0f;       ///< 0 when the text does not begin with a number
  bool outOfRange = false;  ///< the number is too large for single precision
  bool point = false;  ///< a decimal point follows the sign and digits the text begins with (10.5, 5., .5)
};

/// The longest leading decimal number of a text that begins with a value
/// text (what follows the word's letter; the number never reaches past the
/// value text): an optional sign, then
/// digits with at most one point and at least one digit (-12.5 from -12.5.3,
/// 5 from 5-3, 0.5 from +.5), rounded to the nearest single-precision value.
/// Independent of the locale.
DecimalValue convertDecimal(std::string_view valueText);

/// The leading integer of a value text (an optional sign, then digits: 1 from
/// 01 or 1.5), wrapped modulo 2^32 into the 32-bit range whatever its length;
/// none when the text does not begin with an integer.
std::optional<int> convertInteger(std::string_view valueText);
