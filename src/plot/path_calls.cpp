/*
 * Packs path calls into a run of bytes and makes them again from it on a merger. To record,
 * `begin` reserves room and writes the first byte and what it announces, the recorder adds the
 * points, and `end` takes the bytes into use. Styles and sources are written only on change,
 * against the last ones held in `PathCalls`. The player follows the same changes from the start,
 * so a recording can only be played from its first byte.
 */
#include "plot/path_calls.h"

#include <algorithm>
#include <cstring>

#include "plot/packed_bytes.h"

namespace {

// A call's first byte: what it is, and whether a key, its style and its
// source follow (a style or a source only when it differs from the last
// call's), then its points.
enum : unsigned char {
  // The kind fills the two low bits, the flags lie above them: a line that begins a group with a
  // new style and source starts with 0x01 + 0x04 + 0x08 + 0x10 = 0x1d.
  jumpCall = 0,
  lineCall = 1,
  arcCall = 2,
  clockwiseArcCall = 3,
  callMask = 0x03,
  newKey = 0x04,
  newStyle = 0x08,
  newSource = 0x10,
};

/// The most bytes a call takes.
constexpr std::size_t mostCallBytes = 1 + sizeof(std::uint64_t) + sizeof(std::string_view) +
                                      sizeof(MoveSource) + 3 * sizeof(PixelPoint) + 2 * sizeof(double);

// Texts are compared by place and length, not by content: an equal text lying elsewhere is just
// written again.
bool sameSource(const MoveSource& a, const MoveSource& b) {
  return a.line == b.line && a.text.data() == b.text.data() && a.text.size() == b.text.size();
}

/// Starts a call of `kind` in `style` (none for a jump) for `source`, past
/// its first byte and what follows it; `end` ends it.
char* begin(PathCalls& calls, unsigned char kind, std::string_view style, const MoveSource& source) {
  // Room for the largest call is taken at once: a second `room` could move the memory and leave
  // `first` and `at` dangling.
  char* first = calls.bytes.room(mostCallBytes);
  char* at = first + 1;
  if (calls.marked) {
    kind |= newKey;
    putBytes(at, calls.key);
    calls.marked = false;
  }
  if (kind != jumpCall && kind != (jumpCall | newKey)) {
    if (style.data() != calls.style.data() || style.size() != calls.style.size()) {
      kind |= newStyle;
      putBytes(at, style);
      calls.style = style;
    }
    if (!sameSource(source, calls.source)) {
      kind |= newSource;
      putBytes(at, source);
      calls.source = source;
    }
  }
  *first = static_cast<char>(kind);
  return at;
}

void end(PathCalls& calls, const char* at) {
  calls.bytes.useTo(at);
}

}  // namespace

void clearPathCalls(PathCalls& calls) {
  calls.bytes.used = 0;
  // Style and source go back to empty because the player starts from empty ones: if kept, the next
  // recording could leave out a style that its player never saw.
  calls.style = {};
  calls.source = {};
  calls.marked = false;
}

void markPathCalls(PathCalls& calls, std::uint64_t key) {
  calls.key = key;
  calls.marked = true;
}

void recordJump(PathCalls& calls, PixelPoint p) {
  char* at = begin(calls, jumpCall, {}, {});
  putBytes(at, p);
  end(calls, at);
}

void recordLine(PathCalls& calls, std::string_view style, PixelPoint p, const MoveSource& source) {
  char* at = begin(calls, lineCall, style, source);
  putBytes(at, p);
  end(calls, at);
}

void recordArc(PathCalls& calls, std::string_view style, const PixelArc& arc, const MoveSource& source) {
  char* at = begin(calls, arc.clockwiseOnScreen ? clockwiseArcCall : arcCall, style, source);
  // The player takes these in the same order; the sense travels in the kind.
  putBytes(at, arc.centre);
  putBytes(at, arc.radius);
  putBytes(at, arc.turn);
  putBytes(at, arc.end);
  end(calls, at);
}

void playPathCalls(const PathCalls& calls, PathMerger& merger, PathPieces& pieces,
                   std::string_view fallbackStyle) {
  const char* at = calls.bytes.begin();
  const char* end = calls.bytes.end();
  std::string_view style;
  MoveSource source;
  while (at != end) {
    auto first = static_cast<unsigned char>(*at++);
    if ((first & newKey) != 0) {
      std::uint64_t key = 0;
      takeBytes(at, key);
      markPathPieces(pieces, key);
    }
    if ((first & newStyle) != 0) takeBytes(at, style);
    if ((first & newSource) != 0) takeBytes(at, source);
    switch (first & callMask) {
      case jumpCall: {
        PixelPoint p;
        takeBytes(at, p);
        mergeMove(merger, pieces, merger.style.empty() ? fallbackStyle : std::string_view(merger.style), p);
        break;
      }
      case lineCall: {
        mergeStyle(merger, pieces, style);
        PixelPoint p;
        takeBytes(at, p);
        mergeLine(merger, pieces, p, source);
        break;
      }
      default: {
        mergeStyle(merger, pieces, style);
        PixelArc arc;
        takeBytes(at, arc.centre);
        takeBytes(at, arc.radius);
        takeBytes(at, arc.turn);
        takeBytes(at, arc.end);
        arc.clockwiseOnScreen = (first & callMask) == clockwiseArcCall;
        mergeArc(merger, pieces, arc, source);
        break;
      }
    }
  }
}
