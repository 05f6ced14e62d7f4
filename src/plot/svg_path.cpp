#include "plot/svg_path.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// An element is written out once its data reach this size, so that memory
// stays small and no single element grows without bound.
constexpr std::size_t elementFlushSize = 1u << 16;

double wrapped(double angle) {
  return std::remainder(angle, 2.0 * std::numbers::pi);
}

void appendPair(std::string& text, PixelPoint p) {
  appendPixels(text, p.x);
  text.push_back(' ');
  appendPixels(text, p.y);
}

void writeElement(PathBuilder& path, TextSink& out) {
  if (path.drawn) {
    out.pending.append("<path class=\"");
    out.pending.append(path.style);
    out.pending.append("\" d=\"");
    out.pending.append(path.data);
    out.pending.append("\"/>\n");
    flushIfFull(out);
  }
  path.data.clear();
}

void beginData(PathBuilder& path, PixelPoint at) {
  path.data = "M";
  appendPair(path.data, at);
  path.anchor = at;
  path.afterArc = false;
  path.drawn = false;
}

/// Writes an element out once it is large, and goes on in a new one.
void limitElement(PathBuilder& path, TextSink& out) {
  if (path.data.size() >= elementFlushSize) {
    writeElement(path, out);
    beginData(path, path.anchor);
  }
}

/// Writes the joined arc pieces as one A command.
void emitPendingArc(PathBuilder& path, TextSink& out) {
  if (!path.hasPendingArc) {
    return;
  }
  const PixelArc& arc = path.pendingArc;
  path.data.push_back('A');
  appendPixels(path.data, arc.radius);
  path.data.push_back(' ');
  appendPixels(path.data, arc.radius);
  path.data.append(arc.clockwiseOnScreen ? " 0 0 1 " : " 0 0 0 ");
  appendPair(path.data, arc.end);
  path.anchor = arc.end;
  path.afterArc = true;
  path.drawn = true;
  path.hasPendingArc = false;
  limitElement(path, out);
}

/// Writes the pending line point into the data; it becomes the anchor.
void emitPending(PathBuilder& path, TextSink& out) {
  emitPendingArc(path, out);
  if (!path.hasPending) {
    return;
  }
  path.data.append(path.afterArc ? "L" : " ");
  appendPair(path.data, path.pending);
  path.anchor = path.pending;
  path.hasPending = false;
  path.afterArc = false;
  path.drawn = true;
  limitElement(path, out);
}

PixelPoint currentPoint(const PathBuilder& path) {
  if (path.hasPendingArc) return path.pendingArc.end;
  return path.hasPending ? path.pending : path.anchor;
}

/// Whether `arc` goes on along the pending arc's circle in its sense and
/// both together stay within a half turn.
bool continuesArc(const PathBuilder& path, const PixelArc& arc) {
  const PixelArc& last = path.pendingArc;
  return path.hasPendingArc && last.clockwiseOnScreen == arc.clockwiseOnScreen &&
         std::hypot(last.centre.x - arc.centre.x, last.centre.y - arc.centre.y) <= mergeTolerance &&
         std::fabs(last.radius - arc.radius) <= mergeTolerance &&
         last.turn + arc.turn <= std::numbers::pi + 1e-9;
}

/// Makes sure an element of `style` is open; a change of style closes the
/// element and continues from the same point in a new one.
void useStyle(PathBuilder& path, TextSink& out, std::string_view style) {
  if (path.style == style && !path.data.empty()) {
    return;
  }
  PixelPoint at = currentPoint(path);
  emitPending(path, out);
  writeElement(path, out);
  path.style = style;
  beginData(path, at);
}

/// Starts a sleeve from the anchor through `p`.
void startSleeve(PathBuilder& path, PixelPoint p) {
  double dx = p.x - path.anchor.x;
  double dy = p.y - path.anchor.y;
  double distance = std::hypot(dx, dy);
  if (distance <= mergeTolerance) {
    return;  // within tolerance of the anchor already
  }
  double direction = std::atan2(dy, dx);
  double spread = std::asin(mergeTolerance / distance);
  path.pending = p;
  path.hasPending = true;
  path.directionLow = direction - spread;
  path.directionHigh = direction + spread;
  path.farthest = distance;
}

/// Whether `p` can replace the pending point: the line from the anchor to
/// `p` passes within tolerance of every point passed over, and `p` lies no
/// nearer than the farthest of them (the path does not turn back).
bool extendsSleeve(PathBuilder& path, PixelPoint p) {
  double dx = p.x - path.anchor.x;
  double dy = p.y - path.anchor.y;
  double distance = std::hypot(dx, dy);
  if (distance < path.farthest - mergeTolerance) {
    return false;
  }
  if (distance <= mergeTolerance) {
    path.pending = p;
    return true;
  }
  double middle = 0.5 * (path.directionLow + path.directionHigh);
  double direction = middle + wrapped(std::atan2(dy, dx) - middle);
  if (direction < path.directionLow || direction > path.directionHigh) {
    return false;
  }
  double spread = std::asin(mergeTolerance / distance);
  path.directionLow = std::fmax(path.directionLow, direction - spread);
  path.directionHigh = std::fmin(path.directionHigh, direction + spread);
  path.farthest = std::fmax(path.farthest, distance);
  path.pending = p;
  return true;
}

}  // namespace

void appendPixels(std::string& text, double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  if (error != std::errc()) {
    text.push_back('0');  // beyond any picture: not reached for finite extents
    return;
  }
  char* last = end;
  while (last[-1] == '0') --last;
  if (last[-1] == '.') --last;
  std::string_view digits(buffer, static_cast<std::size_t>(last - buffer));
  text.append(digits == "-0" ? "0" : digits);
}

void pathMove(PathBuilder& path, TextSink& out, std::string_view style, PixelPoint p) {
  if (path.data.empty()) {
    path.style = style;
    beginData(path, p);
    return;
  }
  useStyle(path, out, style);
  emitPending(path, out);
  if (path.anchor.x == p.x && path.anchor.y == p.y) {
    return;
  }
  path.data.push_back('M');
  appendPair(path.data, p);
  path.anchor = p;
  path.afterArc = false;
}

void pathLine(PathBuilder& path, TextSink& out, std::string_view style, PixelPoint p) {
  useStyle(path, out, style);
  if (path.hasPending && extendsSleeve(path, p)) {
    return;
  }
  emitPending(path, out);
  startSleeve(path, p);
}

void pathArc(PathBuilder& path, TextSink& out, std::string_view style, const PixelArc& arc) {
  useStyle(path, out, style);
  if (continuesArc(path, arc)) {
    path.pendingArc.turn += arc.turn;
    path.pendingArc.end = arc.end;
    return;
  }
  emitPending(path, out);
  path.pendingArc = arc;
  path.hasPendingArc = true;
}

void finishPath(PathBuilder& path, TextSink& out) {
  emitPending(path, out);
  writeElement(path, out);
}
