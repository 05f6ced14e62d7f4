// Plain values packed one after another as their bytes: the picture's
// batches, its spill and the hand-overs between its threads, written and
// read by one process only.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "plot/path_step.h"

/// Puts `value`'s bytes at `at` and moves past them.
template <typename T>
void putBytes(char*& at, const T& value) {
  std::memcpy(at, &value, sizeof value);
  at += sizeof value;
}

/// Takes `value`'s bytes from `at` and moves past them.
template <typename T>
void takeBytes(const char*& at, T& value) {
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
}

/// Puts a text (at most 4 GiB of it) at `at` as its length and its bytes.
inline void putText(char*& at, std::string_view text) {
  auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX));
  putBytes(at, length);
  if (length != 0) std::memcpy(at, text.data(), length);  // an empty view may have no data at all
  at += length;
}

/// The bytes `putText` takes for `text`.
inline std::size_t textBytes(std::string_view text) {
  return sizeof(std::uint32_t) + std::min<std::size_t>(text.size(), UINT32_MAX);
}

/// Takes a text put by `putText`: a view of it where it lies.
inline std::string_view takeText(const char*& at) {
  std::uint32_t length = 0;
  takeBytes(at, length);
  std::string_view text(at, length);
  at += length;
  return text;
}

/// Memory that packed bytes are written into at its end, grown as needed
/// and kept when emptied (`used` set to 0).
struct PackedBytes {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t used = 0;

  /// Room for `size` more bytes after the `used` ones.
  char* room(std::size_t size) {
    if (capacity - used < size) {
      std::size_t larger = std::max<std::size_t>({2 * capacity, used + size, std::size_t{1} << 16});
      auto grown = std::make_unique_for_overwrite<char[]>(larger);
      if (used != 0) std::memcpy(grown.get(), data.get(), used);
      data = std::move(grown);
      capacity = larger;
    }
    return data.get() + used;
  }

  /// The bytes up to `end`, written into the room, are used.
  void useTo(const char* end) { used = static_cast<std::size_t>(end - data.get()); }

  const char* begin() const { return data.get(); }
  const char* end() const { return data.get() + used; }
};

/// Bit for bit: -0 is not 0 here, so that a point left out because it
/// equals the last one comes back exactly.
inline bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline bool sameBits(const Point3& a, const Point3& b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}
