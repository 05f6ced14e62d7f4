#include "plot/svg_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "plot/svg_elements.h"

namespace {

// The colours of the Z levels, from the highest (blue) to the deepest
// (purple); the middle one is a strong orange, since with three levels
// (travel, surface, depth) it is the one drawn most.
constexpr std::array<std::string_view, maxZLevels> levelColours = {
    "#1f4e9e", "#1b8fc9", "#00a087", "#2e9e3a", "#e07b00", "#d62728", "#a6195f", "#5e1a7a"};
constexpr std::array<std::string_view, maxZLevels> levelClasses = {"z0", "z1", "z2", "z3",
                                                                   "z4", "z5", "z6", "z7"};

std::string_view depthClass(const PathSummary& summary, double depth) {
  return levelClasses[zLevelOf(summary, depth)];
}

PixelPoint planOf(const PlotLayout& layout, const Point3& p) {
  return planPixel(layout, p.x, p.y);
}

PixelPoint sideOf(const PlotLayout& layout, const Point3& p) {
  return sidePixel(layout, p.x, p.z);
}

/// The arc in the plan: SVG arcs of at most a half turn each (a longer arc
/// in two equal halves), or a line when the arc is so flat that a line stays
/// within the merge tolerance.
void drawPlanArc(PathCalls& plan, const PlotLayout& layout, std::string_view style, const PathStep& step,
                 PixelPoint target, const MoveSource& source) {
  const ArcShape& arc = step.arc;
  PixelArc piece;
  piece.centre = planPixel(layout, arc.centreX, arc.centreY);
  piece.radius = arc.radius * layout.scale;
  piece.turn = std::fabs(clRadians(arc.sweep));
  piece.clockwiseOnScreen = arc.sweep < 0.0;  // Y up in the CL file, down on the screen
  piece.end = target;
  if (arc.radius == 0.0 || arc.sweep == 0.0) {
    return;
  }
  if (piece.turn > std::numbers::pi) {  // the picture's geometry, not the CL angles
    PixelArc half = piece;
    half.turn = piece.turn / 2.0;
    half.end = planOf(layout, circlePoint(arc, arc.startAngle + arc.sweep / 2.0, step.to.z));
    recordArc(plan, style, half, source);
    piece.turn -= half.turn;
    recordArc(plan, style, piece, source);
  } else if (piece.radius * (1.0 - std::cos(piece.turn / 2.0)) <= mergeTolerance) {
    recordLine(plan, style, target, source);
  } else {
    recordArc(plan, style, piece, source);
  }
}

/// How many straight pieces draw the arc in the side view within tolerance.
int sidePieces(const PlotLayout& layout, const ArcShape& arc) {
  constexpr int mostPieces = 720;
  double pixelRadius = arc.radius * layout.scale;
  double turn = std::fabs(clRadians(arc.sweep));
  if (pixelRadius <= mergeTolerance || turn == 0.0) return 1;
  double pieceTurn = 2.0 * std::acos(1.0 - mergeTolerance / pixelRadius);
  return static_cast<int>(std::clamp(std::ceil(turn / pieceTurn), 1.0, static_cast<double>(mostPieces)));
}

/// The arc in the side view: the helix projected onto XZ, piece by piece.
void drawSideArc(PathCalls& side, const PlotLayout& layout, std::string_view style, const PathStep& step,
                 bool endOnCircle, const MoveSource& source) {
  const ArcShape& arc = step.arc;
  int pieces = sidePieces(layout, arc);
  for (int i = 1; i <= pieces; ++i) {
    double share = static_cast<double>(i) / static_cast<double>(pieces);
    double z = step.from.z + (step.to.z - step.from.z) * share;
    Point3 p = i == pieces && endOnCircle ? step.to : circlePoint(arc, arc.startAngle + arc.sweep * share, z);
    recordLine(side, style, sideOf(layout, p), source);
  }
}

PixelPoint viewOf(PlotView view, const PlotLayout& layout, const Point3& p) {
  return view == PlotView::plan ? planOf(layout, p) : sideOf(layout, p);
}

}  // namespace

std::string_view levelClass(std::size_t level) {
  return levelClasses[level];
}

std::string_view levelColour(const PathSummary& summary, std::size_t level) {
  std::size_t count = zLevelCount(summary);
  if (count <= 1) return levelColours[0];
  return levelColours[(level * (levelColours.size() - 1) + (count - 1) / 2) / (count - 1)];
}

bool phaseDraws(const PathStep& step, const StepEnds& ends, int phase) {
  switch (step.kind) {
    case StepKind::start:
    case StepKind::line: return phase == 1;
    case StepKind::arc: return phase == 1 || (phase == 0 ? ends.beginOff : ends.endOff);
    case StepKind::feed:
    case StepKind::problem: return false;
  }
  return false;
}

std::string_view stepStyle(const PathSummary& summary, double depth) {
  return depthClass(summary, depth);
}

void recordStepPhase(PathCalls& calls, PlotView view, const PlotLayout& layout, const PathStep& step,
                     const StepEnds& ends, std::string_view levelStyle, const MoveSource& source, int phase) {
  switch (step.kind) {
    case StepKind::start:
      if (phase == 1) recordJump(calls, viewOf(view, layout, step.to));
      break;
    case StepKind::line:
      if (phase == 1) recordLine(calls, levelStyle, viewOf(view, layout, step.to), source);
      break;
    case StepKind::arc:
      // The dashed pieces where the file's start or end point misses the
      // circle, and the arc between them.
      if (phase == 0 && ends.beginOff) {
        recordLine(calls, offCircleClass, viewOf(view, layout, ends.begin), source);
      } else if (phase == 1) {
        // A guessed arc: a reader of the file may well draw another.
        std::string_view style = step.arc.sweepGuessed ? offCircleClass : levelStyle;
        if (view == PlotView::plan) {
          drawPlanArc(calls, layout, style, step, planOf(layout, ends.endOff ? ends.end : step.to), source);
        } else {
          drawSideArc(calls, layout, style, step, !ends.endOff, source);
        }
      } else if (phase == 2 && ends.endOff) {
        recordLine(calls, offCircleClass, viewOf(view, layout, step.to), source);
      }
      break;
    case StepKind::feed:
    case StepKind::problem: break;
  }
}

void mergeViewCalls(const PathCalls& calls, PathMerger& merger, PathPieces& pieces) {
  // A jump keeps the style the path has, so that no element is closed for
  // it; before any, the highest level's.
  playPathCalls(calls, merger, pieces, levelClasses[0]);
}

void drawStep(PlotDrawing& drawing, TextSink& out, const PlotLayout& layout, const PathSummary& summary,
              const PathStep& step, double depth, const MoveSource& source) {
  StepEnds ends = stepEnds(step);
  std::string_view style = stepStyle(summary, depth);
  PathCalls& calls = drawing.calls;
  for (int phase = 0; phase < stepPhases; ++phase) {
    if (!phaseDraws(step, ends, phase)) {
      continue;
    }
    for (PlotView view : {PlotView::plan, PlotView::side}) {
      clearPathCalls(calls);
      recordStepPhase(calls, view, layout, step, ends, style, source, phase);
      PathBuilder& path = view == PlotView::plan ? drawing.plan : drawing.side;
      mergeViewCalls(calls, path.merger, path.pieces);
      writeHandedOn(path, out);
    }
  }
}

void finishDrawing(PlotDrawing& drawing, TextSink& out) {
  finishPath(drawing.plan, out);
  finishPath(drawing.side, out);
}

void writeMarks(TextSink& out, const PlotLayout& layout, const PathSummary& summary) {
  if (!summary.hasStart) return;
  std::string marks;
  for (PixelPoint p : {planOf(layout, summary.start), sideOf(layout, summary.start)}) {
    marks.append("<circle class=\"start\"");
    appendAttribute(marks, "cx", p.x);
    appendAttribute(marks, "cy", p.y);
    appendAttribute(marks, "r", markRadius);
    marks.append("/>\n");
  }
  for (PixelPoint p : {planOf(layout, summary.end), sideOf(layout, summary.end)}) {
    marks.append("<rect class=\"finish\"");
    appendAttribute(marks, "x", p.x - markRadius);
    appendAttribute(marks, "y", p.y - markRadius);
    appendAttribute(marks, "width", 2.0 * markRadius);
    appendAttribute(marks, "height", 2.0 * markRadius);
    marks.append("/>\n");
  }
  writeSink(out, marks);
}
