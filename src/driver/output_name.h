// The name of the CL file, derived from the part program's name.
#pragma once

#include <string>
#include <string_view>

/// Suffix of every CL file name.
inline constexpr std::string_view outputSuffix = "_t.dat";

/// The CL file name for a typed part-program name: the name up to its first
/// '.' at the second or a later of its first 80 characters, then "_t.dat"
/// (DETAL1.UP gives DETAL1_t.dat, .UP gives .UP_t.dat, ..\A.UP gives
/// ._t.dat). A name without such a '.' is kept whole, except that its 16th
/// character becomes '.' (a name of exactly 15 characters gets a '.'
/// appended). Any length of name is handled.
std::string makeOutputName(std::string_view typedName);

/// The name of the backplot of a CL file: ".svg" in place of a final ".dat",
/// or appended to a name without it.
std::string makePlotName(std::string_view clName);
