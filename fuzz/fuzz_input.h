// Taking fuzzer bytes apart: leading fields, then the text that follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// The bytes of one fuzzer run, consumed from the front.
struct FuzzInput {
  std::string_view rest;
};

/// A view of the fuzzer's bytes.
FuzzInput fuzzInput(const std::uint8_t* data, std::size_t size);

/// The next byte, or 0 when none is left.
std::uint8_t takeByte(FuzzInput& input);

/// The next four bytes as a float, as the dialogue could have read it: a
/// value that is not finite (or missing bytes) gives 0.
float takeCoordinate(FuzzInput& input);
