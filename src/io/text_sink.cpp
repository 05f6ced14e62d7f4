#include "io/text_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "io/platform.h"

namespace {

/// The least storage a sink takes, and what a sink writing to a file needs
/// at most: a whole piece and the statements of a block beyond it.
constexpr std::size_t leastStorage = 256;
constexpr std::size_t fileStorage = sinkFlushSize + 4096;

void recordFailure(TextSink& sink) {
  if (!sink.failed) {
    sink.failed = true;
    sink.error = errno;
  }
}

/// Hands the first `count` pending bytes to the file and keeps the rest.
void handToFile(TextSink& sink, std::size_t count) {
  if (sink.copy != nullptr && sink.handed + count > sink.copyFrom) {
    std::size_t skip =
        sink.copyFrom > sink.handed ? static_cast<std::size_t>(sink.copyFrom - sink.handed) : 0;
    sink.copy->append(sink.bytes.data() + skip, count - skip);
  }
  if (!sink.failed) {
    errno = 0;
    if (std::fwrite(sink.bytes.data(), 1, count, sink.file) != count) {
      recordFailure(sink);
    }
  }
  sink.handed += count;
  std::memmove(sink.bytes.data(), sink.bytes.data() + count, sink.used - count);
  sink.used -= count;
  if (sink.failed || !sink.synced) {
    return;
  }
  if (sink.handed - sink.toDisk >= sinkWriteBackStep) {
    startWritingToDisk(sink.file, sink.toDisk, sink.handed - sink.toDisk);
    sink.toDisk = sink.handed;
  }
}

}  // namespace

void sinkTextFrom(const TextSink& sink, std::uint64_t from, std::string& out) {
  if (sink.copy != nullptr && sink.copyFrom == from && from < sink.handed) {
    out.assign(*sink.copy);
  } else {
    out.clear();
  }
  std::size_t skip = from > sink.handed ? static_cast<std::size_t>(from - sink.handed) : 0;
  out.append(sink.bytes.data() + std::min(skip, sink.used), sink.used - std::min(skip, sink.used));
}

std::string takeSinkText(TextSink& sink) {
  sink.bytes.resize(sink.used);
  sink.used = 0;
  return std::exchange(sink.bytes, std::string());
}

char* growSink(TextSink& sink, std::size_t count) {
  // Twice as much each time, but no more than a file's sink needs: the
  // storage is filled when it grows and takes memory whether used or not.
  std::size_t doubled = std::max(leastStorage, 2 * sink.bytes.size());
  if (sink.file != nullptr && !sink.held) {
    doubled = std::min(doubled, fileStorage);
  }
  sink.bytes.resize(std::max(doubled, sink.used + count));
  return sink.bytes.data() + sink.used;
}

void appendSink(TextSink& sink, std::string_view bytes) {
  if (!bytes.empty()) {
    std::memcpy(sinkRoom(sink, bytes.size()), bytes.data(), bytes.size());
    sink.used += bytes.size();
  }
}

void flushSink(TextSink& sink) {
  if (sink.file != nullptr && sink.used != 0) {
    handToFile(sink, sink.used);
  }
}

void flushWholePieces(TextSink& sink) {
  // Up to the last multiple of the piece size in the file.
  std::uint64_t end = sink.handed + sink.used;
  std::uint64_t wholeEnd = end - end % sinkFlushSize;
  if (sink.file != nullptr && wholeEnd > sink.handed) {
    handToFile(sink, static_cast<std::size_t>(wholeEnd - sink.handed));
  }
}

bool finishSink(TextSink& sink) {
  flushSink(sink);
  errno = 0;
  if (sink.file != nullptr && (std::fflush(sink.file) != 0 || std::ferror(sink.file) != 0)) {
    recordFailure(sink);
  }
  return !sink.failed;
}
