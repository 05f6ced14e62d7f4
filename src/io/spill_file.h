// Text set aside in an unnamed temporary file, in pieces, and read back in
// the same order: what a console waiting for its turn holds beyond memory.
#pragma once

#include <cstddef>
#include <deque>
#include <string_view>

#include "io/files.h"

/// Pieces of text kept in an unnamed temporary file (gone with the process,
/// whatever ends it). Pieces are read back in the order they were set aside,
/// each whole; none is set aside once reading back has begun.
struct SpillFile {
  FileHandle file;                 ///< made with the first piece; null before (or when it could not be)
  std::deque<std::size_t> pieces;  ///< the sizes of the pieces not read back yet, in order
  bool reading = false;            ///< reading back has begun
  bool failed = false;             ///< a piece could not be set aside: none is from then on
};

/// Sets `bytes` aside as one piece. False, with nothing kept, when no
/// temporary file can be made or written, or reading back has begun (the
/// caller keeps the text itself); after a failure every later piece is
/// refused too, so that the pieces kept are read back as they were written.
bool spillPiece(SpillFile& spill, std::string_view bytes);

/// The size of the next piece to read back, or 0 when none is left.
inline std::size_t nextPieceSize(const SpillFile& spill) {
  return spill.pieces.empty() ? 0 : spill.pieces.front();
}

/// Reads the next piece whole into `into` (room for `nextPieceSize` bytes)
/// and forgets it. False when it could not be read: the piece, and every one
/// after it, is lost (the caller may say so).
bool readBackPiece(SpillFile& spill, char* into);
