// What the conversion that has just written a CL file knows about it and the
// file itself does not say, for the picture drawn from that file.
#pragma once

struct ConversionNotes {
  bool known = false;           ///< the picture follows the conversion (--svg); false for --plot
  long long warnings = 0;       ///< warnings about blocks of the part program (shown or not)
  bool outsideXyPlane = false;  ///< circles in the XZ or YZ plane were left out: do not use the file
};
