// Fuzzer of the number formatting: `formatFixed` against a plain reading of
// its rule (the 17 significant digits of the value as printf gives them, cut
// after the last decimal and rounded half up in magnitude). The first byte
// picks the decimals (1, 2 or 4) and how the value is made: from its bits, or as an
// integer over a power of ten, which reaches the halfway cases (2.675, 1.005).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cl/number_format.h"
#include "fuzz_input.h"

namespace {

/// Adds one to a decimal digit string, growing it when the carry runs out.
void increment(std::string& digits) {
  for (auto at = digits.rbegin(); at != digits.rend(); ++at) {
    if (*at != '9') {
      ++*at;
      return;
    }
    *at = '0';
  }
  digits.insert(digits.begin(), '1');
}

std::string referenceFixed(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  std::string sign = value < 0.0 ? "-" : "";
  double magnitude = std::fabs(value);
  if (std::isinf(magnitude)) return sign + "inf";
  std::string units = "0";  // |value| x 10^decimals, rounded, as digits
  if (magnitude != 0.0) {
    char expansion[40];
    std::snprintf(expansion, sizeof expansion, "%.16e", magnitude);
    std::string digits = std::string(1, expansion[0]) + std::string(expansion + 2, 16);
    int kept = std::atoi(expansion + 19) + 1 + decimals;  // digits before the cut
    if (kept >= 17) {
      units = digits + std::string(static_cast<std::size_t>(kept - 17), '0');
    } else if (kept >= 0) {
      units = "0" + digits.substr(0, static_cast<std::size_t>(kept));
      if (digits[static_cast<std::size_t>(kept)] >= '5') increment(units);
    }
  }
  units.erase(0, std::min(units.find_first_not_of('0'), units.size()));
  auto width = static_cast<std::size_t>(decimals) + 1;
  if (units.size() < width) units.insert(0, width - units.size(), '0');
  units.insert(units.size() - static_cast<std::size_t>(decimals), ".");
  return sign + units;
}

double takeDouble(FuzzInput& input) {
  double value = 0.0;
  if (input.rest.size() >= sizeof value) std::memcpy(&value, input.rest.data(), sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input = fuzzInput(data, size);
  std::uint8_t mode = takeByte(input);
  constexpr int decimalsOf[] = {1, 2, 4, 2};
  int decimals = decimalsOf[mode & 3];
  double value = takeDouble(input);
  if ((mode & 4) != 0) {
    std::int64_t numerator = 0;
    std::memcpy(&numerator, &value, sizeof numerator);
    value = static_cast<double>(numerator % 100'000'000'000'000) / std::pow(10.0, (mode >> 3) % 16);
  }
  char written[maxFixedLength];
  std::string actual(written, formatFixed(value, decimals, written));
  std::string expected = referenceFixed(value, decimals);
  if (actual != expected) {
    std::fprintf(stderr, "formatFixed(%.17g, %d) gave %s, the rule gives %s\n", value, decimals,
                 actual.c_str(), expected.c_str());
    std::abort();
  }
  return 0;
}
