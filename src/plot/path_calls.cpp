#include "plot/path_calls.h"

#include <algorithm>
#include <cstring>

#include "plot/packed_bytes.h"

namespace {

// A call's first byte: what it is, and whether a key, its style and its
// source follow (a style or a source only when it differs from the last
// call's), then its points.
enum : unsigned char {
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

bool sameSource(const MoveSource& a, const MoveSource& b) {
  return a.line == b.line && a.text.data() == b.text.data() && a.text.size() == b.text.size();
}

/// Starts a call of `kind` in `style` (none for a jump) for `source`, past
/// its first byte and what follows it; `end` ends it.
char* begin(PathCalls& calls, unsigned char kind, std::string_view style, const MoveSource& source) {
  if (calls.capacity - calls.used < mostCallBytes) {
    std::size_t larger = std::max<std::size_t>(2 * calls.capacity, 1u << 16);
    auto grown = std::make_unique<char[]>(larger);
    if (calls.used != 0) std::memcpy(grown.get(), calls.bytes.get(), calls.used);
    calls.bytes = std::move(grown);
    calls.capacity = larger;
  }
  char* first = calls.bytes.get() + calls.used;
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
  calls.used = static_cast<std::size_t>(at - calls.bytes.get());
}

}  // namespace

void clearPathCalls(PathCalls& calls) {
  calls.used = 0;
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
  putBytes(at, arc.centre);
  putBytes(at, arc.radius);
  putBytes(at, arc.turn);
  putBytes(at, arc.end);
  end(calls, at);
}

bool playPathCalls(PathCallReader& reader, PathBuilder& path, TextSink& out, std::string_view fallbackStyle,
                   std::uint64_t& key) {
  if (reader.at == reader.end) {
    return false;
  }
  do {
    auto first = static_cast<unsigned char>(*reader.at++);
    if ((first & newKey) != 0) takeBytes(reader.at, key);
    if ((first & newStyle) != 0) takeBytes(reader.at, reader.style);
    if ((first & newSource) != 0) takeBytes(reader.at, reader.source);
    switch (first & callMask) {
      case jumpCall: {
        PixelPoint p;
        takeBytes(reader.at, p);
        pathMove(path, out, path.style.empty() ? fallbackStyle : std::string_view(path.style), p);
        break;
      }
      case lineCall: {
        PixelPoint p;
        takeBytes(reader.at, p);
        pathLine(path, out, reader.style, p, reader.source);
        break;
      }
      default: {
        PixelArc arc;
        takeBytes(reader.at, arc.centre);
        takeBytes(reader.at, arc.radius);
        takeBytes(reader.at, arc.turn);
        takeBytes(reader.at, arc.end);
        arc.clockwiseOnScreen = (first & callMask) == clockwiseArcCall;
        pathArc(path, out, reader.style, arc, reader.source);
        break;
      }
    }
  } while (reader.at != reader.end && (static_cast<unsigned char>(*reader.at) & newKey) == 0);
  return true;
}
