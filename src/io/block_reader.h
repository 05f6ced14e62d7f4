// Reading a part program block by block, with the rules of a DOS text file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "io/chunked_input.h"

/// Longest block, line end included (a longer line is split).
inline constexpr std::size_t maxBlockLength = 98;

/// One block as read: its text with the line end as a single '\n', and the
/// physical line of the part program on which it starts (from 1).
struct Block {
  std::string text;
  long long line = 0;
  bool splitsLine = false;  ///< first piece of a line cut at `maxBlockLength`: more of the line follows
};

/// The part program being read: an open file read in large chunks, or a text
/// in memory. `line` counts the line ends consumed so far.
struct BlockReader {
  ChunkedInput source;
  long long line = 1;    ///< line on which the next block starts
  bool ended = false;    ///< end of file, a Ctrl-Z, or a read error met
  bool midLine = false;  ///< the last block was cut: the next one continues its line
};

/// A reader over a text in memory.
BlockReader memoryReader(std::string_view text);

/// A reader over an open file (the caller keeps ownership of it).
BlockReader fileReader(std::FILE* file);

/// Reads the next block into `block`. CR LF and LF end a line and are kept as
/// one '\n'; a CR not followed by LF is text; Ctrl-Z ends the input; a NUL
/// ends the block's text (the rest of the block is read and ignored); at most
/// `maxBlockLength` characters make a block: the rest of a longer line is read
/// as the next block(s), and `splitsLine` marks the first piece of such a line
/// (not when the cut falls at the end of the input). Returns false when no character
/// was left to read (end of input, Ctrl-Z, or a read error: see `source.readError`).
bool readBlock(BlockReader& reader, Block& block);
