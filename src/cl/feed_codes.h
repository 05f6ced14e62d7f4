// Feed codes of the part program and the FEDRAT statement.
#pragma once

#include <optional>

struct ConverterState;

/// The feed value of a feed code: the leading digit (three-digit codes) or two
/// digits (four-digit codes) give the decimal order, the last two the
/// mantissa (550 gives 50, 612 gives 120, 4455 gives 5.5); 0 gives 0. None
/// for an invalid code: up to 300 (negative codes included) and 4001 to 4300.
/// The upper bound of every band is inclusive (600 gives 100).
std::optional<double> decodeFeedCode(double code);

/// Writes the FEDRAT statement of a feed code; an invalid code is reported on
/// the console and written undecoded.
void writeFeedrate(ConverterState& state, double code);
