// What the conversion that has just written a CL file knows about it and the
// file itself does not say, for the picture drawn from that file.
#pragma once

#include <string>

struct ConversionNotes {
  bool known = false;           ///< the picture follows the conversion (--svg); false for --plot
  long long warnings = 0;       ///< warnings about blocks of the part program (shown or not)
  bool warningsHidden = false;  ///< -w: the warnings were neither said nor counted
  bool outsideXyPlane = false;  ///< circles in the XZ or YZ plane were left out: do not use the file
  std::string tool;             ///< the tool of --tool as the title block says it (`toolText`); empty: none
};

/// "Инструмент: D 6.00 мм, R 0.50 мм": the tool of --tool, for the title
/// blocks of the picture and the page.
std::string toolText(double diameter, double cornerRadius);
