// Choosing the feed code of a feed in mm/min.
#pragma once

/// A feed code for the part program and the feed the converter reads back from it.
struct FeedChoice {
  int code = 0;          ///< the F word, three digits
  double feed = 0.0;     ///< what the code decodes to, mm/min
  bool exact = false;    ///< `feed` is the feed asked for (to 1e-9 of it)
  bool clamped = false;  ///< the feed asked for lies above the largest code's feed
};

/// The largest feed a code gives (mm/min).
inline constexpr double largestCodedFeed = 9900.0;

/// The smallest one (mm/min).
inline constexpr double smallestCodedFeed = 0.01;

/// The code whose feed lies nearest to `feed` (mm/min, relative to it),
/// among the three-digit codes of two significant digits that never end in
/// 00: 301..399 give 0.01..0.99, 401..499 0.1..9.9, 501..599 1..99,
/// 601..699 10..990 and 701..799 100..9900 (459 feeds in all). Where two
/// codes give the same feed the one of the lower band is taken. A feed
/// above 9900 takes 9900 (`clamped`), one below 0.01 (zero included) takes 0.01.
FeedChoice chooseFeedCode(double feed);

/// The feed (mm/min) a code that `chooseFeedCode` gives stands for: its
/// mantissa (the last two digits, 1 to 99) times its band's scale; 0 for any
/// other code.
double feedOfCode(int code);
