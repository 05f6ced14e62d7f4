// Large, deterministic part programs for measuring the converter: the mix of
// blocks a real milling program has, with CR LF line ends.
#pragma once

#include <cstdint>
#include <string>

/// Where the generator stands: the tool position in input units (0.01 mm),
/// the modal words already written and the random sequence.
struct GeneratorState {
  std::uint64_t random = 0;   ///< splitmix64 state: the same seed gives the same program
  long blockNumber = 0;       ///< N of the last block written
  long x = 0, y = 0, z = 0;   ///< tool position, input units
  int motion = 0;             ///< G number of the motion mode in force (0: none written yet)
  bool invalidFeeds = false;  ///< every block carries an invalid feed code (console message load)
  bool fullCircles = false;   ///< every arc block is a full circle, which the converter refuses
};

/// A generator at the origin; `seed` picks the program.
GeneratorState startGenerator(std::uint64_t seed, bool invalidFeeds, bool fullCircles = false);

/// Appends the next block, with its CR LF. The first block sets the plane,
/// the motion mode, a feed, the tool and the spindle. Then: linear moves in
/// X/Y, some with Z; plunges and retracts in Z; one-quadrant arcs G02/G03 whose
/// unsigned I/J lead from the start point to a centre that matches the sense
/// of rotation and the signs of X and Y (no full circles); feed codes of every
/// three- and four-digit band; now and then a dwell, a tool change, a spindle
/// speed or a coolant word. The tool stays within ±400 mm of the origin.
void appendBlock(GeneratorState& state, std::string& text);

/// A whole part program of `blocks` blocks (for conversions in memory).
std::string generatePartProgram(long blocks, std::uint64_t seed);
