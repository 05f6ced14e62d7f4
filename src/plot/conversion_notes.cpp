/*
 * Joins message labels and two-decimal numbers into one line of tool text.
 */
#include "plot/conversion_notes.h"

#include "cl/number_format.h"
#include "plot/plot_messages.h"

std::string toolText(double diameter, double cornerRadius) {
  std::string text(plotMessages::toolLabel);
  appendFixed(text, diameter, 2);
  // A unit after the diameter must come from this label; `millimetres` is appended only after the
  // radius.
  text.append(plotMessages::toolCornerLabel);
  appendFixed(text, cornerRadius, 2);
  text.append(plotMessages::millimetres);
  return text;
}
