#include "io/text_sink.h"

#include <cerrno>

namespace {

void recordFailure(TextSink& sink) {
  if (!sink.failed) {
    sink.failed = true;
    sink.error = errno;
  }
}

/// Hands the first `count` pending bytes to the file and keeps the rest.
void handToFile(TextSink& sink, std::size_t count) {
  if (!sink.failed) {
    errno = 0;
    if (std::fwrite(sink.pending.data(), 1, count, sink.file) != count) {
      recordFailure(sink);
    }
  }
  sink.handed += count;
  sink.pending.erase(0, count);
}

}  // namespace

void flushSink(TextSink& sink) {
  if (sink.file != nullptr && !sink.pending.empty()) {
    handToFile(sink, sink.pending.size());
  }
}

void flushWholePieces(TextSink& sink) {
  // Up to the last multiple of the piece size in the file.
  std::uint64_t end = sink.handed + sink.pending.size();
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
