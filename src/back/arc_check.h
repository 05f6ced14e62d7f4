// Checking a circular block with the converter's own code before it is
// written: the block's text is read and converted as the converter reads and
// converts it, and what comes out must be the arc that was meant.
#pragma once

#include <string_view>

#include "io/console.h"
#include "state/converter_state.h"

/// The arc a circular block is meant to be, in the converter's own frame:
/// its positions are the converter's (the single-precision start point plus
/// the words read so far), mm.
struct IntendedArc {
  double startX, startY, startZ;  ///< where the block starts
  double centreX, centreY;        ///< the rounded centre
  double endX, endY;              ///< where it ends
  bool clockwise;
  int motionBefore;  ///< the converter's interpolation mode before the block (1, 2 or 3)
  double feed;       ///< the feed its F word asks for (mm/min); negative when it has none
};

/// Two converters, run on one block at a time: one writes the legacy
/// ARCSLP/ (its angles) and counts warnings, one the apt form's CIRCLE/ (its
/// centre to 0.0001 mm), where the angles alone cannot tell the centre. They
/// keep nothing from block to block but what the check sets up.
struct ArcChecker {
  ConverterState circle;
  ConverterState arcslp;
  Console console;  ///< where their messages go: kept in memory and dropped
};

/// A circular block as the part program holds it, in whole grid units
/// (0.01 mm) about the rounded centre it is meant to turn about.
struct ArcPiece {
  long long startX, startY;  ///< the start point less the centre
  long long endX, endY;      ///< the end point less the centre
  bool clockwise;
  bool feedWord;  ///< the block carries an F word
};

/// True only for a block that `arcBlockConvertsAsMeant` is sure to accept, told
/// from its words alone: no increment 0 and no F word, the increments' signs
/// and the sense giving the converter a quadrant that holds both start and end
/// (so that its centre is the one meant and its angle formulas give the
/// points' own angles), a sweep of 0.0101° at least in the block's sense, a
/// radius clearly above `arcTolerance` (mm), I and J not so unequal that
/// their angles need the circle form to tell the centre. The end's distance
/// from its circle must have been checked already (within 0.0099 mm).
/// False says nothing: the converter is to decide.
bool arcBlockSurelyConverts(const ArcPiece& piece, double arcTolerance);

/// Makes both converters ready.
void setUpArcChecker(ArcChecker& checker);

/// The legacy CL text (ARCSLP/ and its GOTO/, a FEDRAT/ before them for an
/// F word) that the converter writes for `block` from the start point of
/// `arc` in `arc.motionBefore` (warnings or not); empty when it refuses the block.
/// The text stays valid until the next use of `checker`.
std::string_view legacyTextOf(ArcChecker& checker, std::string_view block, const IntendedArc& arc);

/// True when the arc keeps to one quadrant, turning 0.01° at least (an end
/// at the start's angle would read as a full circle), and the converter, reading `block` (its text, line end
/// included) from the start point of `arc` in `arc.motionBefore`, gives no message and no warning, writes
/// the FEDRAT/ of exactly `arc.feed` before the arc when the block has an F word (and none without one), and
/// converts it about the intended centre (told by the ARCSLP/ start angle, or where that cannot tell it by
/// the CIRCLE/ centre within 0.0002 mm) in its sense to its end point, with ARCSLP/ angles that are those of
/// the start and end point about that centre (within 0.006°, 0 and 360 alike).
bool arcBlockConvertsAsMeant(ArcChecker& checker, std::string_view block, const IntendedArc& arc);
