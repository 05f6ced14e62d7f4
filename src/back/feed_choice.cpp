#include "back/feed_choice.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

/// One band of codes: code = band × 100 + mantissa, feed = mantissa × scale.
struct Band {
  int band;
  double scale;
};

constexpr std::array<Band, 5> bands{{{3, 0.01}, {4, 0.1}, {5, 1.0}, {6, 10.0}, {7, 100.0}}};

/// The feed of a code as the converter decodes it: (code − base) × scale.
double decoded(const Band& band, int mantissa) {
  return static_cast<double>(mantissa) * band.scale;
}

}  // namespace

FeedChoice chooseFeedCode(double feed) {
  FeedChoice best;
  double bestError = std::numeric_limits<double>::infinity();
  bool clamped = feed > largestCodedFeed;
  double wanted = clamped ? largestCodedFeed : feed;
  if (!(wanted >= smallestCodedFeed)) {
    wanted = smallestCodedFeed;  // also a nan
  }
  for (const Band& band : bands) {
    // The mantissas either side of the feed in this band.
    double m = std::floor(wanted / band.scale);
    for (double candidate : {m, m + 1.0}) {
      if (candidate < 1.0 || candidate > 99.0) continue;
      int mantissa = static_cast<int>(candidate);
      double value = decoded(band, mantissa);
      double error = std::fabs(value - wanted) / wanted;
      if (error < bestError - 1e-12) {
        bestError = error;
        best.code = band.band * 100 + mantissa;
        best.feed = value;
      }
    }
  }
  best.clamped = clamped;
  best.exact = !clamped && std::fabs(best.feed - feed) <= 1e-9 * feed;
  return best;
}

double feedOfCode(int code) {
  int mantissa = code % 100;
  for (const Band& band : bands) {
    if (code / 100 == band.band && mantissa >= 1) return decoded(band, mantissa);
  }
  return 0.0;
}
