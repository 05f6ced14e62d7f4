/*
 * Reads fields off the front of a view, so the order of calls decides which bytes each gets.
 */
#include "fuzz_input.h"

#include <cmath>
#include <cstring>

FuzzInput fuzzInput(const std::uint8_t* data, std::size_t size) {
  return {std::string_view(reinterpret_cast<const char*>(data), size)};
}

std::uint8_t takeByte(FuzzInput& input) {
  if (input.rest.empty()) {
    return 0;
  }
  auto byte = static_cast<std::uint8_t>(input.rest.front());
  input.rest.remove_prefix(1);
  return byte;
}

float takeCoordinate(FuzzInput& input) {
  float value = 0.0f;
  if (input.rest.size() < sizeof value) {
    // One to three leftover bytes are dropped, so later reads give 0 too.
    input.rest = {};
    return value;
  }
  // The bytes may be unaligned for a float.
  std::memcpy(&value, input.rest.data(), sizeof value);
  input.rest.remove_prefix(sizeof value);
  // The dialogue turns an answer that is not finite into 0.
  return std::isfinite(value) ? value : 0.0f;
}
