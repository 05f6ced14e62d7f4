// What the G-code checks share: the moves of the apt CL file of a part
// program, the moves a reader of the G-code made, and their comparison; the
// part programs they convert (the golden ones and generated ones), each to
// the apt form and to G-code.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace gcodeCheck {

/// How far a point may lie from where the CL file puts it (mm).
inline constexpr double agreement = 0.005;

/// The same, relative, for positions far beyond any machine (the converter
/// warns beyond 100,000 mm): a reader that keeps numbers in single precision
/// (printrun's gcoder) holds them to 7 digits only.
inline constexpr double farAgreement = 1e-7;

enum class MoveKind { rapid, line, arc };

struct Move {
  MoveKind kind = MoveKind::line;
  double x = 0, y = 0, z = 0;
  double cx = 0, cy = 0, radius = 0;  // arcs
  int sense = 0;                      // arcs: 1 counter-clockwise, -1 clockwise
  double feed = 0;                    // the feed in force; 0 for none
};

/// The comma-separated numbers of `text`.
std::vector<double> numbersIn(const std::string& text);

/// The moves of an apt CL file; a CIRCLE/ and its GOTO/ are one arc, and the
/// rapid move to the FROM/ point is the start, no move. A move while no feed
/// is in force (before the first FEDRAT/, or after a zero feed, which the apt
/// form leaves out with a note while the G-code makes its moves rapid) is one
/// the G-code makes at the feed of --feed (`feedOption`) or, without it, rapid.
std::vector<Move> clMoves(const std::string& cl, double feedOption);

/// Compares the CL file's moves with those `reader` made of the G-code (its
/// first move, to the start point, left out); returns the first difference,
/// or an empty text: end points within `agreement` (`farAgreement` of the
/// largest coordinate when that is more), the same kinds, centres
/// and senses, the same feed for every move at feed.
std::string compareMoves(const std::vector<Move>& cl, const std::vector<Move>& got, double startX,
                         double startY, const std::string& reader);

/// A part program to convert.
struct Checked {
  std::string name;    ///< the part program, in the folder of the check
  float x, y, z;       ///< start point
  bool lf = false;     ///< --eol lf
  bool lines = false;  ///< --arcs lines: arcs as points in both files
  double feed = 0;     ///< --feed for the G-code, 0 for none
  bool tool = false;   ///< --tool 6,0.5 for both forms
};

/// A part program converted to both forms.
struct Converted {
  std::filesystem::path ngc;   ///< its G-code file; empty when none is to be checked
  std::vector<Move> expected;  ///< the moves of its apt CL file
};

/// Converts `program` in `dir` to the apt form and to G-code. A program whose
/// CL file has an arc without a feed must have no G-code, refused with the
/// block named; any other must have both (checked with EXPECT).
Converted convertProgram(const std::filesystem::path& dir, const Checked& program);

/// Every part program of the golden cases, copied into `dir` under names of
/// their own, with start points, line ends, and --feed for some.
std::vector<Checked> goldenPrograms(const std::filesystem::path& dir);

/// Shard `shard` (1 to 4) of 300 generated part programs, written into `dir`:
/// lines, one-quadrant arcs in every quadrant and sense (helices among them),
/// feed codes of every band (also invalid, zero and negative ones), dwells,
/// and blocks the converter refuses; start points, line ends, --arcs lines
/// and --feed vary.
std::vector<Checked> generatedPrograms(const std::filesystem::path& dir, unsigned shard);

/// The number of shards of `generatedPrograms`.
inline constexpr unsigned generatedShards = 4;

/// The first line of G-code text that a common reader would not take as
/// written, or an empty text: a line that is a feed alone, a comment beside
/// a word, a byte outside printable ASCII.
std::string readerLineProblem(const std::string& ngc);

}  // namespace gcodeCheck
