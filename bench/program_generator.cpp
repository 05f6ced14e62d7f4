#include "program_generator.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr long boxHalfWidth = 40000;  // input units: the tool stays within ±400 mm
constexpr long longestMove = 3000;    // input units, per axis of a linear move

/// splitmix64: small, fast and the same on every platform.
std::uint64_t nextRandom(GeneratorState& state) {
  std::uint64_t z = (state.random += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

/// A whole number from `low` to `high`, both included.
long pick(GeneratorState& state, long low, long high) {
  auto span = static_cast<std::uint64_t>(high - low + 1);
  return low + static_cast<long>(nextRandom(state) % span);
}

bool chance(GeneratorState& state, long percent) {
  return pick(state, 0, 99) < percent;
}

void appendWord(std::string& text, char letter, long value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.push_back(letter);
  text.append(digits, result.ptr);
}

/// An increment that keeps a coordinate inside the box: near an edge it
/// turns back toward the origin.
long keepInside(long position, long increment) {
  long end = position + increment;
  return end > boxHalfWidth || end < -boxHalfWidth ? -increment : increment;
}

/// A nonzero increment of at most `longest` either way.
long pickIncrement(GeneratorState& state, long longest) {
  long magnitude = pick(state, 1, longest);
  return chance(state, 50) ? magnitude : -magnitude;
}

/// A feed code of any valid band: 301..799 without the x00 codes, and the
/// four-digit 4301..4799; an invalid code (below 300) when asked for.
long pickFeedCode(GeneratorState& state) {
  if (state.invalidFeeds) {
    return pick(state, 1, 299);
  }
  long within = pick(state, 1, 99);
  long band = pick(state, 3, 7);
  return chance(state, 20) ? (40 + band) * 100 + within : band * 100 + within;
}

/// G01 is written when the motion mode changes to it, G02 and G03 on every
/// arc, as programs usually have them.
void appendMotionWord(GeneratorState& state, std::string& text, int motion) {
  if (state.motion != motion || motion != 1) {
    text.append(motion == 1 ? "G01" : motion == 2 ? "G02" : "G03");
    state.motion = motion;
  }
}

void appendFeedSometimes(GeneratorState& state, std::string& text) {
  if (state.invalidFeeds || chance(state, 12)) {
    appendWord(text, 'F', pickFeedCode(state));
  }
}

void appendLinearMove(GeneratorState& state, std::string& text, bool withXy, bool withZ) {
  appendMotionWord(state, text, 1);
  if (withXy) {
    long dx = keepInside(state.x, pickIncrement(state, longestMove));
    long dy = keepInside(state.y, pickIncrement(state, longestMove));
    state.x += dx;
    state.y += dy;
    appendWord(text, 'X', dx);
    appendWord(text, 'Y', dy);
  }
  if (withZ) {
    long dz = keepInside(state.z, pickIncrement(state, longestMove / 4));
    state.z += dz;
    appendWord(text, 'Z', dz);
  }
  appendFeedSometimes(state, text);
}

struct Point {
  long x, y;
};

/// The point a quarter turn further counter-clockwise about the origin.
Point turnQuarter(Point p) {
  return {-p.y, p.x};
}

/// The second coordinate of a point of the circle about the origin, rounded
/// to whole input units (sqrt is correctly rounded: the same program on every
/// machine).
long otherCoordinate(long radius, long p) {
  return std::lround(std::sqrt(static_cast<double>(radius * radius - p * p)));
}

/// A one-quadrant arc. In the first quadrant, counter-clockwise travel goes
/// from (p1, q1) to (p2, q2) with p1 > p2; the other quadrants are that arc
/// turned about the centre, and clockwise travel goes the other way. I and J
/// are the unsigned distances from the start point to the centre.
void appendArc(GeneratorState& state, std::string& text) {
  long radius = pick(state, 500, 5000);
  long p1 = pick(state, radius / 8, radius);
  long p2 = pick(state, 0, p1 - radius / 8);
  bool clockwise = chance(state, 50);
  Point start{p1, otherCoordinate(radius, p1)};
  Point end{p2, otherCoordinate(radius, p2)};
  if (clockwise) {
    std::swap(start, end);
  }
  for (long turns = pick(state, 0, 3); turns > 0; --turns) {
    start = turnQuarter(start);
    end = turnQuarter(end);
  }
  long dx = end.x - start.x;
  long dy = end.y - start.y;
  if (keepInside(state.x, dx) != dx || keepInside(state.y, dy) != dy) {
    appendLinearMove(state, text, true, false);  // the arc would leave the box
    return;
  }
  appendMotionWord(state, text, clockwise ? 2 : 3);
  if (state.fullCircles) {
    appendWord(text, 'Z', 0);  // a move, but no X or Y travel: refused with two messages
    appendWord(text, 'I', radius);
    return;
  }
  state.x += dx;
  state.y += dy;
  appendWord(text, 'X', dx);
  appendWord(text, 'Y', dy);
  if (chance(state, 10)) {
    long dz = keepInside(state.z, pick(state, 1, 200));
    state.z += dz;
    appendWord(text, 'Z', dz);
  }
  if (start.x != 0) {
    appendWord(text, 'I', std::labs(start.x));
  }
  if (start.y != 0) {
    appendWord(text, 'J', std::labs(start.y));
  }
  appendFeedSometimes(state, text);
}

void appendFirstBlockWords(GeneratorState& state, std::string& text) {
  text.append("G17G01");
  state.motion = 1;
  appendWord(text, 'F', pickFeedCode(state));
  text.append("M03S800T1");
}

/// The words after N of every block but the first.
void appendBlockWords(GeneratorState& state, std::string& text) {
  long kind = pick(state, 0, 99);
  if (kind < 50) {
    appendLinearMove(state, text, true, chance(state, 15));
  } else if (kind < 60) {
    appendLinearMove(state, text, false, true);
  } else if (kind < 90) {
    appendArc(state, text);
  } else if (kind < 92) {
    text.append("G04");
    appendWord(text, 'X', pick(state, 10, 500));  // a dwell: its X is the time
  } else if (kind < 94) {
    appendWord(text, 'S', pick(state, 2, 40) * 100);
    text.append("M03");
  } else if (kind < 95) {
    appendWord(text, 'T', pick(state, 1, 12));
    text.append("M06");
  } else if (kind < 97) {
    text.append(chance(state, 50) ? "M08" : "M09");
  } else {
    appendLinearMove(state, text, true, true);
  }
}

}  // namespace

GeneratorState startGenerator(std::uint64_t seed, bool invalidFeeds, bool fullCircles) {
  GeneratorState state;
  state.random = seed;
  state.invalidFeeds = invalidFeeds;
  state.fullCircles = fullCircles;
  return state;
}

void appendBlock(GeneratorState& state, std::string& text) {
  ++state.blockNumber;
  appendWord(text, 'N', state.blockNumber);
  if (state.blockNumber == 1) {
    appendFirstBlockWords(state, text);
  } else {
    appendBlockWords(state, text);
  }
  text.append("\r\n");
}

std::string generatePartProgram(long blocks, std::uint64_t seed) {
  GeneratorState state = startGenerator(seed, false);
  std::string text;
  for (long i = 0; i < blocks; ++i) {
    appendBlock(state, text);
  }
  return text;
}
