// The statement layouts of the CL file. Every line ends CR LF except the
// closing FINI, which ends the file without a line end.
#pragma once

#include "io/text_sink.h"

/// "2 3 ##": the first line of every CL file.
void writeHeader(TextSink& out);

/// "      FROM/x,y,z": the start point.
void writeFrom(TextSink& out, double x, double y, double z);

/// "      FEDRAT/f": a feed, with one decimal.
void writeFedrat(TextSink& out, double feed);

/// "      GOTO/x,y,z": a linear move to an absolute position.
void writeGoto(TextSink& out, double x, double y, double z);

/// "      ARCSLP/START,a,ENDARC,b,RADIUS,r", still without its line end: the
/// sense of rotation follows with `writeArcSense`.
void writeArcSlp(TextSink& out, double startAngle, double endAngle, double radius);

/// ",CLW" (clockwise) or ",CCLW", then the line end of the ARCSLP statement.
void writeArcSense(TextSink& out, bool clockwise);

/// "\tGOTO/x,y,z": the end point of a circle, indented by one TAB.
void writeArcEndGoto(TextSink& out, double x, double y, double z);

/// "      CIRCLE/xc,yc,zc,0.00,0.00,k,r": a circle about the Z axis through
/// the centre, k 1.00 counter-clockwise and -1.00 clockwise.
void writeCircle(TextSink& out, double xc, double yc, double zc, bool clockwise, double radius);

/// "      FINI", with no line end.
void writeFini(TextSink& out);
