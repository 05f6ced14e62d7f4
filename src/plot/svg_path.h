// SVG path elements built piece by piece, with successive line pieces merged
// while they stay within a quarter pixel of one straight line and successive
// pieces of one circle joined, so that a file of a million moves gives a
// picture a browser still opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/text_sink.h"
#include "plot/packed_bytes.h"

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

/// A text of a run: a view of the text its move came with, or, once the
/// owner of that text may let it go (`keepText`), a copy of its own. Most
/// runs end before then, and a million moves need not each be copied.
struct RunText {
  std::string_view view;  ///< while not `kept`
  std::string copy;
  bool kept = false;
};

inline std::string_view textOf(const RunText& text) {
  return text.kept ? std::string_view(text.copy) : text.view;
}

inline void setText(RunText& text, std::string_view view) {
  text.view = view;
  text.kept = false;
}

/// Copies the text where its view lies; from then on it needs that no more.
inline void keepText(RunText& text) {
  if (!text.kept) {
    text.copy.assign(text.view);
    text.kept = true;
  }
}

/// The moves a piece (or an element) of the path stands for: the first and
/// the last of a run merged into it.
struct SourceRun {
  long long firstLine = 0;
  long long lastLine = 0;
  RunText firstText;
  RunText lastText;  ///< set once `lastLine` is not `firstLine`
};

/// Pictures of more moves than this merge the runs of one style into one
/// element (`PathBuilder::mergeRuns`); smaller ones title every move. A
/// browser opens a picture of this many titled moves in about a second.
inline constexpr long long titledMoveLimit = 20000;

/// Path length between two direction arrows, in pixels.
inline constexpr double arrowSpacing = 90.0;

/// The same in a picture whose runs are merged (`PathBuilder::mergeRuns`).
inline constexpr double mergedArrowSpacing = 4 * arrowSpacing;

/// Drawing a path is two steps, which may run on two threads one after the
/// other: merging (`PathMerger`) turns the points and arcs it is given into
/// the pieces that are written, and writing (`PathWriter`) turns those
/// pieces into elements. What merging hands on is `PathPieces`.
///
/// Merging: line points are merged with a sleeve test, every point passed
/// over lying within `mergeTolerance` of the line from `anchor` to the
/// point kept; arc pieces on one circle in one sense are joined up to a
/// half turn; a change of style ends the pieces pending.
struct PathMerger {
  std::string style;                 ///< CSS class of the pieces being merged
  bool started = false;              ///< a first point is given
  PixelPoint anchor;                 ///< last point handed on
  PixelPoint pending;                ///< last point added and not yet handed on
  bool hasPending = false;           ///< `pending` is in use
  bool sleeveAngles = false;         ///< `directionLow` and `directionHigh` are worked out
  double pendingDistance = 0.0;      ///< distance from `anchor` to `pending`
  PixelPoint sleeveStart;            ///< the first point of the sleeve, from `anchor`
  double sleeveStartDistance = 0.0;  ///< its distance from `anchor`
  double directionLow = 0.0;         ///< directions from `anchor` (radians) that keep
  double directionHigh = 0.0;        ///< every point passed over within tolerance
  double farthest = 0.0;             ///< distance from `anchor` of the farthest point passed over
  PixelArc pendingArc;               ///< arc pieces joined and not yet handed on
  bool hasPendingArc = false;        ///< `pendingArc` is in use
  SourceRun pendingRun;              ///< the moves of the pending piece
};

/// Writing: each element holds the pieces of one run of moves and is titled
/// with it, so that a browser names the block under the pointer; with
/// `arrows`, a small arrowhead in the element's colour shows the direction
/// of travel every `arrowSpacing` pixels of path.
struct PathWriter {
  std::string style;      ///< CSS class of the element being built
  std::string data;       ///< its path data so far, empty before the first M
  PixelPoint anchor;      ///< last point written into `data`
  bool afterArc = false;  ///< the last command was A: a coordinate pair needs its L
  bool drawn = false;     ///< `data` holds more than moves
  SourceRun elementRun;   ///< the moves of the element being built
  bool arrows = false;    ///< direction arrows are drawn
  /// A large picture: successive runs of one style share one element (up to
  /// its size limit), titled with its first and last move, and the element's
  /// arrowheads are one element after it.
  bool mergeRuns = false;
  double sinceArrow = 0.0;  ///< path length since the last arrow, in pixels
  std::string arrowData;    ///< arrowheads of the element being built
};

/// The pieces merging hands on, in order, in groups that each begin with a
/// key (`markPathPieces`). They hold their own copies of everything but the
/// texts of runs merging has not kept (`keepMergedTexts`): those are views
/// of the texts the calls came with, which must outlive the writing.
struct PathPieces {
  PackedBytes bytes;
  std::uint64_t key = 0;  ///< of the group the next piece begins
  bool marked = false;    ///< the next piece begins a group
};

/// Where a writer of `PathPieces` stands.
struct PathPieceReader {
  const char* at;
  const char* end;
};

inline PathPieceReader readerOf(const PathPieces& pieces) {
  return {pieces.bytes.begin(), pieces.bytes.end()};
}

/// Empties `pieces`, keeping its memory.
void clearPathPieces(PathPieces& pieces);

/// Makes the next piece handed on begin a group of `key`.
void markPathPieces(PathPieces& pieces, std::uint64_t key);

/// Writes the next group of pieces into `writer`'s elements, writing out to
/// `out` those it completes: its key in `key` (unchanged for pieces handed
/// on before any mark). False at the end.
bool writePathPieces(PathPieceReader& reader, PathWriter& writer, TextSink& out, std::uint64_t& key);

/// `pathMove`, `pathLine`, `pathArc` and `finishPath` of merging alone:
/// what they hand on goes to `pieces`. A line or an arc goes on in the style
/// `mergeStyle` set last (`pathLine` is `mergeStyle` and `mergeLine`): kept
/// apart, a caller takes its point after the style is dealt with, and
/// nothing waits on a point set aside across the call.
void mergeMove(PathMerger& merger, PathPieces& pieces, std::string_view style, PixelPoint p);
void mergeStyle(PathMerger& merger, PathPieces& pieces, std::string_view style);
void mergeLine(PathMerger& merger, PathPieces& pieces, const PixelPoint& p, const MoveSource& source);
void mergeArc(PathMerger& merger, PathPieces& pieces, const PixelArc& arc, const MoveSource& source);
void mergeFinish(PathMerger& merger, PathPieces& pieces);

/// Makes merging keep copies of the texts it holds, so that the texts the
/// calls so far came with may go once what it handed on is written.
void keepMergedTexts(PathMerger& merger);

/// Makes writing keep copies of the texts it holds, so that the texts of
/// the pieces written so far (and of the calls they came from) may go.
void keepWrittenTexts(PathWriter& writer);

/// One path: merged and written at once. Its two parts may also be worked
/// by two threads, each one's alone (`mergeLine` and so on on `merger`,
/// `writePathPieces` on `writer`); each in cache lines of its own.
struct PathBuilder {
  alignas(64) PathMerger merger;
  alignas(64) PathWriter writer;
  PathPieces pieces;  ///< handed from `merger` to `writer` at once
};

/// Writes what merging handed on to `path.pieces` into `path.writer` at
/// once, and empties it; both keep copies of the texts they hold, so that
/// the caller's texts may go.
void writeHandedOn(PathBuilder& path, TextSink& out);

/// Starts a new subpath at `p` (the tool moves there without drawing).
void pathMove(PathBuilder& path, TextSink& out, std::string_view style, PixelPoint p);

/// A straight piece from the current point to `p`, part of the move `source`.
void pathLine(PathBuilder& path, TextSink& out, std::string_view style, PixelPoint p,
              const MoveSource& source = {});

/// A circular piece of at most a half turn from the current point to
/// `arc.end` (an SVG A command), part of the move `source`.
void pathArc(PathBuilder& path, TextSink& out, std::string_view style, const PixelArc& arc,
             const MoveSource& source = {});

/// `std::hypot(dx, dy)`, `std::atan2(dy, dx)` and `std::remainder(angle,
/// 2π)` bit for bit, without calling them where their value is known
/// exactly: a zero `dy` (a length along a pixel row, a direction of ±0 or
/// ±π) and an angle within a half turn.
double pixelDistance(double dx, double dy);
double pixelDirection(double dy, double dx);
double wrappedAngle(double angle);

/// The quick part of the sleeve test, without angles: true when a point at
/// `offset` from the anchor surely leaves a sleeve whose first point lay at
/// `start` from the anchor, `startDistance` away (its direction further
/// from that point's than the sleeve ever spans). True only where
/// `extendsSleeveExactly` says no; false says nothing.
bool leavesSleeveAtOnce(PixelPoint start, double startDistance, PixelPoint offset);

/// The sleeve test with its angles, for merging with a pending line point:
/// whether `p` can replace that point (the line from the anchor to `p`
/// passes within tolerance of every point passed over, and `p` lies no
/// nearer than the farthest of them); when it can, `p` is the pending point
/// and the sleeve narrows to it.
bool extendsSleeveExactly(PathMerger& path, PixelPoint p);

/// The text of a run's title: "строка N: text", or for a merged run the
/// first and last line and their texts.
std::string runTitle(const SourceRun& run);

/// Writes out whatever is pending and closes the element.
void finishPath(PathBuilder& path, TextSink& out);
