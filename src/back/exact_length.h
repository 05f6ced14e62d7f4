// Lengths of the source as exact decimals, and their rounding onto the grid
// of the part program's words.
#pragma once

#include <optional>
#include <string_view>

/// A length of the source, exact: a count of 10^-18 mm. Every decimal number
/// of a G-code or CL file with up to 18 decimals (17 in inches) is held
/// without error, and so is any sum of them, so that nothing about a
/// position depends on how a binary double would have rounded it.
__extension__ typedef __int128 ExactLength;  // NOLINT(modernize-use-using): `using` takes no __extension__

/// 1 mm in `ExactLength` units.
inline constexpr ExactLength exactMillimetre = static_cast<ExactLength>(1000000000000000000LL);

/// One unit of the part program's words: 0.01 mm.
inline constexpr ExactLength exactGridStep = exactMillimetre / 100;

/// How far from zero a source coordinate may lie (mm): the words of the
/// part program hold at most 7 digits, and the converter's single-precision
/// start point keeps 0.01 mm only below this.
inline constexpr double largestCoordinate = 100000.0;

/// The length of a decimal number text (an optional sign, digits with at
/// most one point, at least one digit), in mm when `inches` is false and in
/// inches otherwise. Digits past the 18th decimal (17th in inches) are cut
/// off: the grid's halves are whole units, so a number just past one is cut
/// to the half itself, which rounds away from zero as the number does. None
/// when the text is not
/// such a number or its magnitude is 10^12 mm or more.
std::optional<ExactLength> parseExactLength(std::string_view text, bool inches);

/// The nearest grid point (0.01 mm units); halves round away from zero.
long long roundToGrid(ExactLength length);

/// The length in mm as the nearest double.
double toMillimetres(ExactLength length);

/// The length nearest to `millimetres` (finite, magnitude below 10^12).
ExactLength fromMillimetres(double millimetres);

/// A grid point's place in mm (units of 0.01 mm) as the nearest double.
inline double gridToMillimetres(long long units) {
  return static_cast<double>(units) / 100.0;
}

/// The nearest grid point to a length in mm given as a double.
long long roundMillimetresToGrid(double millimetres);
