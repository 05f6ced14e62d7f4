// A byte stream written in large pieces: the CL file, or a string in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

/// Bytes go into `pending` and reach `file` in whole, aligned pieces of
/// `sinkFlushSize` bytes: each write ends on a multiple of that size in the
/// file, only the last one is shorter. With no file the
/// sink keeps everything in `pending` (conversions in memory: tests, fuzzing,
/// benchmarks). A failed write is remembered in `failed` and whatever follows
/// is discarded: the caller reports the failure instead of success.
struct TextSink {
  std::FILE* file = nullptr;  ///< destination, or null to keep the text in memory
  std::string pending;        ///< bytes not yet handed to `file`
  std::uint64_t handed = 0;   ///< bytes handed to `file` so far
  bool failed = false;        ///< a write to `file` has failed
  int error = 0;              ///< errno-style cause of the first failed write
  bool held = false;          ///< keep everything in `pending` for now (a block whose bytes are still wanted)
};

/// Size of the pieces handed to the file.
inline constexpr std::size_t sinkFlushSize = 1u << 16;

/// Hands everything pending to the file (no-op in memory).
void flushSink(TextSink& sink);

/// Hands the whole pieces gathered to the file and keeps the rest pending.
void flushWholePieces(TextSink& sink);

/// Hands the pending bytes to the file once a whole piece has gathered.
/// Writers that build a statement directly in `pending` call this when it is
/// complete.
inline void flushIfFull(TextSink& sink) {
  if (sink.file != nullptr && !sink.held && sink.pending.size() >= sinkFlushSize) {
    flushWholePieces(sink);
  }
}

/// Appends bytes; hands them to the file once enough have gathered.
inline void writeSink(TextSink& sink, std::string_view bytes) {
  sink.pending.append(bytes);
  flushIfFull(sink);
}

/// Hands everything to the file and flushes the file's own buffer. Returns
/// false when any write since the sink was set up has failed.
bool finishSink(TextSink& sink);
