#include "round_trip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <sstream>

#include "back/gcode_reader.h"
#include "back/write_back.h"
#include "run_program.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr double pi = 3.14159265358979323846;

// The bounds of the way back (mm), with the last decimal of the texts they
// are read from (rs274 and the apt form write 4 decimals) as slack.
constexpr double textSlack = 0.0001;
constexpr double endBound = 0.005 + textSlack;
constexpr double betweenBound = 0.00866 + textSlack;
constexpr double centreBound = 0.0071 + textSlack;
constexpr double circleBound = 0.01 + textSlack;
constexpr double pathBound = 0.015 + textSlack;
constexpr double feedBound = 0.0477;
constexpr double rapidFeed = 9900.0;

std::vector<double> numbersIn(std::string_view text) {
  std::vector<double> numbers;
  std::string field;
  std::istringstream fields{std::string(text)};
  while (std::getline(fields, field, ',')) {
    char* end = nullptr;
    double value = std::strtod(field.c_str(), &end);
    if (end != field.c_str()) numbers.push_back(value);
  }
  return numbers;
}

struct Point {
  double x, y, z;
};

double axisValue(const Point& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

/// The plane axes (x 0, y 1, z 2): first, second, normal.
void axesOf(int plane, int& u, int& v, int& w) {
  if (plane == 18) {
    u = 2, v = 0, w = 1;
  } else if (plane == 19) {
    u = 1, v = 2, w = 0;
  } else {
    u = 0, v = 1, w = 2;
  }
}

Point endOf(const PathMove& move) {
  return {move.x, move.y, move.z};
}

double distance3(const Point& a, const Point& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

double axisError(const Point& a, const Point& b) {
  return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

/// A move of a path from a point, as geometry: a straight piece, or an arc
/// (helix) about a centre with a signed sweep.
struct Piece {
  Point from, to;
  bool arc = false;
  int u = 0, v = 1, w = 2;
  double cu = 0, cv = 0;
  double startAngle = 0, sweep = 0;  // radians, signed
  double startRadius = 0, endRadius = 0;
};

double angleOf(double u, double v, double cu, double cv) {
  return std::atan2(v - cv, u - cu);
}

Piece pieceOf(const Point& from, const PathMove& move) {
  Piece piece;
  piece.from = from;
  piece.to = endOf(move);
  if (move.kind != PathMove::arc) return piece;
  piece.arc = true;
  axesOf(move.plane, piece.u, piece.v, piece.w);
  piece.cu = move.cu, piece.cv = move.cv;
  double su = axisValue(from, piece.u), sv = axisValue(from, piece.v);
  double eu = axisValue(piece.to, piece.u), ev = axisValue(piece.to, piece.v);
  piece.startAngle = angleOf(su, sv, piece.cu, piece.cv);
  piece.startRadius = std::hypot(su - piece.cu, sv - piece.cv);
  piece.endRadius = std::hypot(eu - piece.cu, ev - piece.cv);
  bool ccw = move.rotation > 0;
  double sweep = angleOf(eu, ev, piece.cu, piece.cv) - piece.startAngle;
  if (!ccw) sweep = -sweep;
  while (sweep <= 1e-12) sweep += 2 * pi;
  while (sweep > 2 * pi) sweep -= 2 * pi;
  if (std::fabs(su - eu) < 1e-9 && std::fabs(sv - ev) < 1e-9) sweep = 2 * pi;
  sweep += 2 * pi * (std::abs(move.rotation) - 1);
  piece.sweep = ccw ? sweep : -sweep;
  return piece;
}

Point withAxes(const Piece& piece, double u, double v, double w) {
  double values[3];
  values[piece.u] = u, values[piece.v] = v, values[piece.w] = w;
  return {values[0], values[1], values[2]};
}

/// The point of a piece at the fraction `t` of it.
Point pointAt(const Piece& piece, double t) {
  if (!piece.arc) {
    return {piece.from.x + (piece.to.x - piece.from.x) * t, piece.from.y + (piece.to.y - piece.from.y) * t,
            piece.from.z + (piece.to.z - piece.from.z) * t};
  }
  double angle = piece.startAngle + piece.sweep * t;
  double radius = piece.startRadius + (piece.endRadius - piece.startRadius) * t;
  double w =
      axisValue(piece.from, piece.w) + (axisValue(piece.to, piece.w) - axisValue(piece.from, piece.w)) * t;
  return withAxes(piece, piece.cu + radius * std::cos(angle), piece.cv + radius * std::sin(angle), w);
}

/// The fraction of the piece nearest to `p`: the projection on a straight
/// piece; on an arc, the turn of the point's angle closest to `hint` (or the
/// nearest end when its angle lies outside the arc).
double nearestFraction(const Piece& piece, const Point& p, double hint = -1.0) {
  if (!piece.arc) {
    double dx = piece.to.x - piece.from.x, dy = piece.to.y - piece.from.y, dz = piece.to.z - piece.from.z;
    double length = dx * dx + dy * dy + dz * dz;
    if (length == 0) return 1.0;
    double t = ((p.x - piece.from.x) * dx + (p.y - piece.from.y) * dy + (p.z - piece.from.z) * dz) / length;
    return std::clamp(t, 0.0, 1.0);
  }
  if (piece.sweep == 0) return 1.0;
  double rise = axisValue(piece.to, piece.w) - axisValue(piece.from, piece.w);
  double radius = std::max(piece.startRadius, piece.endRadius);
  std::vector<double> candidates = {0.0, 1.0};
  // Every fraction at which the arc passes the point's angle.
  double angle = angleOf(axisValue(p, piece.u), axisValue(p, piece.v), piece.cu, piece.cv);
  double turn = (angle - piece.startAngle) / piece.sweep;
  double perTurn = 2 * pi / std::fabs(piece.sweep);
  for (double t = turn - std::ceil(turn / perTurn) * perTurn; t <= 1.0 + perTurn; t += perTurn) {
    if (t >= 0.0 && t <= 1.0) candidates.push_back(t);
  }
  // On a helix (or a circle too small for its angles) the angle alone does
  // not find the nearest point: the height does, and a search near each.
  bool search = rise != 0.0 || radius < 0.05;
  if (rise != 0.0) {
    candidates.push_back(
        std::clamp((axisValue(p, piece.w) - axisValue(piece.from, piece.w)) / rise, 0.0, 1.0));
  }
  // Each candidate refined; with a hint, the nearest of those about as near
  // as the nearest that do not lie before the hint (a full circle's end is
  // its start, and a circle of a few grid steps has no angles to go by).
  std::vector<std::pair<double, double>> refined;  // fraction, distance
  double nearest = std::numeric_limits<double>::infinity();
  for (double t : candidates) {
    if (search) {
      double window = std::min(0.5, 0.3 / std::fabs(piece.sweep));
      double low = std::max(0.0, t - window), high = std::min(1.0, t + window);
      for (int i = 0; i < 40; ++i) {
        double a = low + (high - low) / 3, b = high - (high - low) / 3;
        if (distance3(pointAt(piece, a), p) < distance3(pointAt(piece, b), p)) {
          high = b;
        } else {
          low = a;
        }
      }
      t = (low + high) / 2;
    }
    double d = distance3(pointAt(piece, t), p);
    refined.emplace_back(t, d);
    nearest = std::min(nearest, d);
  }
  double best = -1, bestDistance = std::numeric_limits<double>::infinity();
  double length = std::fabs(piece.sweep) * radius + std::fabs(rise);
  for (const auto& [t, d] : refined) {
    bool forward = hint < 0 || (d <= nearest + 0.01 && t >= hint - 0.02);
    // Between equals (the same point on two turns), the one less far on.
    double score = hint < 0 ? d : d + 1e-4 * std::fabs(t - hint) * length;
    if (forward && score < bestDistance) best = t, bestDistance = score;
  }
  if (best < 0) {
    for (const auto& [t, d] : refined) {
      if (d == nearest) best = t;
    }
  }
  return best;
}

double distanceToPiece(const Piece& piece, const Point& p) {
  return distance3(pointAt(piece, nearestFraction(piece, p)), p);
}

/// Samples along a piece: about every 0.1 mm, at least 8, at most 400.
int samplesOf(const Piece& piece) {
  double length = piece.arc ? std::fabs(piece.sweep) * std::max(piece.startRadius, piece.endRadius) +
                                  std::fabs(axisValue(piece.to, piece.w) - axisValue(piece.from, piece.w))
                            : distance3(piece.from, piece.to);
  return std::clamp(static_cast<int>(length / 0.1), 8, 400);
}

std::string fmt(double value) {
  std::ostringstream text;
  text.precision(6);
  text << std::fixed << value;
  return text.str();
}

std::string pointText(const Point& p) {
  return "(" + fmt(p.x) + ", " + fmt(p.y) + ", " + fmt(p.z) + ")";
}

}  // namespace

std::vector<PathMove> interpreterPath(const std::string& canon) {
  std::vector<PathMove> moves;
  double feed = 0;
  int plane = 17;
  std::istringstream lines(canon);
  for (std::string line; std::getline(lines, line);) {
    std::size_t mark = line.find("N..... ");
    if (mark == std::string::npos) continue;
    std::string_view call = std::string_view(line).substr(mark + 7);
    std::size_t open = call.find('(');
    if (open == std::string_view::npos) continue;
    std::string_view name = call.substr(0, open);
    std::string_view args = call.substr(open + 1, call.rfind(')') - open - 1);
    if (name == "SET_FEED_RATE") {
      feed = numbersIn(args).at(0);
    } else if (name == "SELECT_PLANE") {
      plane = args.ends_with("XZ") ? 18 : args.ends_with("YZ") ? 19 : 17;
    } else if (name == "DWELL") {
      PathMove move;
      move.kind = PathMove::dwell;
      move.feed = numbersIn(args).at(0);  // seconds
      if (!moves.empty()) move.x = moves.back().x, move.y = moves.back().y, move.z = moves.back().z;
      moves.push_back(move);
    } else if (name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED") {
      std::vector<double> v = numbersIn(args);
      PathMove move;
      move.kind = name == "STRAIGHT_FEED" ? PathMove::line : PathMove::rapid;
      move.x = v.at(0), move.y = v.at(1), move.z = v.at(2);
      move.feed = feed;
      moves.push_back(move);
    } else if (name == "ARC_FEED") {
      std::vector<double> v = numbersIn(args);
      PathMove move;
      move.kind = PathMove::arc;
      move.plane = plane;
      move.feed = feed;
      move.cu = v.at(2), move.cv = v.at(3);
      move.rotation = static_cast<int>(v.at(4));
      double point[3];
      int u, w, n;
      axesOf(plane, u, w, n);
      point[u] = v.at(0), point[w] = v.at(1), point[n] = v.at(5);
      move.x = point[0], move.y = point[1], move.z = point[2];
      moves.push_back(move);
    }
  }
  return moves;
}

std::vector<PathMove> aptPath(const std::string& cl, double start[3], bool skipOpening) {
  std::vector<PathMove> moves;
  double feed = 0;
  PathMove pending;
  bool circle = false;
  int opening = 0;  // 1 after FROM/, 2 after its RAPID
  std::istringstream lines(cl);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t slash = line.find('/');
    std::string word = line.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : line.substr(slash + 1);
    if (word == "FROM") {
      std::vector<double> v = numbersIn(rest);
      start[0] = v.at(0), start[1] = v.at(1), start[2] = v.at(2);
      opening = 1;
    } else if (skipOpening && opening == 1 && line == "RAPID") {
      opening = 2;  // the apt form's RAPID and GOTO/ to the start point, for readers that skip FROM/
    } else if (opening == 2 && word == "GOTO") {
      opening = 0;
    } else if (word == "FEDRAT") {
      feed = numbersIn(rest).at(0);
    } else if (word == "CIRCLE") {
      std::vector<double> v = numbersIn(rest);
      pending = PathMove{};
      pending.kind = PathMove::arc;
      pending.cu = v.at(0), pending.cv = v.at(1);
      pending.rotation = v.at(5) > 0 ? 1 : -1;
      pending.radius = v.at(6);
      circle = true;
    } else if (word == "GOTO") {
      std::vector<double> v = numbersIn(rest);
      PathMove move = circle ? pending : PathMove{};
      move.x = v.at(0), move.y = v.at(1), move.z = v.at(2);
      move.feed = feed;
      moves.push_back(move);
      circle = false;
    }
  }
  return moves;
}

void comparePaths(const std::vector<PathMove>& source, const std::vector<PathMove>& back,
                  const double start[3], const std::vector<long long>& moveOfBlock,
                  RoundTripFigures& figures) {
  auto fail = [&figures](const std::string& text) {
    if (figures.failure.empty()) figures.failure = text;
  };
  figures.blocks = static_cast<long long>(back.size());
  if (moveOfBlock.size() != back.size()) {
    fail("the CL file has " + std::to_string(back.size()) + " moves for " +
         std::to_string(moveOfBlock.size()) + " blocks of motion");
    return;
  }
  if (source.empty()) {
    if (!back.empty()) fail("the source does not move, the round trip does");
    return;
  }
  // The part program starts where the source's first move ends (the default start point).
  Point from = endOf(source[0]);
  Point at{start[0], start[1], start[2]};  // the round trip's FROM/
  std::size_t k = 0;
  for (std::size_t s = 0; s < source.size(); ++s) {
    const PathMove& move = source[s];
    auto ordinal = static_cast<long long>(s + 1);
    std::vector<Piece> made;
    std::size_t firstBlock = k;
    for (; k < back.size() && moveOfBlock[k] == ordinal; ++k)
      made.push_back(pieceOf(at, back[k])), at = made.back().to;
    if (move.kind == PathMove::dwell || s == 0) {
      if (!made.empty()) fail("source move " + std::to_string(s) + " moves in the round trip");
      continue;
    }
    ++figures.sourceMoves;
    std::string where = "source move " + std::to_string(s) + " to " + pointText(endOf(move)) + ": ";
    Piece wanted = pieceOf(from, move);
    double endError = axisError(at, wanted.to);
    figures.endError = std::max(figures.endError, endError);
    if (endError > endBound) fail(where + "the round trip ends at " + pointText(at));
    for (std::size_t i = 0; i < made.size(); ++i) {
      const Piece& piece = made[i];
      const PathMove& block = back[firstBlock + i];
      std::string which = where + "block " + std::to_string(firstBlock + i + 1) + " ";
      // A block on the way stands for the source's point at the angle (or
      // place) it was made for, which only the writer knows: within 0.005
      // per axis of it means within √3 × 0.005 of the source's path.
      double between = distanceToPiece(wanted, piece.to);
      figures.betweenError = std::max(figures.betweenError, between);
      if (between > betweenBound)
        fail(which + "ends " + fmt(between) + " from the source path at " + pointText(piece.to));
      if (block.kind == PathMove::arc) {
        if (!wanted.arc || move.plane != 17) {
          fail(which + "is an arc where the source is not one in XY");
        } else {
          double centre = std::hypot(block.cu - move.cu, block.cv - move.cv);
          figures.centreError = std::max(figures.centreError, centre);
          if (centre > centreBound) fail(which + "has its centre " + fmt(centre) + " off");
        }
        double misfit =
            std::max(std::fabs(std::hypot(piece.to.x - block.cu, piece.to.y - block.cv) - block.radius),
                     std::fabs(std::hypot(piece.from.x - block.cu, piece.from.y - block.cv) - block.radius));
        figures.circleMisfit = std::max(figures.circleMisfit, misfit);
        if (misfit > circleBound) fail(which + "lies off its circle by " + fmt(misfit));
      }
      int samples = samplesOf(piece);
      for (int j = 1; j < samples; ++j) {
        double d = distanceToPiece(wanted, pointAt(piece, static_cast<double>(j) / samples));
        figures.pathDeviation = std::max(figures.pathDeviation, d);
        if (d > pathBound) {
          fail(which + "leaves the source path by " + fmt(d) + " from " + pointText(piece.from) + " to " +
               pointText(piece.to) + (piece.arc ? " (an arc)" : ""));
          break;
        }
      }
      double feedWanted = move.kind == PathMove::rapid ? rapidFeed : std::min(move.feed, rapidFeed);
      if (feedWanted >= 0.1) {
        double feedError = std::fabs(block.feed - feedWanted) / feedWanted;
        figures.feedError = std::max(figures.feedError, feedError);
        if (feedError > feedBound) fail(which + "has the feed " + fmt(block.feed) + " for " + fmt(move.feed));
      }
    }
    // The source's path near the round trip's.
    int samples = samplesOf(wanted);
    for (int i = 0; i <= samples; ++i) {
      Point p = pointAt(wanted, static_cast<double>(i) / samples);
      double d = made.empty() ? distance3(p, at) : std::numeric_limits<double>::infinity();
      for (const Piece& piece : made) d = std::min(d, distanceToPiece(piece, p));
      figures.pathDeviation = std::max(figures.pathDeviation, d);
      if (d > pathBound) {
        fail(where + "the source passes " + fmt(d) + " from the round trip at " + pointText(p));
        break;
      }
    }
    from = wanted.to;
  }
  if (k != back.size()) fail("the round trip has " + std::to_string(back.size() - k) + " blocks more");
}

std::string findInterpreter() {
  return onPath("rs274");
}

namespace {

/// Writes the part program of `sourceName` with the program and in this
/// process (with the source move of each block), converts it back to the
/// apt form, and compares with `sourcePath`.
RoundTripFigures writeAndCompare(const std::string& program, const fs::path& dir,
                                 const std::string& sourceName, const std::string& start,
                                 const std::vector<PathMove>& sourcePath) {
  RoundTripFigures figures;
  std::string stem = sourceName.substr(0, sourceName.rfind('.'));
  ProgramRun back;
  back.workDir = dir;
  back.arguments = {"-q", "--to", "up"};
  if (!start.empty()) back.arguments.insert(back.arguments.end(), {"-s", start});
  back.arguments.push_back(sourceName);
  ProgramResult written = runProgram(program, back);
  if (written.status != 0) {
    figures.failure = "--to up failed: " + written.standardError;
    return figures;
  }
  // The start point it reports, "-s X,Y,Z".
  std::size_t mark = written.standardError.rfind("-s ");
  std::string reported = mark == std::string::npos ? "" : written.standardError.substr(mark + 3);
  reported = reported.substr(0, reported.find('\n'));
  if (!reported.empty() && reported.back() == '\r') reported.pop_back();  // a redirected console on Windows
  if (reported.empty()) {
    figures.failure = "no start point reported: " + written.standardError;
    return figures;
  }
  ProgramRun forth;
  forth.workDir = dir;
  forth.arguments = {"-q", "--cl", "apt", "-s", reported, "-o", stem + "_back.dat", stem + ".UP"};
  ProgramResult converted = runProgram(program, forth);
  if (converted.status != 0 || !converted.standardError.empty()) {
    figures.failure = "the converter spoke about the part program: " + converted.standardError;
    return figures;
  }
  // The same part program written in this process, with the source move of every block.
  std::vector<long long> moveOfBlock;
  WriteBackOptions options;
  options.warningsShown = false;
  options.quiet = true;
  options.moveOfBlock = &moveOfBlock;
  Console console;
  std::string traced = (dir / (stem + ".traced")).string();
  writeBackFile(console, (dir / sourceName).string(), traced, options);
  if (readFileBytes(traced) != readFileBytes(dir / (stem + ".UP"))) {
    figures.failure = "the part program written in this process differs from the program's";
    return figures;
  }
  double from[3] = {0, 0, 0};
  // The converter's apt form moves to the start point after FROM/ (for
  // readers that skip it); the part program holds no block for that move.
  std::vector<PathMove> backPath = aptPath(readFileBytes(dir / (stem + "_back.dat")), from, true);
  if (start.empty() && !sourcePath.empty()) {
    double error = axisError({from[0], from[1], from[2]}, endOf(sourcePath.front()));
    if (error > endBound) figures.failure = "the start point lies " + fmt(error) + " from the first position";
  }
  comparePaths(sourcePath, backPath, from, moveOfBlock, figures);
  return figures;
}

}  // namespace

std::string compareWithOurReader(const std::string& gcode, const std::vector<PathMove>& interpreted) {
  GcodeReader reader;
  std::vector<SourceMove> ours;
  std::istringstream lines(gcode);
  for (std::string line; !reader.ended && std::getline(lines, line);) {
    SourceLine read = readGcodeLine(reader, line);
    if (!read.refused.empty()) return "";  // the round trip reports it: `--to up` refuses the file
    if (read.move) ours.push_back(*read.move);
  }
  if (ours.size() != interpreted.size()) {
    return "our reader makes " + std::to_string(ours.size()) + " moves, rs274 " +
           std::to_string(interpreted.size());
  }
  constexpr double agreement = 0.00005 + 1e-9;  // rs274 writes 4 decimals
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const SourceMove& mine = ours[i];
    const PathMove& theirs = interpreted[i];
    std::string where = "move " + std::to_string(i) + ": ";
    PathMove::Kind kind = mine.kind == SourceMoveKind::rapid  ? PathMove::rapid
                          : mine.kind == SourceMoveKind::line ? PathMove::line
                          : mine.kind == SourceMoveKind::arc  ? PathMove::arc
                                                              : PathMove::dwell;
    if (kind != theirs.kind) return where + "of another kind";
    if (kind == PathMove::dwell) {
      if (std::fabs(mine.dwellSeconds - theirs.feed) > agreement) return where + "another dwell";
      continue;
    }
    Point end{toMillimetres(mine.end[0]), toMillimetres(mine.end[1]), toMillimetres(mine.end[2])};
    if (axisError(end, endOf(theirs)) > agreement)
      return where + "end point " + pointText(end) + " for " + pointText(endOf(theirs));
    if (kind != PathMove::rapid && std::fabs(mine.feed - theirs.feed) > 1e-4 * std::max(1.0, theirs.feed)) {
      return where + "feed " + fmt(mine.feed) + " for " + fmt(theirs.feed);
    }
    if (kind == PathMove::arc) {
      int plane = mine.plane == ArcPlane::zx ? 18 : mine.plane == ArcPlane::yz ? 19 : 17;
      int u, v, w;
      axesOf(plane, u, v, w);
      double cu = toMillimetres(mine.centre[static_cast<std::size_t>(u)]);
      double cv = toMillimetres(mine.centre[static_cast<std::size_t>(v)]);
      // rs274 takes an R centre from its own arithmetic: agreement within its 4 decimals and a little.
      if (plane != theirs.plane) return where + "another plane";
      if (std::hypot(cu - theirs.cu, cv - theirs.cv) > 2 * agreement + 1e-6) return where + "another centre";
      int rotation = (mine.clockwise ? -1 : 1) * mine.turns;
      if (rotation != theirs.rotation) return where + "another sense or number of turns";
    }
  }
  return "";
}

RoundTripFigures roundTrip(const std::string& program, const std::string& rs274, const fs::path& dir,
                           const std::string& gcode, const std::string& start) {
  std::string stem = gcode.substr(0, gcode.rfind('.'));
  ProgramRun interpret;
  interpret.workDir = dir;
  interpret.environment = {{"HOME", dir.string()}};
  writeFileBytes(dir / "tool.tbl", "T1 P1 D6.000000 Z+0.000000 ;6 mm end mill\n");
  interpret.arguments = {"-t", "tool.tbl", "-g", gcode, stem + ".canon"};
  ProgramResult interpreted = runProgram(rs274, interpret);
  if (interpreted.status != 0) {
    RoundTripFigures figures;
    figures.failure = "rs274 refused the source: " + interpreted.standardOutput + interpreted.standardError;
    return figures;
  }
  std::vector<PathMove> moves = interpreterPath(readFileBytes(dir / (stem + ".canon")));
  // Our reader reads what a control reads, move for move.
  std::string disagreement = compareWithOurReader(readFileBytes(dir / gcode), moves);
  if (!disagreement.empty()) {
    RoundTripFigures figures;
    figures.failure = "rs274 and our reader differ: " + disagreement;
    return figures;
  }
  return writeAndCompare(program, dir, gcode, start, moves);
}

RoundTripFigures roundTripCl(const std::string& program, const fs::path& dir, const std::string& cl) {
  double from[3] = {0, 0, 0};
  std::vector<PathMove> path = aptPath(readFileBytes(dir / cl), from, false);
  PathMove start;
  start.kind = PathMove::rapid;
  start.x = from[0], start.y = from[1], start.z = from[2];
  path.insert(path.begin(), start);
  return writeAndCompare(program, dir, cl, "", path);
}

namespace {

/// Numbers with 4 decimals, as a CAM post writes them.
std::string g(double value) {
  std::ostringstream text;
  text.precision(4);
  text << std::fixed << value;
  std::string t = text.str();
  return t == "-0.0000" ? "0.0000" : t;
}

double rounded4(double value) {
  return std::round(value * 10000.0) / 10000.0;
}

class GcodeGenerator {
 public:
  explicit GcodeGenerator(unsigned seed) : random(seed), seedValue(seed) {}

  std::string text() {
    out << "(generated " << seed() << ")\nG21 G90 G17 G94\n";
    x = rounded4(uniform(-500, 500)), y = rounded4(uniform(-500, 500)), z = rounded4(uniform(-50, 50));
    if (pick(0, 3) == 0) x = std::round(x), y = std::round(y);  // on the grid
    out << "G0 X" << g(x) << " Y" << g(y) << " Z" << g(z) << "\n";
    out << "F" << feed() << "\n";
    int moves = pick(8, 40);
    for (int n = 0; n < moves; ++n) {
      if (std::fabs(x) > 20000 || std::fabs(y) > 20000) {
        x = rounded4(uniform(-100, 100)), y = rounded4(uniform(-100, 100));
        out << "G0 X" << g(x) << " Y" << g(y) << "\n";
        continue;
      }
      switch (pick(0, 15)) {
        case 0: rapid(); break;
        case 1: out << "F" << feed() << "\n"; break;
        case 2: out << "G4 P" << g(uniform(0.05, 5)) << "\n"; break;
        case 3: otherPlane(); break;
        case 4:
        case 5: line(); break;
        default: arc(); break;
      }
    }
    out << "M2\n";
    return out.str();
  }

 private:
  unsigned seed() { return seedValue; }
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  }
  /// A radius from 0.003 to 3000 mm, evenly in its logarithm.
  double radius() { return rounded4(std::exp(uniform(std::log(0.003), std::log(3000.0)))); }

  std::string feed() {
    switch (pick(0, 5)) {
      case 0: return g(pick(1, 99) * std::pow(10.0, pick(-1, 2)));  // a coded feed
      case 1: return g(uniform(0.1, 1.0));
      case 2: return g(uniform(10000, 30000));  // above the largest
      default: return g(uniform(1, 9000));
    }
  }

  void rapid() {
    x = rounded4(x + uniform(-200, 200)), y = rounded4(y + uniform(-200, 200)),
    z = rounded4(z + uniform(-20, 20));
    out << "G0 X" << g(x) << " Y" << g(y) << " Z" << g(z) << "\n";
  }

  void line() {
    double length = std::exp(uniform(std::log(0.001), std::log(500.0)));
    double angle = uniform(0, 2 * pi);
    x = rounded4(x + length * std::cos(angle)), y = rounded4(y + length * std::sin(angle));
    out << "G1 X" << g(x) << " Y" << g(y);
    if (pick(0, 3) == 0) out << " Z" << g(z = rounded4(z + uniform(-10, 10)));
    out << "\n";
  }

  /// An arc in the XY plane from the current point: a circle through it,
  /// a start and an end angle (near the quadrant axes at times), by I J or R.
  void arc() {
    double r = radius();
    bool clockwise = pick(0, 1) == 1;
    int shape = pick(0, 9);
    double start = uniform(0, 2 * pi);
    if (shape <= 2)
      start = pick(0, 3) * pi / 2 + (pick(0, 1) ? 1 : -1) * uniform(0, 1e-4 / std::max(r, 0.01));
    double sweep = shape == 3 ? 2 * pi : uniform(0.001, 2 * pi - 0.001);
    if (shape == 1) {  // to near an axis too
      double end = start + (clockwise ? -1 : 1) * sweep;
      double axis = std::round(end / (pi / 2)) * pi / 2;
      sweep = std::fabs(axis + (pick(0, 1) ? 1 : -1) * uniform(0, 1e-3 / std::max(r, 0.01)) - start);
    }
    double i = rounded4(-r * std::cos(start)), j = rounded4(-r * std::sin(start));
    double cx = x + i, cy = y + j, rr = std::hypot(i, j);
    if (rr < 0.003) return;
    double end = std::atan2(-j, -i) + (clockwise ? -sweep : sweep);
    double ex = shape == 3 ? x : rounded4(cx + rr * std::cos(end)),
           ey = shape == 3 ? y : rounded4(cy + rr * std::sin(end));
    bool byRadius = shape >= 7 && shape != 3 && std::hypot(ex - x, ey - y) > 0.01 && rr > 0.05;
    out << (clockwise ? "G2" : "G3") << " X" << g(ex) << " Y" << g(ey);
    if (pick(0, 3) == 0) out << " Z" << g(z = rounded4(z + uniform(-5, 5)));  // a helix
    if (byRadius) {
      // R from the written end points' chord: its sign chooses the long or the short way.
      double chord = std::hypot(ex - x, ey - y);
      double big = std::fmod(sweep, 2 * pi) > pi ? -1.0 : 1.0;
      double rWritten = std::max(rounded4(rr), rounded4(chord / 2 + 0.0001));
      out << " R" << g(big * rWritten);
    } else {
      out << " I" << g(i) << " J" << g(j);
      if (shape == 3 && pick(0, 3) == 0) out << " P2";
    }
    out << "\n";
    x = ex, y = ey;
  }

  /// An arc in the XZ or YZ plane (and back to XY).
  void otherPlane() {
    bool xz = pick(0, 1) == 0;
    double r = std::exp(uniform(std::log(0.1), std::log(50.0)));
    double start = uniform(0, 2 * pi), sweep = uniform(0.1, 2 * pi - 0.1);
    bool clockwise = pick(0, 1) == 1;
    // Plane coordinates (u, v): XZ is (z, x), YZ is (y, z).
    double& u = xz ? z : y;
    double& v = xz ? x : z;
    double iu = rounded4(-r * std::cos(start)), iv = rounded4(-r * std::sin(start));
    double cu = u + iu, cv = v + iv, rr = std::hypot(iu, iv);
    double end = std::atan2(-iv, -iu) + (clockwise ? -sweep : sweep);
    double eu = rounded4(cu + rr * std::cos(end)), ev = rounded4(cv + rr * std::sin(end));
    u = eu, v = ev;
    out << (xz ? "G18 " : "G19 ") << (clockwise ? "G2" : "G3");
    if (xz) {
      out << " X" << g(x) << " Z" << g(z) << " I" << g(iv) << " K" << g(iu);
    } else {
      out << " Y" << g(y) << " Z" << g(z) << " J" << g(iu) << " K" << g(iv);
    }
    out << "\nG17\n";
  }

  std::mt19937 random;
  unsigned seedValue = 0;
  std::ostringstream out;
  double x = 0, y = 0, z = 0;
};

}  // namespace

std::string generatedGcode(unsigned seed) {
  return GcodeGenerator(seed).text();
}
