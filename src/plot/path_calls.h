// The calls a view makes on its path (`pathMove`, `pathLine`, `pathArc`),
// recorded so that they can be made later, by another thread: working out
// where a view's pieces lie and joining them into elements are then two
// steps of a pipeline instead of one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "io/text_sink.h"
#include "plot/svg_path.h"

/// Calls recorded in order, in groups that each begin with a key
/// (`markPathCalls`). Styles and sources are views: what they name must
/// outlive the playing (the styles are the picture's constant class names;
/// a source's text lies in the groups the calls were recorded from).
struct PathCalls {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;
  std::size_t used = 0;
  std::string_view style;  ///< of the last call recorded with one
  MoveSource source;       ///< likewise
  std::uint64_t key = 0;   ///< of the group the next call begins
  bool marked = false;     ///< the next call begins a group
};

/// Empties `calls`, keeping its memory.
void clearPathCalls(PathCalls& calls);

/// Makes the next call recorded begin a group of `key`.
void markPathCalls(PathCalls& calls, std::uint64_t key);

/// Records `pathMove` to `p` in the style the path has then
/// (`PathBuilder::style`, or the player's fallback before it has one).
void recordJump(PathCalls& calls, PixelPoint p);

/// Records `pathLine(path, out, style, p, source)`.
void recordLine(PathCalls& calls, std::string_view style, PixelPoint p, const MoveSource& source);

/// Records `pathArc(path, out, style, arc, source)`.
void recordArc(PathCalls& calls, std::string_view style, const PixelArc& arc, const MoveSource& source);

/// Where a player of `PathCalls` stands.
struct PathCallReader {
  const char* at;
  const char* end;
  std::string_view style;
  MoveSource source;
};

inline PathCallReader readerOf(const PathCalls& calls) {
  return {calls.bytes.get(), calls.bytes.get() + calls.used, {}, {}};
}

/// Makes the next group of recorded calls on `path`, writing to `out`: its
/// key in `key` (unchanged for calls recorded before any mark). False at
/// the end. A jump takes `fallbackStyle` on a path of no style yet.
bool playPathCalls(PathCallReader& reader, PathBuilder& path, TextSink& out, std::string_view fallbackStyle,
                   std::uint64_t& key);
