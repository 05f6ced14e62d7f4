// Reading a part program block by block, with the rules of a DOS text file.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "io/chunked_input.h"

/// Longest block, line end included (a longer line is split).
inline constexpr std::size_t maxBlockLength = 98;

/// One block as read: its text with the line end as a single '\n', and the
/// physical line of the part program on which it starts (from 1). The text
/// views the reader's buffers: it stays as it is while the reader reads one
/// more block, and is reused after that.
struct Block {
  std::string_view text;
  long long line = 0;
  bool splitsLine = false;  ///< first piece of a line cut at `maxBlockLength`: more of the line follows
};

/// The part program being read: an open file or a text in memory, taken in
/// large chunks into two buffers that take turns, so that the block read last
/// stays in place while the next chunk comes in. `line` counts the line ends
/// consumed so far.
struct BlockReader {
  ChunkedInput source;
  std::array<std::string, 2> buffers;  ///< chunks as read, a CR LF's CR made the block's '\n'
  std::size_t current = 0;             ///< the buffer being read
  std::size_t pos = 0;                 ///< next unconsumed byte of the current buffer
  std::size_t end = 0;                 ///< end of the bytes read into it
  std::array<std::string, 2> built;    ///< blocks put together by the character rules, in turn
  std::size_t nextBuilt = 0;
  long long line = 1;     ///< line on which the next block starts
  bool ended = false;     ///< end of file, a Ctrl-Z, or a read error met
  bool midLine = false;   ///< the last block was cut: the next one continues its line
  long long nulLine = 0;  ///< first line holding a NUL byte, 0 while none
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
