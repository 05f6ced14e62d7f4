/*
 * Serves bytes from an open file or from memory, a null `file` marking memory. `fillInput` exposes
 * them through `window`, while `readInputInto` copies file bytes straight to the caller, past
 * `window`, so mixing the two on one file would skip unread window bytes.
 */
#include "io/chunked_input.h"

#include <algorithm>

namespace {

constexpr std::size_t chunkSize = 1u << 16;

}  // namespace

ChunkedInput memoryInput(std::string_view text) {
  ChunkedInput input;
  input.window = text;
  return input;
}

ChunkedInput fileInput(std::FILE* file) {
  ChunkedInput input;
  input.file = file;
  return input;
}

bool fillInput(ChunkedInput& input) {
  if (input.windowPos < input.window.size()) {
    return true;
  }
  if (input.file == nullptr || input.exhausted) {
    input.exhausted = true;
    return false;
  }
  input.chunk.resize(chunkSize);
  std::size_t got = std::fread(input.chunk.data(), 1, chunkSize, input.file);
  // The view points into `chunk`, whose bytes the next refill overwrites.
  input.window = std::string_view(input.chunk.data(), got);
  input.windowPos = 0;
  if (got == 0) {
    input.exhausted = true;
    input.readError = std::ferror(input.file) != 0;
  }
  return got > 0;
}

std::size_t readInputInto(ChunkedInput& input, char* into, std::size_t count) {
  if (input.exhausted) {
    return 0;
  }
  std::size_t got = 0;
  if (input.file == nullptr) {
    got = input.window.copy(into, count, std::min(input.windowPos, input.window.size()));
    input.windowPos += got;
  } else {
    got = std::fread(into, 1, count, input.file);
    input.readError = got < count && std::ferror(input.file) != 0;
  }
  // A text of exactly `count` bytes is exhausted only by the next call, which copies 0.
  input.exhausted = got < count;
  return got;
}
