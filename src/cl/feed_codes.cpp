#include "cl/feed_codes.h"

#include "cl/block_messages.h"
#include "cl/block_warnings.h"
#include "cl/cl_statements.h"
#include "state/converter_state.h"

namespace {

/// One band of feed codes: codes above `above` give (code - above) × scale.
struct FeedBand {
  double above;
  double scale;
};

// Highest band first; the first band a code lies above is its band.
constexpr FeedBand fourDigitBands[] = {{4700, 100}, {4600, 10}, {4500, 1}, {4400, 0.1}, {4300, 0.01}};
constexpr FeedBand threeDigitBands[] = {{700, 100}, {600, 10}, {500, 1}, {400, 0.1}, {300, 0.01}};
constexpr double fourDigitCodes = 4000;

template <std::size_t N>
std::optional<double> decodeInBands(double code, const FeedBand (&bands)[N]) {
  for (const FeedBand& band : bands) {
    if (code - band.above > 0) {
      return (code - band.above) * band.scale;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> decodeFeedCode(double code) {
  if (code == 0) {
    return 0.0;
  }
  if (code - fourDigitCodes > 0) {
    return decodeInBands(code, fourDigitBands);
  }
  return decodeInBands(code, threeDigitBands);
}

void writeFeedrate(ConverterState& state, double code) {
  std::optional<double> feed = decodeFeedCode(code);
  if (!feed) {
    reportBlockError(state, noteInvalidFeed);
  } else if (*feed > fastestFeed) {
    warnAboutBlock(state, noteFastFeed, {*feed});
  }
  double feedBefore = state.move.feed;
  bool givenBefore = state.move.feedGiven;
  state.move.feed = feed.value_or(code);
  state.move.feedGiven = true;
  state.move.feedChanged = true;
  if (!writeFedrat(state, feed.value_or(code))) {
    // The form left it out: the moves go on at the feed in force.
    state.move.feed = feedBefore;
    state.move.feedGiven = givenBefore;
    state.move.feedChanged = false;
  }
}
