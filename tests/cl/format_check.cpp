/*
 * Compares a fixed-decimal formatter with a digit-by-digit reference over large numbered classes
 * of doubles. checkFormatClass splits a class's item numbers into chunks that its threads claim
 * from an atomic counter; compareItem turns each number into one or more doubles, and Comparer
 * formats each both ways and tallies the differences. Values depend only on the item number, so
 * threads share no generator state, and each thread's tally is merged under a mutex once it finds
 * no more chunks.
 */
#include "format_check.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "cl/arc_move.h"
#include "cl/number_format.h"

namespace {

constexpr std::uint64_t allFloats = std::uint64_t{1} << 32;
constexpr std::uint64_t midpointCount = 30'000'000;
constexpr int midpointNeighbours = 16;
constexpr std::uint64_t randomCount = 1'000'000'000;
constexpr std::uint64_t arcCount = 100'000'000;
constexpr std::size_t examplesKept = 5;

// Each step can be undone on 64 bits, so different inputs give different outputs.
std::uint64_t splitMix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15u;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

struct Comparer {
  FormatUnderTest formatter;
  FormatTally tally;

  // The texts must match in length and in every byte, so -0.00 against 0.00 counts as a mismatch.
  // Mismatches past the first few are still counted but no longer described.
  void compare(double value, int decimals) {
    char fast[maxFixedLength];
    char reference[maxFixedLength];
    std::size_t fastLength = formatter == FormatUnderTest::fast
                                 ? formatFixed(value, decimals, fast)
                                 : formatFixedWithoutWindow(value, decimals, fast);
    std::size_t referenceLength = formatFixedByDigits(value, decimals, reference);
    ++tally.compared;
    if (fastLength == referenceLength && std::memcmp(fast, reference, fastLength) == 0) {
      return;
    }
    ++tally.mismatches;
    if (tally.examples.size() < examplesKept) {
      char text[2 * maxFixedLength + 100];
      std::snprintf(text, sizeof text,
                    "%.17g (bits %016" PRIx64 ") with %d decimals: %.*s, by the digits %.*s", value,
                    std::bit_cast<std::uint64_t>(value), decimals, static_cast<int>(fastLength), fast,
                    static_cast<int>(referenceLength), reference);
      tally.examples.emplace_back(text);
    }
  }
};

/// The double nearest (k + 1/2) / 10^decimals and its neighbours, both signs.
void compareMidpoint(Comparer& comparer, std::uint64_t k, int decimals) {
  // The scale is 2 x 10^decimals, because (k + 1/2) / 10^d equals (2k + 1) / (2 x 10^d): k = 0
  // with 2 decimals gives 1 / 200 = 0.005. Numerator and scale are both exact as doubles, which
  // leaves the division as the only rounding.
  double scale = decimals == 1 ? 20.0 : (decimals == 2 ? 200.0 : 20000.0);
  double midpoint = static_cast<double>(2 * k + 1) / scale;  // one rounding: the nearest double
  // Stepping the bit pattern by one moves to the adjacent double. Even the smallest midpoint,
  // 0.00005, is far more than 16 steps from zero, so the sign and the ordering hold.
  auto bits = std::bit_cast<std::int64_t>(midpoint);
  for (int step = -midpointNeighbours; step <= midpointNeighbours; ++step) {
    double value = std::bit_cast<double>(bits + step);
    comparer.compare(value, decimals);
    comparer.compare(-value, decimals);
  }
}

/// A double with random significand bits and an exponent from a little below
/// to a little above the short way's range: -11 to 44 with 1 or 2 decimals,
/// -17 to 40 with 4.
void compareRandom(Comparer& comparer, std::uint64_t index) {
  // One random word is cut into separate fields: bits 0 to 51 are the significand, 55 and 56
  // choose the decimals, 57 is the sign and 58 to 63 give the exponent.
  std::uint64_t r = splitMix(index);
  constexpr int decimalChoices[] = {1, 2, 4, 4};
  int decimals = decimalChoices[r >> 55 & 3];
  std::uint64_t lowest = decimals == 4 ? 1023 - 17 : 1023 - 11;
  // Six bits give 0 to 63 and the remainder folds them into 0 to 57, so the six lowest exponents
  // come up twice as often as the others.
  std::uint64_t exponent = lowest + (r >> 58) % 58;
  std::uint64_t bits = (r & ((std::uint64_t{1} << 52) - 1)) | (exponent << 52) | ((r >> 57 & 1) << 63);
  comparer.compare(std::bit_cast<double>(bits), decimals);
}

/// An input word as the converter keeps it: a float of 0.01 mm, in mm.
double millimetres(std::uint64_t r, std::uint64_t range) {
  auto units = static_cast<float>(static_cast<double>(r % range));
  return static_cast<double>(units) * 0.01;
}

/// A one-quadrant arc from random I, J and positions: its radius and its
/// angles in degrees by every formula of the arc writer
/// ((180 x radians) / 3.14159265, the turns from that half turn).
void compareArc(Comparer& comparer, std::uint64_t index) {
  constexpr double halfTurn = legacyHalfTurn;
  constexpr double quarterTurn = 1.570796325;
  constexpr double threeQuarterTurns = 4.7123889750000005;
  constexpr double fullTurn = 6.2831853;
  std::uint64_t r1 = splitMix(index);
  std::uint64_t r2 = splitMix(r1);
  std::uint64_t r3 = splitMix(r2);
  std::uint64_t range = std::uint64_t{1} << (8 + r1 % 20);  // radii from 0.01 mm to 1.3 km
  double a = std::fabs(millimetres(r1 >> 8, range));
  double b = std::fabs(millimetres(r2 >> 8, range));
  double prevX = millimetres(r3, 100'000'000) - millimetres(r3 >> 32, 100'000'000);
  double prevY = millimetres(r2 >> 30, 100'000'000) - millimetres(r1 >> 34, 100'000'000);
  double curX = prevX + millimetres(r3 >> 20, range);
  double curY = prevY - millimetres(r3 >> 40, range);
  double cx = prevX - a;
  double cy = prevY - b;
  double radius = std::sqrt(a * a + b * b);
  comparer.compare(radius, 2);
  comparer.compare(radius, 4);
  comparer.compare(cx, 4);
  comparer.compare(cy, 4);
  comparer.compare(cx - prevX, 4);
  // A zero a with a nonzero b divides to infinity, which atan turns into a quarter turn. Only 0 /
  // 0 gives a NaN, which the loop below replaces with 0.
  double alpha = std::atan(b / a);
  double beta = std::fabs(std::atan((curY - cy) / (curX - cx)));
  for (double angle : {alpha, beta}) {
    if (std::isnan(angle)) {
      angle = 0.0;
    }
    // Six formulas for each of two angles give 12 values, which with the five lengths above make
    // the 17 that valuesPerItem reports; the two must change together.
    for (double radians :
         {angle, halfTurn - angle, angle + halfTurn, fullTurn - angle, quarterTurn, threeQuarterTurns}) {
      comparer.compare((180.0 * radians) / halfTurn, 2);
    }
  }
}

void compareItem(Comparer& comparer, FormatClass values, std::uint64_t index) {
  switch (values) {
    case FormatClass::floatBits2:
      comparer.compare(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(index))), 2);
      break;
    case FormatClass::floatBits1:
      comparer.compare(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(index))), 1);
      break;
    case FormatClass::floatBits4:
      comparer.compare(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(index))), 4);
      break;
    case FormatClass::floatHundredths:
      comparer.compare(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(index))) * 0.01,
                       2);
      break;
    case FormatClass::floatHundredths4:
      comparer.compare(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(index))) * 0.01,
                       4);
      break;
    case FormatClass::midpoints2: compareMidpoint(comparer, index, 2); break;
    case FormatClass::midpoints1: compareMidpoint(comparer, index, 1); break;
    case FormatClass::midpoints4: compareMidpoint(comparer, index, 4); break;
    case FormatClass::randomDoubles: compareRandom(comparer, index); break;
    case FormatClass::arcValues: compareArc(comparer, index); break;
  }
}

/// How many values one item of the class compares.
std::uint64_t valuesPerItem(FormatClass values) {
  switch (values) {
    case FormatClass::midpoints2:
    case FormatClass::midpoints1:
    case FormatClass::midpoints4: return 2 * (2 * midpointNeighbours + 1);
    case FormatClass::arcValues: return 17;
    default: return 1;
  }
}

}  // namespace

const char* formatClassName(FormatClass values) {
  switch (values) {
    case FormatClass::floatBits2: return "every float, 2 decimals";
    case FormatClass::floatBits1: return "every float, 1 decimal";
    case FormatClass::floatBits4: return "every float, 4 decimals";
    case FormatClass::floatHundredths: return "every float x 0.01, 2 decimals";
    case FormatClass::floatHundredths4: return "every float x 0.01, 4 decimals";
    case FormatClass::midpoints2: return "around (k + 1/2) / 100, k < 3e7";
    case FormatClass::midpoints1: return "around (k + 1/2) / 10, k < 3e7";
    case FormatClass::midpoints4: return "around (k + 1/2) / 10^4, k < 3e7";
    case FormatClass::randomDoubles: return "random doubles, 1, 2 and 4 decimals";
    case FormatClass::arcValues: return "arc radii, centres and degrees";
  }
  return "";
}

std::uint64_t formatClassItems(FormatClass values) {
  switch (values) {
    case FormatClass::floatBits2:
    case FormatClass::floatBits1:
    case FormatClass::floatBits4:
    case FormatClass::floatHundredths:
    case FormatClass::floatHundredths4: return allFloats;
    case FormatClass::midpoints2:
    case FormatClass::midpoints1:
    case FormatClass::midpoints4: return midpointCount;
    case FormatClass::randomDoubles: return randomCount;
    case FormatClass::arcValues: return arcCount;
  }
  return 0;
}

FormatTally checkFormatClass(FormatClass values, FormatUnderTest formatter, std::uint64_t sample,
                             unsigned threads) {
  std::uint64_t size = formatClassItems(values);
  // Rounds up to whole items: a sample of 1000 midpoint values becomes (1000 + 65) / 66 = 16
  // items, which is 1056 values.
  std::uint64_t items = (sample + valuesPerItem(values) - 1) / valuesPerItem(values);
  bool whole = sample == 0 || items >= size;
  std::uint64_t count = whole ? size : items;
  constexpr std::uint64_t chunk = 1 << 16;
  std::atomic<std::uint64_t> nextChunk{0};
  std::mutex merging;
  FormatTally total;
  auto work = [&] {
    Comparer comparer{formatter, {}};
    for (;;) {
      // Each claim takes the next 65536 items, so no item number is handed out twice. The last
      // chunk is cut at count, and a start at or past it ends the thread's loop.
      std::uint64_t begin = nextChunk.fetch_add(chunk);
      if (begin >= count) {
        break;
      }
      std::uint64_t end = std::min(count, begin + chunk);
      for (std::uint64_t i = begin; i < end; ++i) {
        // A sample hashes the running number, so it is the same on every run with whatever number
        // of threads, though an item may be drawn more than once.
        compareItem(comparer, values, whole ? i : splitMix(i ^ 0x5eed) % size);
      }
    }
    // Each thread may bring up to five examples, so the limit is applied again here; which ones
    // remain depends on the order in which the threads finish.
    std::lock_guard lock(merging);
    total.compared += comparer.tally.compared;
    total.mismatches += comparer.tally.mismatches;
    for (std::string& example : comparer.tally.examples) {
      if (total.examples.size() < examplesKept) {
        total.examples.push_back(std::move(example));
      }
    }
  };
  std::vector<std::thread> workers;
  // Starts at 1 because the calling thread does a share itself; a count of 0 is treated as 1.
  for (unsigned t = 1; t < std::max(threads, 1u); ++t) {
    workers.emplace_back(work);
  }
  work();
  // The workers hold references to this function's locals, so they must end before it returns.
  for (std::thread& worker : workers) {
    worker.join();
  }
  return total;
}
