// Input read in large chunks: an open file, or a text already in memory. The
// part program reader and the CL file reader of the backplot both read this way.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct ChunkedInput {
  std::FILE* file = nullptr;  ///< source, or null when `window` is the whole text
  std::string chunk;          ///< storage of the last piece read from `file`
  std::string_view window;    ///< the bytes at hand: the last chunk, or the text in memory
  std::size_t windowPos = 0;  ///< next unconsumed byte of `window`
  bool exhausted = false;     ///< nothing more to read: the end of the input or a read error
  bool readError = false;     ///< reading `file` failed
};

/// Input that is the whole of `text`.
ChunkedInput memoryInput(std::string_view text);

/// Input from an open file (the caller keeps ownership of it).
ChunkedInput fileInput(std::FILE* file);

/// Copies the next `count` bytes of the input to `into` and consumes them;
/// fewer only at the end of the input or on a read error, and then nothing
/// more is read. Returns how many were copied.
std::size_t readInputInto(ChunkedInput& input, char* into, std::size_t count);

/// Makes sure at least one unconsumed byte is at hand, reading the next chunk
/// once the window is used up. False at the end of the input; from then on
/// nothing more is read.
bool fillInput(ChunkedInput& input);
