// The legacy CL form: the CL file as the dialogue writes it. Statements are
// indented by six blanks, numbers have two decimals (feeds one), every line
// ends CR LF except the closing FINI, which ends the file without a line end.
// Circular moves are ARCSLP statements, which only this form writes.
#pragma once

#include "cl/statement_form.h"
#include "io/text_sink.h"

/// The writers of the legacy form.
extern const StatementForm legacyForm;

/// "      ARCSLP/START,a,ENDARC,b,RADIUS,r", still without its line end: the
/// sense of rotation follows with `writeArcSense`.
void writeArcSlp(TextSink& out, double startAngle, double endAngle, double radius);

/// ",CLW" (clockwise) or ",CCLW", then the line end of the ARCSLP statement.
void writeArcSense(TextSink& out, bool clockwise);

/// "\tGOTO/x,y,z": the end point of an ARCSLP circle, indented by one TAB.
void writeArcEndGoto(ConverterState& state, double x, double y, double z);
