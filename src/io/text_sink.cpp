#include "io/text_sink.h"

void flushSink(TextSink& sink) {
  if (sink.file == nullptr || sink.pending.empty()) {
    return;
  }
  if (!sink.failed) {
    std::size_t written = std::fwrite(sink.pending.data(), 1, sink.pending.size(), sink.file);
    if (written != sink.pending.size()) {
      sink.failed = true;
    }
  }
  sink.pending.clear();
}

bool finishSink(TextSink& sink) {
  flushSink(sink);
  if (sink.file != nullptr && (std::fflush(sink.file) != 0 || std::ferror(sink.file) != 0)) {
    sink.failed = true;
  }
  return !sink.failed;
}
