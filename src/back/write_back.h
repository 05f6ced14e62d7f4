// The way back: part programs for the old controls written from G-code (and
// CL files), one source file at a time.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "io/console.h"
#include "io/platform.h"

/// What a run of `--to up` was asked for.
struct WriteBackOptions {
  bool startGiven = false;           ///< -s: the part program runs from `start`
  std::array<float, 3> start{};      ///< mm
  double rapidFeed = 9900.0;         ///< mm/min of the G01 blocks written for rapid moves
  bool warningsShown = true;         ///< false with -w
  bool quiet = false;                ///< no "Файл … записан" line
  std::vector<FileIdentity> inputs;  ///< every file of the run, never written over
  /// When not null: for every block of motion written, which move of the
  /// source (its ordinal among the source's moves and dwells, from 1) it
  /// stands for, so that each block can be laid beside its source move.
  std::vector<long long>* moveOfBlock = nullptr;
};

/// How one source went.
struct WriteBackOutcome {
  bool written = false;    ///< the part program is complete under its name
  long long warnings = 0;  ///< warnings about the source's lines (shown or not)
  long long moves = 0;     ///< moves of the source
  long long blocks = 0;    ///< blocks of the part program
};

/// The part program's name for a source: the source's name without what
/// follows the last '.' of its file-name part (a leading '.' excepted), then
/// ".UP", in the source's own folder: contour.ngc gives contour.UP,
/// DETAL1_t.dat gives DETAL1_t.UP.
std::string makeUpName(const std::string& source);

/// Reads `source` and writes the part program `output` ("-": standard
/// output): complete or not at all. Reports on `console`: a refused line as
/// "SOURCE:LINE: не переведено: WORD: why", warnings as "SOURCE:LINE:
/// предупреждение: …", and for a part program written the start point to
/// give the converter ("-s X,Y,Z").
WriteBackOutcome writeBackFile(Console& console, const std::string& source, const std::string& output,
                               const WriteBackOptions& options);
