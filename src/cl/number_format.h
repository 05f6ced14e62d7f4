// Fixed-point numbers of the CL file.
#pragma once

#include <cstddef>
#include <string>

#include "io/text_sink.h"

/// Room for any finite double in fixed notation with up to four decimals.
inline constexpr std::size_t maxFixedLength = 330;

/// Writes `value` with exactly `decimals` (1, 2 or 4) decimals into `out` (at
/// least `maxFixedLength` bytes) and returns the length. The double is first
/// expanded to 17 significant digits; that digit string is cut after the last
/// written decimal and rounded half up in magnitude (0.125 gives 0.13, 2.675
/// gives 2.67 because its 17 digits are 2.6749999999999998). A zero has no
/// minus sign, a negative value that rounds to zero keeps it (-0.004 gives
/// -0.00). Never an exponent, whatever the magnitude; independent of the
/// locale; no allocation. Infinities and NaN are written as inf and nan.
std::size_t formatFixed(double value, int decimals, char* out);

/// The same text by the rule's own steps: the 17-digit expansion of the
/// value (std::to_chars), cut and rounded as a digit string. `formatFixed`
/// takes this way for 2^43 and above (2^39 with four decimals), infinities
/// and NaN; the format checks compare the two everywhere else.
std::size_t formatFixedByDigits(double value, int decimals, char* out);

/// A deliberately wrong `formatFixed`: rounds the exact binary value and
/// misses the values whose 17 digits reach a midpoint from below (13768.455,
/// just below the midpoint in binary, gives 13768.45 here, 13768.46 by the
/// rule). Only for showing that the format checks find such a fault.
std::size_t formatFixedWithoutWindow(double value, int decimals, char* out);

/// Appends `value` formatted as by `formatFixed` to the pending bytes of
/// `sink`, without handing anything on.
void appendFixed(TextSink& sink, double value, int decimals);

/// Appends `value` formatted as by `formatFixed`.
void appendFixed(std::string& text, double value, int decimals);
