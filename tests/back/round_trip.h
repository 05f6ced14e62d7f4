// The round trip of the way back, checked against an independent reader of
// the source: G-code read by LinuxCNC's rs274, the part program written from
// it converted back by our own converter into the apt CL form, and the two
// tool paths compared with the bounds the way back promises.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// One move of a tool path, as rs274 (the source) or the apt CL file (the
/// round trip) gives it.
struct PathMove {
  enum Kind { rapid, line, arc, dwell } kind = line;
  double x = 0, y = 0, z = 0;  ///< end point
  double cu = 0, cv = 0;       ///< arcs: the centre in the plane's axes
  int plane = 17;              ///< arcs: 17 (u, v = x, y), 18 (z, x), 19 (y, z)
  int rotation = 0;            ///< arcs: turns, positive counter-clockwise
  double radius = 0;           ///< CL arcs: the radius written
  double feed = 0;             ///< in force (mm/min); 0 for none
};

/// The moves of rs274's canonical calls (its -g output), the first traverse included.
std::vector<PathMove> interpreterPath(const std::string& canon);

/// The moves of an apt CL file; the FROM/ point is `start`. With
/// `skipOpening`, the RAPID and GOTO/ to that point right after FROM/ (as the
/// converter writes them) are not a move.
std::vector<PathMove> aptPath(const std::string& cl, double start[3], bool skipOpening);

/// The largest departures the round trip showed, and the first bound broken.
struct RoundTripFigures {
  long long sourceMoves = 0, blocks = 0;
  double endError = 0;       ///< per axis, CL point from the source's end point it stands for
  double betweenError = 0;   ///< 3D, a CL point on the way from the source path
  double centreError = 0;    ///< arc centre from the source's (XY arcs)
  double circleMisfit = 0;   ///< block end from its own circle
  double pathDeviation = 0;  ///< either path from the other, 3D
  double feedError = 0;      ///< relative, feeds from 0.1 mm/min up
  std::string failure;       ///< empty when every bound holds
};

/// Compares the source path with the round trip's (from `start`, its FROM/), each block beside the
/// source move it was written for (`moveOfBlock`, see write_back.h);
/// `figures.failure` names the first bound broken.
void comparePaths(const std::vector<PathMove>& source, const std::vector<PathMove>& back,
                  const double start[3], const std::vector<long long>& moveOfBlock,
                  RoundTripFigures& figures);

/// Reads the G-code text `gcode` with our own reader and compares its moves
/// with rs274's (kind, end point, centre, plane, sense and turns, feed,
/// dwell); the first difference, or an empty text (also when our reader
/// refuses a line: the file is then refused as a whole).
std::string compareWithOurReader(const std::string& gcode, const std::vector<PathMove>& interpreted);

/// Runs the whole round trip for the G-code `gcode` in `dir`: rs274 on it
/// (and our own reader compared with rs274), `up2cl --to up`
/// (with `-s` when `start` is not empty), rs274 on the G-code, `up2cl --cl
/// apt -s` with the start point the first run reported, and the comparison.
/// `program` is the path of up2cl, `rs274` that of the interpreter.
RoundTripFigures roundTrip(const std::string& program, const std::string& rs274,
                           const std::filesystem::path& dir, const std::string& gcode,
                           const std::string& start = "");

/// The same for an apt CL file `cl` in `dir` (as the converter's `--cl apt`
/// writes it): its own moves are the source path.
RoundTripFigures roundTripCl(const std::string& program, const std::filesystem::path& dir,
                             const std::string& cl);

/// A random G-code program of the kinds the way back must hold: lines, rapid
/// moves, arcs of radius 0.003 to 3000 mm in every quadrant and sense (by I,
/// J or R), full circles, helices, arcs that hug the quadrant axes, dwells,
/// arcs in the XZ and YZ planes, feeds of any value, a start point off the
/// origin.
std::string generatedGcode(unsigned seed);

/// The path of rs274, or empty when it is not installed.
std::string findInterpreter();
