// The name of the CL file, derived from the part program's name.
#pragma once

#include <string>
#include <string_view>

#include "io/path_name.h"  // folderPart, fileNamePart

/// Suffix of every CL file name.
inline constexpr std::string_view outputSuffix = "_t.dat";

/// The CL file name for a typed part-program name: the name up to its first
/// '.' at the second or a later of its first 80 characters, then "_t.dat"
/// (DETAL1.UP gives DETAL1_t.dat, .UP gives .UP_t.dat, ..\A.UP gives
/// ._t.dat). A name without such a '.' is kept whole, except that its 16th
/// character becomes '.' (a name of exactly 15 characters gets a '.'
/// appended). Any length of name is handled.
std::string makeOutputName(std::string_view typedName);

/// The name of an output for a file given on the command line: `fileName`
/// (a name derived from the file's own name) in the file's folder, or in
/// `outputFolder` when that is not empty.
std::string placeOutput(std::string_view inputPath, std::string_view outputFolder, std::string_view fileName);

/// The CL file name for a part program given on the command line:
/// `makeOutputName` of its file-name part, in its own folder or in
/// `outputFolder` (../progs.v2/A.UP gives ../progs.v2/A_t.dat).
std::string makeBatchOutputName(std::string_view inputPath, std::string_view outputFolder);

/// The name of the G-code beside a CL file name made by `makeOutputName` or
/// `makeBatchOutputName`: "_t.ngc" in place of "_t.dat".
std::string makeGcodeName(std::string_view clName);

/// The name of the backplot of a CL file: `extension` (".svg", or ".html"
/// for its page) in place of a final ".dat", or appended to a name without it.
std::string makePlotName(std::string_view clName, std::string_view extension = ".svg");
