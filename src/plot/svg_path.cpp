#include "plot/svg_path.h"

#include <cmath>
#include <numbers>

#include "plot/plot_messages.h"
#include "plot/svg_elements.h"

namespace {

// An element is written out once its data reach this size, so that memory
// stays small and no single element grows without bound: a browser paints
// many small elements of a dense path faster than a few large ones (the
// 1 M-block picture: 15 s at 8 KiB, 32 s at 64 KiB).
constexpr std::size_t elementFlushSize = 1u << 13;

double wrapped(double angle) {
  return std::remainder(angle, 2.0 * std::numbers::pi);
}

void appendPair(std::string& text, PixelPoint p) {
  appendPixelPair(text, p.x, p.y);
}

// Arrowheads: length and half width in pixels, and the shortest piece that
// gets one (shorter ones would hide under it).
constexpr double arrowTip = 5.0;
constexpr double arrowBack = 4.0;
constexpr double arrowNotch = 2.0;
constexpr double arrowHalfWidth = 4.0;
constexpr double arrowLeastPiece = 6.0;
/// Arrowheads stand this far to the right of their way, so that the arrows
/// of a way there and back on one line sit on its two sides instead of
/// crossing into the mark of a refused block.
constexpr double arrowAside = 4.0;

void writeElement(PathBuilder& path, TextSink& out) {
  if (path.drawn) {
    appendSink(out, "<path class=\"");
    appendSink(out, path.style);
    appendSink(out, "\" d=\"");
    appendSink(out, path.data);
    if (path.elementRun.firstLine > 0) {
      appendSink(out, "\"><title>");
      std::string title;
      appendXmlText(title, runTitle(path.elementRun));
      appendSink(out, title);
      appendSink(out, "</title></path>\n");
    } else {
      appendSink(out, "\"/>\n");
    }
    if (path.mergeRuns && !path.arrowData.empty()) {
      // One element of all the arrowheads of the runs merged here.
      appendSink(out, "<path class=\"a ");
      appendSink(out, path.style);
      appendSink(out, "\" d=\"");
      appendSink(out, path.arrowData);
      appendSink(out, "\"/>\n");
    } else {
      appendSink(out, path.arrowData);
    }
    flushIfFull(out);
  }
  path.arrowData.clear();
  path.data.clear();
  path.elementRun = {};
}

/// The text of a run's last move: `lastText` is kept only for a run that
/// reaches beyond its first line (a line is one text).
const std::string& lastTextOf(const SourceRun& run) {
  return run.lastLine == run.firstLine ? run.firstText : run.lastText;
}

void startRun(SourceRun& run, const MoveSource& source) {
  run.firstLine = source.line;
  run.lastLine = source.line;
  run.firstText.assign(source.text);  // `lastText` only once the run reaches another line (`lastTextOf`)
}

void extendRun(SourceRun& run, const MoveSource& source) {
  if (source.line != run.lastLine) {
    run.lastLine = source.line;
    run.lastText.assign(source.text);
  }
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

/// Makes the element the one of the pending piece's run: an element of
/// another run is written out and the path goes on in a new one.
void enterRun(PathBuilder& path, TextSink& out) {
  const SourceRun& run = path.pendingRun;
  if (path.elementRun.firstLine == run.firstLine && path.elementRun.lastLine == run.lastLine) {
    return;
  }
  if (path.mergeRuns && path.elementRun.firstLine > 0) {
    if (run.lastLine != path.elementRun.lastLine) {  // the element's title names its first and last move
      path.elementRun.lastLine = run.lastLine;
      path.elementRun.lastText = lastTextOf(run);
    }
    return;
  }
  if (path.drawn) {
    writeElement(path, out);
    beginData(path, path.anchor);
  }
  path.elementRun = run;
}

/// Counts `length` pixels of path; true when an arrowhead is due on it
/// (`arrowSpacing` have passed since the last one).
bool arrowDue(PathBuilder& path, double length) {
  if (!path.arrows) {
    return false;
  }
  path.sinceArrow += length;
  // A large picture's path covers its views many times over: fewer arrows
  // say as much there.
  double spacing = path.mergeRuns ? mergedArrowSpacing : arrowSpacing;
  if (path.sinceArrow < spacing || length <= arrowLeastPiece) {
    return false;
  }
  path.sinceArrow = 0.0;
  return true;
}

/// Adds an arrowhead at `at` pointing in `direction` (radians, screen axes).
void addArrow(PathBuilder& path, PixelPoint at, double direction) {
  double c = std::cos(direction);
  double s = std::sin(direction);
  auto corner = [&](double along, double across) {
    across += arrowAside;
    return PixelPoint{at.x + along * c - across * s, at.y + along * s + across * c};
  };
  std::string& d = path.arrowData;
  if (!path.mergeRuns) {
    d.append("<path class=\"a ");
    d.append(path.style);
    d.append("\" d=\"");
  }
  d.push_back('M');
  appendPair(d, corner(arrowTip, 0.0));
  d.push_back('L');
  appendPair(d, corner(-arrowBack, -arrowHalfWidth));
  d.push_back(' ');
  appendPair(d, corner(-arrowNotch, 0.0));
  d.push_back(' ');
  appendPair(d, corner(-arrowBack, arrowHalfWidth));
  d.append(path.mergeRuns ? "Z" : "Z\"/>\n");
}

/// The arrow of an arc piece: at its middle, along the circle, found back
/// from its end (the end lies on the circle; a point the path comes from
/// may not, where a changed file left steps out).
void passArc(PathBuilder& path, const PixelArc& arc) {
  if (!arrowDue(path, arc.radius * arc.turn)) {
    return;
  }
  double end = std::atan2(arc.end.y - arc.centre.y, arc.end.x - arc.centre.x);
  double sense = arc.clockwiseOnScreen ? 1.0 : -1.0;  // y down: clockwise turns the angle up
  double middle = end - sense * arc.turn / 2.0;
  PixelPoint at{arc.centre.x + arc.radius * std::cos(middle), arc.centre.y + arc.radius * std::sin(middle)};
  addArrow(path, at, middle + sense * std::numbers::pi / 2.0);
}

/// Writes the joined arc pieces as one A command.
void emitPendingArc(PathBuilder& path, TextSink& out) {
  if (!path.hasPendingArc) {
    return;
  }
  const PixelArc& arc = path.pendingArc;
  enterRun(path, out);
  passArc(path, arc);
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
  enterRun(path, out);
  PixelPoint from = path.anchor;
  PixelPoint to = path.pending;
  if (arrowDue(path, path.pendingDistance)) {
    addArrow(path, {(from.x + to.x) / 2.0, (from.y + to.y) / 2.0}, std::atan2(to.y - from.y, to.x - from.x));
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

/// Whether two class names are the same: letter by letter, in line (they
/// are two or three letters long; a call of memcmp costs more).
bool sameName(const std::string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

/// Makes sure an element of `style` is open; a change of style closes the
/// element and continues from the same point in a new one.
void useStyle(PathBuilder& path, TextSink& out, std::string_view style) {
  if (sameName(path.style, style) && !path.data.empty()) {
    return;
  }
  PixelPoint at = currentPoint(path);
  emitPending(path, out);
  writeElement(path, out);
  path.style = style;
  beginData(path, at);
}

/// Starts a sleeve from the anchor through `p`. Its directions are worked
/// out only when a later point needs them (`sleeveDirections`): most points
/// of a winding path leave the sleeve at once (`leavesSleeveAtOnce`).
void startSleeve(PathBuilder& path, PixelPoint p, const MoveSource& source) {
  double dx = p.x - path.anchor.x;
  double dy = p.y - path.anchor.y;
  double distance = std::hypot(dx, dy);
  if (distance <= mergeTolerance) {
    return;  // within tolerance of the anchor already
  }
  path.pending = p;
  path.pendingDistance = distance;
  path.hasPending = true;
  startRun(path.pendingRun, source);
  path.sleeveStart = {dx, dy};
  path.sleeveStartDistance = distance;
  path.sleeveAngles = false;
  path.farthest = distance;
}

/// The directions the sleeve started with: those of its first point, widened
/// by the angle the tolerance spans at its distance.
void sleeveDirections(PathBuilder& path) {
  if (path.sleeveAngles) {
    return;
  }
  double direction = std::atan2(path.sleeveStart.y, path.sleeveStart.x);
  double spread = std::asin(mergeTolerance / path.sleeveStartDistance);
  path.directionLow = direction - spread;
  path.directionHigh = direction + spread;
  path.sleeveAngles = true;
}

}  // namespace

bool leavesSleeveAtOnce(PixelPoint start, double startDistance, PixelPoint offset) {
  // The sleeve spans at most the angle s = asin(tolerance / startDistance)
  // either side of its first point's direction, and only narrows. A point
  // whose direction lies further from that one than s, by a margin far
  // beyond the rounding of the angles, fails the exact test. Without
  // angles: the sine of the angle between the two directions is the cross
  // product over the product of the lengths, so sin² > (1 + 1e-5) sin² s
  // reads cross² > (1 + 1e-5) · tolerance² · |offset|² (|start| being
  // startDistance); a point 90 degrees or more away (dot product at most 0)
  // is far outside a sleeve of at most 30 degrees (its first point at least
  // two tolerances away). The margins (1e-5 on the squares, 1e-6 on the
  // tolerance's square) stay far above the products' rounding for sleeves
  // up to a million pixels long; longer ones are left to the exact test.
  constexpr double tolerance2 = mergeTolerance * mergeTolerance;
  if (!(startDistance >= 2.0 * mergeTolerance && startDistance <= 1e6)) {
    return false;
  }
  double squared = offset.x * offset.x + offset.y * offset.y;
  if (!(squared > tolerance2 * (1.0 + 1e-6))) {
    return false;  // near the anchor: it may well stay within tolerance
  }
  double dot = offset.x * start.x + offset.y * start.y;
  if (dot <= 0.0) {
    return true;
  }
  double cross = offset.x * start.y - offset.y * start.x;
  return cross * cross > (1.0 + 1e-5) * tolerance2 * squared;
}

namespace {

/// Whether `p` can replace the pending point: the line from the anchor to
/// `p` passes within tolerance of every point passed over, and `p` lies no
/// nearer than the farthest of them (the path does not turn back).
bool extendsSleeve(PathBuilder& path, PixelPoint p) {
  double dx = p.x - path.anchor.x;
  double dy = p.y - path.anchor.y;
  if (leavesSleeveAtOnce(path.sleeveStart, path.sleeveStartDistance, {dx, dy})) {
    return false;
  }
  return extendsSleeveExactly(path, p);
}

}  // namespace

bool extendsSleeveExactly(PathBuilder& path, PixelPoint p) {
  double dx = p.x - path.anchor.x;
  double dy = p.y - path.anchor.y;
  double distance = std::hypot(dx, dy);
  if (distance < path.farthest - mergeTolerance) {
    return false;
  }
  if (distance <= mergeTolerance) {
    path.pending = p;
    path.pendingDistance = distance;
    return true;
  }
  sleeveDirections(path);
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
  path.pendingDistance = distance;
  return true;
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

void pathLine(PathBuilder& path, TextSink& out, std::string_view style, PixelPoint p,
              const MoveSource& source) {
  useStyle(path, out, style);
  if (path.hasPending && extendsSleeve(path, p)) {
    extendRun(path.pendingRun, source);
    return;
  }
  emitPending(path, out);
  startSleeve(path, p, source);
}

void pathArc(PathBuilder& path, TextSink& out, std::string_view style, const PixelArc& arc,
             const MoveSource& source) {
  useStyle(path, out, style);
  if (continuesArc(path, arc)) {
    path.pendingArc.turn += arc.turn;
    path.pendingArc.end = arc.end;
    extendRun(path.pendingRun, source);
    return;
  }
  emitPending(path, out);
  path.pendingArc = arc;
  path.hasPendingArc = true;
  startRun(path.pendingRun, source);
}

std::string runTitle(const SourceRun& run) {
  std::string title;
  bool merged = run.lastLine != run.firstLine;
  title.append(merged ? plotMessages::linesLabel : plotMessages::lineLabel);
  title.append(std::to_string(run.firstLine));
  if (merged) {
    title.append(plotMessages::lineRangeDash);
    title.append(std::to_string(run.lastLine));
  }
  title.append(": ");
  title.append(run.firstText);
  if (merged) {
    title.append(plotMessages::mergedTextGap);
    title.append(run.lastText);
  }
  return title;
}

void finishPath(PathBuilder& path, TextSink& out) {
  emitPending(path, out);
  writeElement(path, out);
}
