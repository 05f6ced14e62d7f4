// The batch command line: options and part-program files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state/converter_state.h"

/// What a batch run was asked to do.
struct BatchOptions {
  std::vector<std::string> files;  ///< part programs; "-" is standard input
  /// Once the folders among `files` are replaced by what they hold: for each
  /// file, the folder it was found in, relative to the folder given and
  /// ending in '/' (kept under -d), or empty for a file given by name.
  std::vector<std::string> keptFolders;
  bool recursive = false;  ///< -r: a folder given also gives the files of its subfolders
  float startX = 0.0f, startY = 0.0f, startZ = 0.0f;  ///< start point, mm
  bool startGiven = false;                            ///< -s was given
  std::string output;                                 ///< CL file name for the one file; "-" standard output
  std::string outputFolder;                           ///< -d: folder of the files written, or empty
  bool quiet = false;                                 ///< no report line, no summary
  bool strict = false;                                ///< a file with block messages counts as failed
  bool noWarnings = false;                            ///< -w: no warnings about blocks
  ArcOutput arcOutput = ArcOutput::arcslp;        ///< --arcs (circle by default in the apt and G-code forms)
  OutputProfile profile = OutputProfile::legacy;  ///< --cl legacy|apt, --to cl|gcode
  LineEnd lineEnd = LineEnd::crlf;                ///< --eol
  bool toGcode = false;                           ///< --to gcode (then `profile` becomes gcode)
  bool toUp = false;          ///< --to up: the files are G-code or CL files, made part programs
  double rapidFeed = 9900.0;  ///< --rapid: mm/min of the blocks written for rapid moves
  bool rapidGiven = false;
  bool arcsGiven = false, clGiven = false, eolGiven = false, toleranceGiven = false;
  double arcTolerance = 0.01;  ///< --tolerance, mm
  double toolDiameter = 0.0;   ///< --tool D[,R], mm; 0: not given
  double toolRadius = 0.0;     ///< --tool: the corner radius, mm
  double feed = 0.0;           ///< --feed, mm/min: G-code moves while no feed is in force; 0: not given
  bool plot = false;           ///< --plot: the files are CL files to draw
  bool svg = false;            ///< --svg: also draw each CL file written
  bool html = false;           ///< --html: a page of each run (or CL file)
  unsigned jobs = 1;           ///< -j: files converted at once; 0 for one per core
  std::string inputEncoding;   ///< --input-encoding: code page of the part programs' text, or empty (CP866)
  bool help = false;
  bool version = false;

  /// The first option given that shapes a conversion (-s, --arcs …), or empty: --plot refuses it.
  std::string conversionOption;
};

/// The outcome of reading the command line: options, or the console text
/// of a usage error ("%s" stands for `errorArgument`).
struct ParsedCommandLine {
  BatchOptions options;
  std::string_view error;  ///< empty when the command line is good
  std::string errorArgument;
};

/// Reads `up2cl [OPTIONS] FILE...` (`arguments` begins with the program name) in getopt_long style:
/// -s/--start X,Y,Z, -o/--output PATH, -d/--output-dir DIR (an existing folder), -r/--recursive, -q/--quiet,
/// --strict, -w/--no-warnings, --arcs arcslp|circle|lines, --tolerance MM, --cl legacy|apt, --to cl|gcode|up,
/// --rapid F (with --to up), --eol crlf|lf, --feed MM/MIN (with --to gcode), --tool D[,R], --input-encoding
/// NAME, -j/--jobs N (a whole number, 0 or more), -h/--help, -V/--version; "--" ends the options. Numbers are
/// read with '.' whatever the locale.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

/// Reads "X,Y,Z" in mm, each rounded to single precision; false unless it is
/// exactly three finite numbers.
bool parseStartPoint(std::string_view text, float& x, float& y, float& z);

/// Writes the text that --help (or else --version) asks for to standard
/// output, in the console's encoding. False, and the cause in `error`
/// (errno-style, or 0), when it did not all reach the stream (/dev/full, a
/// reader that went away with SIGPIPE ignored).
bool printHelpOrVersion(const BatchOptions& options, int& error);
