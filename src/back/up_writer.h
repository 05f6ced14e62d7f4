// Writing the blocks of a part program: N numbers, incremental words on the
// 0.01 mm grid, modal G words and feed codes, CR LF.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "back/arc_check.h"
#include "io/text_sink.h"

/// The largest word the part program may hold: 7 digits (the converter reads
/// words in single precision, which holds every whole number up to 2^24).
inline constexpr long long largestWord = 9999999;

/// The blocks written so far and where they have taken the tool.
struct UpWriter {
  TextSink* out = nullptr;
  long long blockNumber = 0;
  std::array<long long, 3> grid{};  ///< the tool's place on the grid (0.01 mm units, absolute)
  std::array<double, 3> conv{};     ///< the same place as the converter will hold it (mm)
  int motion = 1;                   ///< the converter's interpolation mode after the blocks so far
  int feedCode = 0;                 ///< the feed code in force; 0 before the first
  ArcChecker checker;
  /// When not null, the source move (`move`) of every block of motion written, in order.
  std::vector<long long>* moveOfBlock = nullptr;
  long long move = 0;  ///< the source move being written (its ordinal, from 1)
  // What was written, for the report.
  long long arcBlocks = 0;       ///< circular blocks
  long long straightBlocks = 0;  ///< linear blocks
  long long arcsStraight = 0;    ///< arc pieces written as straight blocks (their sagitta ≤ 0.002 mm)
};

/// Starts writing at the start point `start` (grid units); `startMillimetres`
/// is that point as the converter is given it (`-s`, single precision).
void startUpWriter(UpWriter& writer, TextSink& out, const std::array<long long, 3>& start,
                   const std::array<float, 3>& startMillimetres);

/// A straight move to `target` (grid units) at `feedCode` (0: none). A move
/// whose words would exceed 7 digits is written as several blocks along the
/// line. Nothing is written for a move that does not leave its place.
void writeStraightMove(UpWriter& writer, const std::array<long long, 3>& target, int feedCode);

/// One circular block in the XY plane from the tool's place to `target`
/// about `centre` (grid units, x and y), if the converter converts it as
/// meant (arc_check.h); false, with nothing written, otherwise.
bool writeArcBlock(UpWriter& writer, const std::array<long long, 3>& target,
                   const std::array<long long, 2>& centre, bool clockwise, int feedCode);

/// One block exactly as given, for a CL file that is to come back the same:
/// N, the G word of `motion` when it changes the mode in force, the X, Y, Z,
/// I and J words that are not 0 (X0 when the block would have no axis word:
/// it still moves), F `feedCode` when it is not 0 (also when it is the code
/// in force), the line end. The tool moves by `increment`; nothing is checked.
void writeBlockAsGiven(UpWriter& writer, int motion, const std::array<long long, 3>& increment, long long i,
                       long long j, int feedCode);

/// A block of a feed code alone.
void writeFeedBlock(UpWriter& writer, int feedCode);

/// The text `writeBlockAsGiven` would write (with '\n' as its line end), without writing it.
std::string blockTextAsGiven(const UpWriter& writer, int motion, const std::array<long long, 3>& increment,
                             long long i, long long j, int feedCode);

/// A dwell block: G04 with X in hundredths of a second.
void writeDwellBlock(UpWriter& writer, long long hundredths);

/// The closing block (M02).
void finishUpWriter(UpWriter& writer);
