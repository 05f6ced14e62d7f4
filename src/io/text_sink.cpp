#include "io/text_sink.h"

#include <cerrno>

namespace {

void recordFailure(TextSink& sink) {
  if (!sink.failed) {
    sink.failed = true;
    sink.error = errno;
  }
}

}  // namespace

void flushSink(TextSink& sink) {
  if (sink.file == nullptr || sink.pending.empty()) {
    return;
  }
  if (!sink.failed) {
    errno = 0;
    std::size_t written = std::fwrite(sink.pending.data(), 1, sink.pending.size(), sink.file);
    if (written != sink.pending.size()) {
      recordFailure(sink);
    }
  }
  sink.pending.clear();
}

bool finishSink(TextSink& sink) {
  flushSink(sink);
  errno = 0;
  if (sink.file != nullptr && (std::fflush(sink.file) != 0 || std::ferror(sink.file) != 0)) {
    recordFailure(sink);
  }
  return !sink.failed;
}
