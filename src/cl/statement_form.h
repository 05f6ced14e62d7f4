// What makes an output form: one writer for each statement of the tool path.
// Each form (legacy_statements.h, apt_statements.h, gcode_statements.h) is a
// file of its own that fills such a table; cl_statements.cpp picks the table
// of the run's `OutputProfile`, the one place where forms are chosen.
#pragma once

#include <string_view>

struct ConverterState;

/// Why a block is converted to nothing; its console message says so too.
enum class RefusedBlock {
  invalidNumber,  ///< a word's number is out of range
  fullCircle,     ///< a circular block without X or Y travel
  outsideXy,      ///< a circle in the XZ or YZ plane
};

/// Why an arc of a circle form is written as a straight move to its end point
/// (the note before that move says so).
enum class StraightArc {
  tinyRadius,  ///< its radius is not above the tolerance
  offCircle,   ///< its end point, or the point the output is at, lies off its circle
  endsMeet,    ///< its ends coincide once written: a reader would take a full circle
};

/// A move along a circle of the XY plane from the point the output is at
/// (mm): centre, radius and sense, the Z where it starts, and its end point.
struct CircleMove {
  double cx, cy, radius;
  bool clockwise;
  double startZ;
  double x, y, z;
};

/// The statement writers of one form, as cl_statements.h describes them: the
/// same statements in every form, in the form's own layout. Every entry is
/// set; a statement a form does not write (a dwell in a CL file) is a writer
/// that writes nothing.
struct StatementForm {
  void (*header)(ConverterState& state, std::string_view partProgram);
  void (*from)(ConverterState& state, double x, double y, double z);
  /// False when the form leaves the feed out and the one in force stays.
  bool (*fedrat)(ConverterState& state, double feed);
  void (*gotoPoint)(ConverterState& state, double x, double y, double z);
  void (*circleMove)(ConverterState& state, const CircleMove& move);
  void (*straightArc)(ConverterState& state, StraightArc why);
  void (*dwell)(ConverterState& state, double time);
  void (*refusedBlock)(ConverterState& state, RefusedBlock why);
  void (*fini)(ConverterState& state);
};
