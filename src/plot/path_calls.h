// The calls a view makes on its path (`mergeMove`, `mergeLine`,
// `mergeArc`), recorded so that they can be made later, by another thread:
// working out where a view's points lie and merging them are then two steps
// of a pipeline instead of one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/text_sink.h"
#include "plot/packed_bytes.h"
#include "plot/svg_path.h"

/// Calls recorded in order, in groups that each begin with a key
/// (`markPathCalls`). Styles and sources are views: what they name must
/// outlive the playing (the styles are the picture's constant class names;
/// a source's text lies in the groups the calls were recorded from).
struct PathCalls {
  PackedBytes bytes;
  std::string_view style;  ///< of the last call recorded with one
  MoveSource source;       ///< likewise
  std::uint64_t key = 0;   ///< of the group the next call begins
  bool marked = false;     ///< the next call begins a group
};

/// Empties `calls`, keeping its memory.
void clearPathCalls(PathCalls& calls);

/// Makes the next call recorded begin a group of `key`.
void markPathCalls(PathCalls& calls, std::uint64_t key);

/// Records `mergeMove` to `p` in the style the path has then
/// (`PathMerger::style`, or the player's fallback before it has one).
void recordJump(PathCalls& calls, PixelPoint p);

/// Records `mergeStyle(merger, pieces, style)` and `mergeLine(merger,
/// pieces, p, source)`.
void recordLine(PathCalls& calls, std::string_view style, PixelPoint p, const MoveSource& source);

/// Records `mergeStyle(merger, pieces, style)` and `mergeArc(merger,
/// pieces, arc, source)`.
void recordArc(PathCalls& calls, std::string_view style, const PixelArc& arc, const MoveSource& source);

/// Makes the recorded calls, in order, on `merger`, which hands its pieces
/// on to `pieces`: a group's mark goes on to the pieces it hands on while
/// its calls are made (`markPathPieces`). A jump takes `fallbackStyle` on a
/// path of no style yet.
void playPathCalls(const PathCalls& calls, PathMerger& merger, PathPieces& pieces,
                   std::string_view fallbackStyle);
