// SVG path elements built piece by piece, with successive line pieces merged
// while they stay within a quarter pixel of one straight line and successive
// pieces of one circle joined, so that a file of a million moves gives a
// picture a browser still opens.
#pragma once

#include <string>
#include <string_view>

#include "io/text_sink.h"

/// How far a merged line may pass from the points it replaces, in pixels.
inline constexpr double mergeTolerance = 0.25;

/// A point of the picture in pixels, y downwards.
struct PixelPoint {
  double x = 0.0;
  double y = 0.0;
};

/// A circular piece in pixels: at most a half turn, so that its SVG arc is
/// never ambiguous or degenerate.
struct PixelArc {
  PixelPoint centre;
  double radius = 0.0;
  double turn = 0.0;  ///< radians, 0 to a half turn
  bool clockwiseOnScreen = false;
  PixelPoint end;
};

/// Where a move of the path comes from, for the title of its element: the
/// block of the part program (or the CL line) and its text. Line 0 has no
/// title.
struct MoveSource {
  long long line = 0;
  std::string_view text;
};

/// The moves a piece (or an element) of the path stands for: the first and
/// the last of a run merged into it.
struct SourceRun {
  long long firstLine = 0;
  long long lastLine = 0;
  std::string firstText;
  std::string lastText;  ///< kept once `lastLine` is not `firstLine`
};

/// Pictures of more moves than this merge the runs of one style into one
/// element (`PathBuilder::mergeRuns`); smaller ones title every move. A
/// browser opens a picture of this many titled moves in about a second.
inline constexpr long long titledMoveLimit = 20000;

/// Path length between two direction arrows, in pixels.
inline constexpr double arrowSpacing = 90.0;

/// The same in a picture whose runs are merged (`PathBuilder::mergeRuns`).
inline constexpr double mergedArrowSpacing = 4 * arrowSpacing;

/// One path element under construction and the pieces not yet written.
/// Line points are merged with a sleeve test: every point passed over lies
/// within `mergeTolerance` of the line from `anchor` to the point kept.
/// Arc pieces on one circle in one sense are joined up to a half turn.
/// Each element holds the pieces of one run of moves and is titled with
/// it, so that a browser names the block under the pointer; with `arrows`,
/// a small arrowhead in the element's colour shows the direction of travel
/// every `arrowSpacing` pixels of path.
struct PathBuilder {
  std::string style;                 ///< CSS class of the element being built
  std::string data;                  ///< its path data so far, empty before the first M
  PixelPoint anchor;                 ///< last point written into `data`
  PixelPoint pending;                ///< last point added and not yet written
  bool hasPending = false;           ///< `pending` is in use
  bool sleeveAngles = false;         ///< `directionLow` and `directionHigh` are worked out
  double pendingDistance = 0.0;      ///< distance from `anchor` to `pending`
  PixelPoint sleeveStart;            ///< the first point of the sleeve, from `anchor`
  double sleeveStartDistance = 0.0;  ///< its distance from `anchor`
  double directionLow = 0.0;         ///< directions from `anchor` (radians) that keep
  double directionHigh = 0.0;        ///< every point passed over within tolerance
  double farthest = 0.0;             ///< distance from `anchor` of the farthest point passed over
  bool afterArc = false;             ///< the last command was A: a coordinate pair needs its L
  bool drawn = false;                ///< `data` holds more than moves
  PixelArc pendingArc;               ///< arc pieces joined and not yet written
  bool hasPendingArc = false;        ///< `pendingArc` is in use
  SourceRun pendingRun;              ///< the moves of the pending piece
  SourceRun elementRun;              ///< the moves of the element being built
  bool arrows = false;               ///< direction arrows are drawn
  /// A large picture: successive runs of one style share one element (up to
  /// its size limit), titled with its first and last move, and the element's
  /// arrowheads are one element after it.
  bool mergeRuns = false;
  double sinceArrow = 0.0;  ///< path length since the last arrow, in pixels
  std::string arrowData;    ///< arrowheads of the element being built
};

/// Starts a new subpath at `p` (the tool moves there without drawing).
void pathMove(PathBuilder& path, TextSink& out, std::string_view style, PixelPoint p);

/// A straight piece from the current point to `p`, part of the move `source`.
void pathLine(PathBuilder& path, TextSink& out, std::string_view style, PixelPoint p,
              const MoveSource& source = {});

/// A circular piece of at most a half turn from the current point to
/// `arc.end` (an SVG A command), part of the move `source`.
void pathArc(PathBuilder& path, TextSink& out, std::string_view style, const PixelArc& arc,
             const MoveSource& source = {});

/// The quick part of the sleeve test, without angles: true when a point at
/// `offset` from the anchor surely leaves a sleeve whose first point lay at
/// `start` from the anchor, `startDistance` away (its direction further
/// from that point's than the sleeve ever spans). True only where
/// `extendsSleeveExactly` says no; false says nothing.
bool leavesSleeveAtOnce(PixelPoint start, double startDistance, PixelPoint offset);

/// The sleeve test with its angles, for a path with a pending line point:
/// whether `p` can replace that point (the line from the anchor to `p`
/// passes within tolerance of every point passed over, and `p` lies no
/// nearer than the farthest of them); when it can, `p` is the pending point
/// and the sleeve narrows to it.
bool extendsSleeveExactly(PathBuilder& path, PixelPoint p);

/// The text of a run's title: "строка N: text", or for a merged run the
/// first and last line and their texts.
std::string runTitle(const SourceRun& run);

/// Writes out whatever is pending and closes the element.
void finishPath(PathBuilder& path, TextSink& out);
