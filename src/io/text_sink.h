// A byte stream written in large pieces: the CL file, or a string in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

/// Bytes are written straight into `bytes`, of which the first `used` are
/// pending, and reach `file` in whole, aligned pieces of `sinkFlushSize`
/// bytes: each write ends on a multiple of that size in the file, only the
/// last one is shorter. With no file the sink keeps everything (conversions
/// in memory: tests, fuzzing, benchmarks). A failed write is remembered in
/// `failed` and whatever follows is discarded: the caller reports the failure
/// instead of success.
struct TextSink {
  std::FILE* file = nullptr;  ///< destination, or null to keep the text in memory
  std::string bytes;          ///< storage; beyond `used` only room for what comes next
  std::size_t used = 0;       ///< bytes pending: not yet handed to `file`
  std::uint64_t handed = 0;   ///< bytes handed to `file` so far
  std::uint64_t toDisk = 0;   ///< of those, bytes the system was asked to begin writing to the disk
  bool failed = false;        ///< a write to `file` has failed
  int error = 0;              ///< errno-style cause of the first failed write
  bool held = false;          ///< keep everything pending for now (a block whose bytes are still wanted)
  bool synced = false;        ///< `file` is synced to the disk when complete: its bytes are sent on the way
  /// When set, the bytes from offset `copyFrom` of the whole text on are
  /// also copied here as they are handed to `file`, so that a reader of a
  /// block's bytes gets them all without holding them back.
  std::string* copy = nullptr;
  std::uint64_t copyFrom = 0;
};

/// The bytes written from offset `from` of the whole text on: those handed
/// to the file since then (`copy`, when `copyFrom` was `from`) and those pending.
void sinkTextFrom(const TextSink& sink, std::uint64_t from, std::string& out);

/// Size of the pieces handed to the file.
inline constexpr std::size_t sinkFlushSize = 1u << 16;

/// Every this many bytes handed to a file that is `synced`, the system is asked to begin
/// writing them to the disk (see startWritingToDisk): the disk then works
/// while the conversion goes on, instead of all at the sync at the end.
inline constexpr std::uint64_t sinkWriteBackStep = std::uint64_t{1} << 20;

/// The pending bytes: everything written, for a sink in memory.
inline std::string_view sinkText(const TextSink& sink) {
  return std::string_view(sink.bytes.data(), sink.used);
}

/// Takes the pending bytes out of the sink, which is left empty.
std::string takeSinkText(TextSink& sink);

/// Forgets the pending bytes.
inline void clearSink(TextSink& sink) {
  sink.used = 0;
}

/// Gives the sink more storage: room for `count` bytes after the pending ones.
char* growSink(TextSink& sink, std::size_t count);

/// Makes room for `count` bytes after the pending ones (more storage only
/// when a held block or a memory sink outgrows it) and returns where they
/// go. Nothing is pending until `keepWritten` says how many were written.
inline char* sinkRoom(TextSink& sink, std::size_t count) {
  if (sink.bytes.size() - sink.used < count) {
    return growSink(sink, count);
  }
  return sink.bytes.data() + sink.used;
}

/// Hands everything pending to the file (no-op in memory).
void flushSink(TextSink& sink);

/// Hands the whole pieces gathered to the file and keeps the rest pending.
void flushWholePieces(TextSink& sink);

/// Hands the pending bytes to the file once a whole piece has gathered.
inline void flushIfFull(TextSink& sink) {
  if (sink.file != nullptr && !sink.held && sink.used >= sinkFlushSize) {
    flushWholePieces(sink);
  }
}

/// Makes the first `count` bytes at `sinkRoom` pending, in order, and hands
/// them on once enough have gathered.
inline void keepWritten(TextSink& sink, std::size_t count) {
  sink.used += count;
  flushIfFull(sink);
}

/// Appends bytes and hands nothing on: places in the pending text stay
/// valid until the next flush.
void appendSink(TextSink& sink, std::string_view bytes);

/// Appends bytes; hands them to the file once enough have gathered.
inline void writeSink(TextSink& sink, std::string_view bytes) {
  appendSink(sink, bytes);
  flushIfFull(sink);
}

/// Hands everything to the file and flushes the file's own buffer. Returns
/// false when any write since the sink was set up has failed.
bool finishSink(TextSink& sink);
