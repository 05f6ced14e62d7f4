// Checking `formatFixed` against the rule's own steps (`formatFixedByDigits`)
// on whole classes of values, in parallel: the full check of
// tests/tools/verify-format and the sampled one of the unit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The values checked, each class a numbered set of items (one or more values each).
enum class FormatClass {
  floatBits2,        ///< every float bit pattern widened to double, 2 decimals
  floatBits1,        ///< the same, 1 decimal
  floatBits4,        ///< the same, 4 decimals (the apt form and G-code)
  floatHundredths,   ///< every float x 0.01 (a coordinate word in mm), 2 decimals
  floatHundredths4,  ///< the same, 4 decimals
  midpoints2,        ///< the doubles nearest (k + 1/2) / 100, k < 3e7, and 16 either side, both signs
  midpoints1,        ///< the same about (k + 1/2) / 10, 1 decimal
  midpoints4,        ///< the same about (k + 1/2) / 10^4, 4 decimals
  randomDoubles,     ///< random doubles about the short way's range, either sign, 1, 2 or 4 decimals
  arcValues,         ///< radii, centres and degrees as the arc writers compute them from I, J and positions
};

inline constexpr FormatClass allFormatClasses[] = {
    FormatClass::floatBits2,      FormatClass::floatBits1,       FormatClass::floatBits4,
    FormatClass::floatHundredths, FormatClass::floatHundredths4, FormatClass::midpoints2,
    FormatClass::midpoints1,      FormatClass::midpoints4,       FormatClass::randomDoubles,
    FormatClass::arcValues};

/// The class's name as the reports show it.
const char* formatClassName(FormatClass values);

/// How many items the class has.
std::uint64_t formatClassItems(FormatClass values);

/// Which formatter is compared with the reference.
enum class FormatUnderTest { fast, withoutWindow };

/// The outcome for one class.
struct FormatTally {
  std::uint64_t compared = 0;
  std::uint64_t mismatches = 0;
  std::vector<std::string> examples;  ///< the first few mismatches, described
};

/// Compares the formatter with the reference on the class, on `threads`
/// threads: all of it, in order, when `sample` is 0 or at least its size,
/// otherwise about `sample` values of items spread pseudo-randomly over it.
FormatTally checkFormatClass(FormatClass values, FormatUnderTest formatter, std::uint64_t sample,
                             unsigned threads);
