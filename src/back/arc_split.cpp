#include "back/arc_split.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double quarterTurn = pi / 2.0;
constexpr int deepestSplit = 48;

using PlaneArc = PreparedArc;

/// The quadrant (0 to 3) of a piece about the centre, from its middle angle.
int quadrantOf(double middle) {
  double turns = std::floor(middle / quarterTurn);
  int quadrant = static_cast<int>(std::fmod(turns, 4.0));
  return quadrant < 0 ? quadrant + 4 : quadrant;
}

/// The point of the arc at `angle`, rounded on the grid and kept in the
/// closed `quadrant` about the rounded centre; exactly on the axis at a
/// quadrant boundary (`boundary` 0 to 3: the axis +u, +v, -u, -v).
std::array<long long, 3> pointAt(const PlaneArc& arc, double angle, int quadrant, int boundary = -1) {
  double t = arc.sweep == 0.0 ? 1.0 : (angle - arc.startAngle) / arc.sweep;
  t = std::clamp(t, 0.0, 1.0);
  double radius = arc.startRadius + (arc.endRadius - arc.startRadius) * t;
  long long u = arc.centre[0] + std::llround(100.0 * (arc.deltaU + radius * std::cos(angle)));
  long long v = arc.centre[1] + std::llround(100.0 * (arc.deltaV + radius * std::sin(angle)));
  bool plusU = quadrant == 0 || quadrant == 3;
  bool plusV = quadrant == 0 || quadrant == 1;
  u = plusU ? std::max(u, arc.centre[0]) : std::min(u, arc.centre[0]);
  v = plusV ? std::max(v, arc.centre[1]) : std::min(v, arc.centre[1]);
  if (boundary == 1 || boundary == 3) u = arc.centre[0];
  if (boundary == 0 || boundary == 2) v = arc.centre[1];
  // A helix's Z (or the normal axis) on the source's line from start to end, rounded.
  long long w = roundMillimetresToGrid(arc.startW + (arc.endW - arc.startW) * t);
  std::array<long long, 3> point{};
  point[static_cast<std::size_t>(arc.axes[0])] = u;
  point[static_cast<std::size_t>(arc.axes[1])] = v;
  point[static_cast<std::size_t>(arc.axes[2])] = w;
  return point;
}

/// Writes the piece from the tool's place (at angle `from`) to `target` (at
/// angle `to`), both in the closed `quadrant`: one checked circular block,
/// or two halves, or a straight block once its sagitta is small enough.
void writePiece(UpWriter& writer, const PlaneArc& arc, double from, double to,
                const std::array<long long, 3>& target, int quadrant, int feedCode) {
  // Pieces still to write, the next on top: a split piece's second half
  // waits under its first. Each split halves the angle: at most one piece a
  // level waits.
  struct Piece {
    double from, to;
    std::array<long long, 3> target;
    int depth;
  };
  std::array<Piece, deepestSplit + 2> waiting;
  std::size_t count = 0;
  waiting[count++] = {from, to, target, 0};
  while (count > 0) {
    Piece piece = waiting[--count];
    if (piece.target == writer.grid) continue;
    if (writeArcBlock(writer, piece.target, arc.centre, arc.clockwise, feedCode)) continue;
    double radius = std::max(arc.startRadius, arc.endRadius);
    double sagitta = radius * (1.0 - std::cos(std::fabs(piece.to - piece.from) / 2.0));
    if (sagitta <= straightArcTolerance || piece.depth >= deepestSplit) {
      writeStraightMove(writer, piece.target, feedCode);
      ++writer.arcsStraight;
      continue;
    }
    double middle = (piece.from + piece.to) / 2.0;
    waiting[count++] = {middle, piece.to, piece.target, piece.depth + 1};
    waiting[count++] = {piece.from, middle, pointAt(arc, middle, quadrant), piece.depth + 1};
  }
}

/// Straight blocks along an arc outside the XY plane, each chord within the tolerance.
void writeAsChords(UpWriter& writer, const PlaneArc& arc, int feedCode) {
  double radius = std::max({arc.startRadius, arc.endRadius, 1e-9});
  double step =
      radius <= straightArcTolerance ? 2.0 * pi : 2.0 * std::acos(1.0 - straightArcTolerance / radius);
  auto pieces = static_cast<long long>(std::ceil(std::fabs(arc.sweep) / step));
  pieces = std::max(pieces, 1LL);
  for (long long piece = 1; piece < pieces; ++piece) {
    double angle = arc.startAngle + arc.sweep * static_cast<double>(piece) / static_cast<double>(pieces);
    writeStraightMove(writer, pointAt(arc, angle, quadrantOf(angle)), feedCode);
  }
  writeStraightMove(writer, arc.end, feedCode);
}

}  // namespace

PreparedArc prepareSourceArc(const SourceMove& move, const ExactPoint& start) {
  PreparedArc arc;
  arc.axes = planeAxes(move.plane);
  arc.clockwise = move.clockwise;
  arc.inXy = move.plane == ArcPlane::xy;
  auto u = static_cast<std::size_t>(arc.axes[0]);
  auto v = static_cast<std::size_t>(arc.axes[1]);
  auto w = static_cast<std::size_t>(arc.axes[2]);
  arc.centre = {roundToGrid(move.centre[u]), roundToGrid(move.centre[v])};
  arc.deltaU = toMillimetres(move.centre[u] - static_cast<ExactLength>(arc.centre[0]) * exactGridStep);
  arc.deltaV = toMillimetres(move.centre[v] - static_cast<ExactLength>(arc.centre[1]) * exactGridStep);
  double startU = toMillimetres(start[u] - move.centre[u]), startV = toMillimetres(start[v] - move.centre[v]);
  double endU = toMillimetres(move.end[u] - move.centre[u]),
         endV = toMillimetres(move.end[v] - move.centre[v]);
  arc.startAngle = std::atan2(startV, startU);
  arc.startRadius = std::hypot(startU, startV);
  arc.endRadius = std::hypot(endU, endV);
  double sweep = std::atan2(endV, endU) - arc.startAngle;
  if (move.clockwise) sweep = -sweep;
  while (sweep <= 0.0) sweep += 2.0 * pi;
  while (sweep > 2.0 * pi) sweep -= 2.0 * pi;
  if (start[u] == move.end[u] && start[v] == move.end[v]) sweep = 2.0 * pi;  // a full circle
  sweep += 2.0 * pi * static_cast<double>(std::max(move.turns, 1) - 1);
  arc.sweep = move.clockwise ? -sweep : sweep;
  arc.startW = toMillimetres(start[w]);
  arc.endW = toMillimetres(move.end[w]);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    arc.end[axis] = roundToGrid(move.end[axis]);
  }
  return arc;
}

void writePreparedArc(UpWriter& writer, const PreparedArc& arc, int feedCode) {
  if (!arc.inXy) {
    writeAsChords(writer, arc, feedCode);
    return;
  }
  // The quadrant boundaries the arc passes, in its sense, then its end.
  double direction = arc.clockwise ? -1.0 : 1.0;
  double endAngle = arc.startAngle + arc.sweep;
  double from = arc.startAngle;
  double boundary =
      arc.clockwise ? std::ceil(from / quarterTurn) - 1.0 : std::floor(from / quarterTurn) + 1.0;
  for (;; boundary += direction) {
    double angle = boundary * quarterTurn;
    bool beyond = arc.clockwise ? angle <= endAngle : angle >= endAngle;
    double to = beyond ? endAngle : angle;
    int quadrant = quadrantOf((from + to) / 2.0);
    std::array<long long, 3> target = arc.end;
    if (!beyond) {
      int axis = static_cast<int>(std::fmod(boundary, 4.0));
      target = pointAt(arc, angle, quadrant, axis < 0 ? axis + 4 : axis);
    }
    writePiece(writer, arc, from, to, target, quadrant, feedCode);
    if (beyond) break;
    from = to;
  }
}

void writeSourceArc(UpWriter& writer, const SourceMove& move, const ExactPoint& start, int feedCode) {
  writePreparedArc(writer, prepareSourceArc(move, start), feedCode);
}
