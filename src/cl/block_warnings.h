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
/// met, a lower-case one, whether it holds a word, and its bytes that are
/// no text (for `warnAboutWholeProgram`).
void warnAboutBlockText(ConverterState& state);

/// After the block is emitted: a number with a decimal point in an X, Y,
/// Z, I or J word (not the X of a dwell, its time), the first one named;
/// a circle with I or J and no axis word, which the rules leave without
/// motion; the current position beyond ±`farCoordinate` on some axis, once
/// a conversion (at the first such block).
void warnAboutEmittedBlock(ConverterState& state);

/// After the last block, once each: a program in which no block holds an
/// upper-case word letter but some hold lower-case ones (which the rules do
/// not read), at the first line with a lower-case one; else one in which no
/// block holds a word at all (empty, or blank lines and comments), at line
/// 1. A file that is not text: one holding a NUL byte (at its first line),
/// or else one of whose first `textSample` bytes (the blocks from its
/// start on until they reach that many) more than `otherBytesShare` are
/// neither ASCII text (printable, TAB, CR, LF), nor part of a well-formed
/// UTF-8 sequence, nor a letter or frame character of the DOS code page
/// CP866 (0x80-0xF1), at the first line holding such a byte. Random bytes
/// have about 17% of those, a part program none or a few control characters.
void warnAboutWholeProgram(ConverterState& state);

/// The share of a file's bytes that may be no text (see `warnAboutWholeProgram`).
inline constexpr double otherBytesShare = 0.10;

/// How many bytes from a file's start decide whether it is text: enough for
/// any header, and a large program costs no more for it.
inline constexpr long long textSample = 64LL * 1024;

/// Fastest feed (mm/min) a decoded feed code may give before it is taken for a mistake.
inline constexpr double fastestFeed = 100000.0;
