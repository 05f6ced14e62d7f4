// Plain values packed one after another as their bytes: the picture's
// batches and its spill, written and read by one process only.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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

/// Bit for bit: -0 is not 0 here, so that a point left out because it
/// equals the last one comes back exactly.
inline bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline bool sameBits(const Point3& a, const Point3& b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}
