// Warnings of batch runs about blocks that the rules convert as written but
// that were surely meant otherwise. None of them changes the conversion, and
// each does nothing unless `state.warnings.checked`.
#pragma once

struct ConverterState;

/// Farthest a position may lie from zero along any axis (mm) before it is
/// taken for a mistake.
inline constexpr double farCoordinate = 100000.0;

/// Before the block at hand is interpreted, from its text and its reader's
/// flag: a "( … )" comment (to its ")" or the end of the block) holding a
/// word letter X, Y, Z, I, J, F or G, which the rules read as a word; a
/// block-delete '/' as its first character after blanks, which the rules do
/// not know; a line the reader split (`state.blockSplitsLine`). Also notes
/// whether the block holds an upper-case word letter or, while none has been
/// met, a lower-case one (for `warnAboutLowerCaseProgram`).
void warnAboutBlockText(ConverterState& state);

/// After the block: the current position beyond ±`farCoordinate` on some
/// axis, once a conversion (at the first such block).
void warnAboutPosition(ConverterState& state);

/// After the last block: a program in which no block holds an upper-case
/// word letter but some hold lower-case ones (which the rules do not read),
/// once, at the first line with a lower-case one.
void warnAboutLowerCaseProgram(ConverterState& state);
