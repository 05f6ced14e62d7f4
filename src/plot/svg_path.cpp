#include "plot/svg_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "plot/packed_bytes.h"
#include "plot/plot_messages.h"
#include "plot/svg_elements.h"

namespace {

// An element is written out once its data reach this size, so that memory
// stays small and no single element grows without bound: a browser paints
// many small elements of a dense path faster than a few large ones (the
// 1 M-block picture: 15 s at 8 KiB, 32 s at 64 KiB).
constexpr std::size_t elementFlushSize = 1u << 13;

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

// ---- The pieces merging hands on to writing.

// A piece's first byte: what it is, whether it begins a group (its key
// follows), and an arc's sense.
enum : unsigned char {
  beginPiece = 0,    ///< the first point, in a style: style, point
  restylePiece = 1,  ///< the path goes on from a point in another style: style, point
  linePiece = 2,     ///< a straight piece: end, length, run
  arcPiece = 3,      ///< an arc: centre, radius, turn, end, run
  jumpPiece = 4,     ///< a move without drawing: point
  finishPiece = 5,   ///< the end of the path
  pieceMask = 0x07,
  newKeyFlag = 0x08,
  clockwiseFlag = 0x10,
  firstCopiedFlag = 0x20,  ///< the run's first text follows as its bytes, not a view
  lastCopiedFlag = 0x40,   ///< likewise its last text
};

/// A run as a piece holds it: its texts lie in the pieces.
struct RunView {
  long long firstLine = 0;
  long long lastLine = 0;
  std::string_view firstText;
  std::string_view lastText;  ///< only where `lastLine` is not `firstLine`
};

/// The most bytes of a piece besides its style and its run's texts.
constexpr std::size_t mostPieceBytes = 1 + sizeof(std::uint64_t) + 1 + 3 * sizeof(PixelPoint) +
                                       2 * sizeof(double) + 2 * sizeof(long long) + 2 * sizeof(std::uint32_t);

/// Starts a piece of `kind` with room for `extra` bytes besides the most
/// its numbers take; past its first byte and its key.
char* startPiece(PathPieces& pieces, unsigned char kind, std::size_t extra) {
  char* first = pieces.bytes.room(mostPieceBytes + extra);
  char* at = first + 1;
  if (pieces.marked) {
    kind |= newKeyFlag;
    putBytes(at, pieces.key);
    pieces.marked = false;
  }
  *first = static_cast<char>(kind);
  return at;
}

void endPiece(PathPieces& pieces, const char* at) {
  pieces.bytes.useTo(at);
}

/// A run's text in a piece: a kept one as its bytes, else the view.
std::size_t runTextBytes(const RunText& text) {
  return text.kept ? textBytes(text.copy) : sizeof(std::string_view);
}

std::size_t runBytes(const SourceRun& run) {
  return runTextBytes(run.firstText) + (run.lastLine != run.firstLine ? runTextBytes(run.lastText) : 0);
}

/// The flags of the piece's first byte that say which texts are copied.
unsigned char runFlags(const SourceRun& run) {
  return static_cast<unsigned char>((run.firstText.kept ? firstCopiedFlag : 0) |
                                    (run.lastText.kept ? lastCopiedFlag : 0));
}

void putRunText(char*& at, const RunText& text) {
  if (text.kept) {
    putText(at, text.copy);
  } else {
    putBytes(at, text.view);
  }
}

void putRun(char*& at, const SourceRun& run) {
  putBytes(at, run.firstLine);
  putBytes(at, run.lastLine);
  putRunText(at, run.firstText);
  if (run.lastLine != run.firstLine) putRunText(at, run.lastText);
}

std::string_view takeRunText(const char*& at, bool copied) {
  if (copied) {
    return takeText(at);
  }
  std::string_view view;
  takeBytes(at, view);
  return view;
}

RunView takeRun(const char*& at, unsigned char first) {
  RunView run;
  takeBytes(at, run.firstLine);
  takeBytes(at, run.lastLine);
  run.firstText = takeRunText(at, (first & firstCopiedFlag) != 0);
  if (run.lastLine != run.firstLine) run.lastText = takeRunText(at, (first & lastCopiedFlag) != 0);
  return run;
}

void handOnStyled(PathPieces& pieces, unsigned char kind, std::string_view style, PixelPoint p) {
  char* at = startPiece(pieces, kind, style.size());
  putText(at, style);
  putBytes(at, p);
  endPiece(pieces, at);
}

void handOnLine(PathPieces& pieces, PixelPoint to, double length, const SourceRun& run) {
  char* at = startPiece(pieces, static_cast<unsigned char>(linePiece | runFlags(run)), runBytes(run));
  putBytes(at, to);
  putBytes(at, length);
  putRun(at, run);
  endPiece(pieces, at);
}

void handOnArc(PathPieces& pieces, const PixelArc& arc, const SourceRun& run) {
  auto kind =
      static_cast<unsigned char>(arcPiece | (arc.clockwiseOnScreen ? clockwiseFlag : 0) | runFlags(run));
  char* at = startPiece(pieces, kind, runBytes(run));
  putBytes(at, arc.centre);
  putBytes(at, arc.radius);
  putBytes(at, arc.turn);
  putBytes(at, arc.end);
  putRun(at, run);
  endPiece(pieces, at);
}

void handOnJump(PathPieces& pieces, PixelPoint p) {
  char* at = startPiece(pieces, jumpPiece, 0);
  putBytes(at, p);
  endPiece(pieces, at);
}

void handOnFinish(PathPieces& pieces) {
  endPiece(pieces, startPiece(pieces, finishPiece, 0));
}

// ---- Writing.

void writeElement(PathWriter& path, TextSink& out) {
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

void beginData(PathWriter& path, PixelPoint at) {
  path.data = "M";
  appendPair(path.data, at);
  path.anchor = at;
  path.afterArc = false;
  path.drawn = false;
}

/// Writes an element out once it is large, and goes on in a new one.
void limitElement(PathWriter& path, TextSink& out) {
  if (path.data.size() >= elementFlushSize) {
    writeElement(path, out);
    beginData(path, path.anchor);
  }
}

/// Makes the element the one of the run of the piece at hand: an element
/// of another run is written out and the path goes on in a new one.
void enterRun(PathWriter& path, TextSink& out, const RunView& run) {
  if (path.elementRun.firstLine == run.firstLine && path.elementRun.lastLine == run.lastLine) {
    return;
  }
  // A run's last text is its first where it stays on one line.
  std::string_view lastText = run.lastLine == run.firstLine ? run.firstText : run.lastText;
  if (path.mergeRuns && path.elementRun.firstLine > 0) {
    if (run.lastLine != path.elementRun.lastLine) {  // the element's title names its first and last move
      path.elementRun.lastLine = run.lastLine;
      setText(path.elementRun.lastText, lastText);
    }
    return;
  }
  if (path.drawn) {
    writeElement(path, out);
    beginData(path, path.anchor);
  }
  path.elementRun.firstLine = run.firstLine;
  path.elementRun.lastLine = run.lastLine;
  setText(path.elementRun.firstText, run.firstText);
  setText(path.elementRun.lastText, lastText);
}

/// Counts `length` pixels of path; true when an arrowhead is due on it
/// (`arrowSpacing` have passed since the last one).
bool arrowDue(PathWriter& path, double length) {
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
void addArrow(PathWriter& path, PixelPoint at, double direction) {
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
void passArc(PathWriter& path, const PixelArc& arc) {
  if (!arrowDue(path, arc.radius * arc.turn)) {
    return;
  }
  double end = std::atan2(arc.end.y - arc.centre.y, arc.end.x - arc.centre.x);
  double sense = arc.clockwiseOnScreen ? 1.0 : -1.0;  // y down: clockwise turns the angle up
  double middle = end - sense * arc.turn / 2.0;
  PixelPoint at{arc.centre.x + arc.radius * std::cos(middle), arc.centre.y + arc.radius * std::sin(middle)};
  addArrow(path, at, middle + sense * std::numbers::pi / 2.0);
}

/// Writes joined arc pieces as one A command.
void writeArc(PathWriter& path, TextSink& out, const PixelArc& arc, const RunView& run) {
  enterRun(path, out, run);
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
  limitElement(path, out);
}

/// Writes a line point into the data; it becomes the anchor.
void writeLine(PathWriter& path, TextSink& out, PixelPoint to, double length, const RunView& run) {
  enterRun(path, out, run);
  PixelPoint from = path.anchor;
  if (arrowDue(path, length)) {
    addArrow(path, {(from.x + to.x) / 2.0, (from.y + to.y) / 2.0}, std::atan2(to.y - from.y, to.x - from.x));
  }
  path.data.append(path.afterArc ? "L" : " ");
  appendPair(path.data, to);
  path.anchor = to;
  path.afterArc = false;
  path.drawn = true;
  limitElement(path, out);
}

// ---- Merging.

/// Hands on the joined arc pieces.
void emitPendingArc(PathMerger& path, PathPieces& pieces) {
  if (!path.hasPendingArc) {
    return;
  }
  handOnArc(pieces, path.pendingArc, path.pendingRun);
  path.anchor = path.pendingArc.end;
  path.hasPendingArc = false;
}

/// Hands on whatever is pending; a line point becomes the anchor.
void emitPending(PathMerger& path, PathPieces& pieces) {
  emitPendingArc(path, pieces);
  if (!path.hasPending) {
    return;
  }
  handOnLine(pieces, path.pending, path.pendingDistance, path.pendingRun);
  path.anchor = path.pending;
  path.hasPending = false;
}

PixelPoint currentPoint(const PathMerger& path) {
  if (path.hasPendingArc) return path.pendingArc.end;
  return path.hasPending ? path.pending : path.anchor;
}

/// Whether `arc` goes on along the pending arc's circle in its sense and
/// both together stay within a half turn.
bool continuesArc(const PathMerger& path, const PixelArc& arc) {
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

/// Makes sure the path goes on in `style`: a change of style ends what is
/// pending, and the path goes on from the same point in a new element.
void useStyle(PathMerger& path, PathPieces& pieces, std::string_view style) {
  if (sameName(path.style, style) && path.started) {
    return;
  }
  PixelPoint at = currentPoint(path);
  emitPending(path, pieces);
  path.style = style;
  path.anchor = at;
  path.started = true;
  handOnStyled(pieces, restylePiece, style, at);
}

void startRun(SourceRun& run, const MoveSource& source) {
  run.firstLine = source.line;
  run.lastLine = source.line;
  setText(run.firstText, source.text);
  setText(run.lastText, {});  // only once the run reaches another line
}

void extendRun(SourceRun& run, const MoveSource& source) {
  if (source.line != run.lastLine) {
    run.lastLine = source.line;
    setText(run.lastText, source.text);
  }
}

/// Starts a sleeve from the anchor through `p`. Its directions are worked
/// out only when a later point needs them (`sleeveDirections`): most points
/// of a winding path leave the sleeve at once (`leavesSleeveAtOnce`).
void startSleeve(PathMerger& path, PixelPoint p, const MoveSource& source) {
  double dx = p.x - path.anchor.x;
  double dy = p.y - path.anchor.y;
  double distance = pixelDistance(dx, dy);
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
void sleeveDirections(PathMerger& path) {
  if (path.sleeveAngles) {
    return;
  }
  double direction = pixelDirection(path.sleeveStart.y, path.sleeveStart.x);
  double spread = std::asin(mergeTolerance / path.sleeveStartDistance);
  path.directionLow = direction - spread;
  path.directionHigh = direction + spread;
  path.sleeveAngles = true;
}

}  // namespace

double pixelDistance(double dx, double dy) {
  // A path along a pixel row (the side view of a flat arc, a straight
  // traverse) gives many.
  return dy == 0.0 ? std::fabs(dx) : std::hypot(dx, dy);
}

double pixelDirection(double dy, double dx) {
  if (dy == 0.0 && dx > 0.0) return dy;
  if (dy == 0.0 && dx < 0.0) return std::copysign(std::numbers::pi, dy);
  return std::atan2(dy, dx);
}

double wrappedAngle(double angle) {
  // Within a half turn the remainder is the angle itself: the quotient is
  // at most a half, and a tie goes to the even 0.
  return std::fabs(angle) <= std::numbers::pi ? angle : std::remainder(angle, 2.0 * std::numbers::pi);
}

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
bool extendsSleeve(PathMerger& path, PixelPoint p) {
  double dx = p.x - path.anchor.x;
  double dy = p.y - path.anchor.y;
  if (leavesSleeveAtOnce(path.sleeveStart, path.sleeveStartDistance, {dx, dy})) {
    return false;
  }
  return extendsSleeveExactly(path, p);
}

}  // namespace

bool extendsSleeveExactly(PathMerger& path, PixelPoint p) {
  double dx = p.x - path.anchor.x;
  double dy = p.y - path.anchor.y;
  double distance = pixelDistance(dx, dy);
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
  double direction = middle + wrappedAngle(pixelDirection(dy, dx) - middle);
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

void writeHandedOn(PathBuilder& path, TextSink& out) {
  PathPieceReader reader = readerOf(path.pieces);
  std::uint64_t key = 0;
  while (writePathPieces(reader, path.writer, out, key)) {
  }
  keepMergedTexts(path.merger);
  keepWrittenTexts(path.writer);  // before the pieces it may name go
  clearPathPieces(path.pieces);
}

void keepMergedTexts(PathMerger& merger) {
  keepText(merger.pendingRun.firstText);
  keepText(merger.pendingRun.lastText);
}

void keepWrittenTexts(PathWriter& writer) {
  keepText(writer.elementRun.firstText);
  keepText(writer.elementRun.lastText);
}

void clearPathPieces(PathPieces& pieces) {
  pieces.bytes.used = 0;
  pieces.marked = false;
}

void markPathPieces(PathPieces& pieces, std::uint64_t key) {
  pieces.key = key;
  pieces.marked = true;
}

bool writePathPieces(PathPieceReader& reader, PathWriter& writer, TextSink& out, std::uint64_t& key) {
  if (reader.at == reader.end) {
    return false;
  }
  do {
    auto first = static_cast<unsigned char>(*reader.at++);
    if ((first & newKeyFlag) != 0) takeBytes(reader.at, key);
    switch (first & pieceMask) {
      case beginPiece:
      case restylePiece: {
        std::string_view style = takeText(reader.at);
        PixelPoint at;
        takeBytes(reader.at, at);
        if ((first & pieceMask) == restylePiece) writeElement(writer, out);
        writer.style = style;
        beginData(writer, at);
        break;
      }
      case linePiece: {
        PixelPoint to;
        double length = 0.0;
        takeBytes(reader.at, to);
        takeBytes(reader.at, length);
        writeLine(writer, out, to, length, takeRun(reader.at, first));
        break;
      }
      case arcPiece: {
        PixelArc arc;
        takeBytes(reader.at, arc.centre);
        takeBytes(reader.at, arc.radius);
        takeBytes(reader.at, arc.turn);
        takeBytes(reader.at, arc.end);
        arc.clockwiseOnScreen = (first & clockwiseFlag) != 0;
        writeArc(writer, out, arc, takeRun(reader.at, first));
        break;
      }
      case jumpPiece: {
        PixelPoint p;
        takeBytes(reader.at, p);
        writer.data.push_back('M');
        appendPair(writer.data, p);
        writer.anchor = p;
        writer.afterArc = false;
        break;
      }
      default: writeElement(writer, out); break;
    }
  } while (reader.at != reader.end && (static_cast<unsigned char>(*reader.at) & newKeyFlag) == 0);
  return true;
}

void mergeMove(PathMerger& merger, PathPieces& pieces, std::string_view style, PixelPoint p) {
  if (!merger.started) {
    merger.style = style;
    merger.anchor = p;
    merger.started = true;
    handOnStyled(pieces, beginPiece, style, p);
    return;
  }
  useStyle(merger, pieces, style);
  emitPending(merger, pieces);
  if (merger.anchor.x == p.x && merger.anchor.y == p.y) {
    return;
  }
  handOnJump(pieces, p);
  merger.anchor = p;
}

void mergeStyle(PathMerger& merger, PathPieces& pieces, std::string_view style) {
  useStyle(merger, pieces, style);
}

void mergeLine(PathMerger& merger, PathPieces& pieces, const PixelPoint& p, const MoveSource& source) {
  if (merger.hasPending && extendsSleeve(merger, p)) {
    extendRun(merger.pendingRun, source);
    return;
  }
  emitPending(merger, pieces);
  startSleeve(merger, p, source);
}

void mergeArc(PathMerger& merger, PathPieces& pieces, const PixelArc& arc, const MoveSource& source) {
  if (continuesArc(merger, arc)) {
    merger.pendingArc.turn += arc.turn;
    merger.pendingArc.end = arc.end;
    extendRun(merger.pendingRun, source);
    return;
  }
  emitPending(merger, pieces);
  merger.pendingArc = arc;
  merger.hasPendingArc = true;
  startRun(merger.pendingRun, source);
}

void mergeFinish(PathMerger& merger, PathPieces& pieces) {
  emitPending(merger, pieces);
  merger.started = false;
  handOnFinish(pieces);
}

void pathMove(PathBuilder& path, TextSink& out, std::string_view style, PixelPoint p) {
  mergeMove(path.merger, path.pieces, style, p);
  writeHandedOn(path, out);
}

void pathLine(PathBuilder& path, TextSink& out, std::string_view style, PixelPoint p,
              const MoveSource& source) {
  mergeStyle(path.merger, path.pieces, style);
  mergeLine(path.merger, path.pieces, p, source);
  writeHandedOn(path, out);
}

void pathArc(PathBuilder& path, TextSink& out, std::string_view style, const PixelArc& arc,
             const MoveSource& source) {
  mergeStyle(path.merger, path.pieces, style);
  mergeArc(path.merger, path.pieces, arc, source);
  writeHandedOn(path, out);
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
  title.append(textOf(run.firstText));
  if (merged) {
    title.append(plotMessages::mergedTextGap);
    title.append(textOf(run.lastText));
  }
  return title;
}

void finishPath(PathBuilder& path, TextSink& out) {
  mergeFinish(path.merger, path.pieces);
  writeHandedOn(path, out);
}
