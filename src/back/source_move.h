// One move of a source program (G-code or CL file) as the part-program
// writer takes it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "back/exact_length.h"

/// A point of the source, exact (see exact_length.h): x, y, z.
using ExactPoint = std::array<ExactLength, 3>;

enum class SourceMoveKind {
  rapid,  ///< a traverse: straight, at the rapid feed
  line,   ///< a straight move at the feed in force
  arc,    ///< a circular (or helical) move at the feed in force
  dwell,  ///< a pause; `dwellSeconds` long
};

/// The plane of an arc, by the axes it holds: first axis, second axis and
/// the axis about which it turns (counter-clockwise seen from its plus end).
enum class ArcPlane { xy, zx, yz };

/// The axes (0 x, 1 y, 2 z) of a plane: first, second and normal.
inline std::array<int, 3> planeAxes(ArcPlane plane) {
  switch (plane) {
    case ArcPlane::zx: return {2, 0, 1};
    case ArcPlane::yz: return {1, 2, 0};
    default: return {0, 1, 2};
  }
}

/// A move from the end of the previous one (or from the start point).
struct SourceMove {
  SourceMoveKind kind = SourceMoveKind::line;
  ExactPoint end{};        ///< where it ends
  ExactPoint centre{};     ///< arcs: the centre (its normal coordinate is not used)
  bool clockwise = false;  ///< arcs: the sense, seen from the plus end of the plane's normal
  ArcPlane plane = ArcPlane::xy;
  int turns = 1;              ///< arcs: full turns beyond the first are `turns` - 1
  double feed = 0.0;          ///< mm/min in force for `line` and `arc`
  double dwellSeconds = 0.0;  ///< dwells
  long long line = 0;         ///< the line of the source it comes from (for messages)
};

/// What one line (or statement) of a source gives.
struct SourceLine {
  std::optional<SourceMove> move;  ///< at most one move (or dwell)
  std::vector<std::string>
      passedOver;        ///< words or statements that do not move the tool (M3, S1000, SPINDL …)
  std::string refused;   ///< the word (or statement) that cannot be read or held; empty when none
  std::string_view why;  ///< why it is refused (a text of back_messages.h)
};
