// The backplot: a CL file drawn as an SVG picture for the NC programmer.
#pragma once

#include <cstdio>
#include <string>

#include "plot/conversion_notes.h"

/// Draws the CL file `clPath` as SVG into `svgPath` ("-": standard output):
/// the plan view XY with a millimetre grid and the side view XZ beneath it,
/// the path coloured by Z level, start and end marked, a legend and a title
/// block. The CL file is read twice, first for the extents and then for the
/// drawing; memory does not grow with its size.
///
/// A file that does not begin as a CL file (`beginsAsClFile`: a part
/// program given by mistake) is refused with one report "CLPATH: " and
/// `plotMessages::notClFile`, and no picture is made.
///
/// Each line that cannot be read is reported on `errors` as "CLPATH:LINE: "
/// and a text of `plotMessages`, in the console's encoding (LC_CTYPE), and
/// left out of the picture; so is a missing FINI. A CL file that cannot be
/// opened or read twice, or an SVG file that cannot be written, is reported
/// as "PATH: " and a text; then no picture, or an incomplete one, is left.
/// An SVG path naming the CL file itself is refused. Returns true when every
/// line could be read and the picture was written. `notes` from the
/// conversion that wrote the file go into the title block: its number of
/// warnings, and a notice that the file must not be used.
bool drawBackplot(const std::string& clPath, const std::string& svgPath, std::FILE* errors,
                  const ConversionNotes& notes = {});
