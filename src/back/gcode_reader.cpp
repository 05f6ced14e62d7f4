#include "back/gcode_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <span>

#include "back/back_messages.h"

namespace {

/// A letter and its number's text (trivial to make: a line's room for words
/// is not filled in before use).
struct Word {
  char letter;
  const char* text;
  std::size_t length;
  std::string_view value() const { return {text, length}; }
};

/// Words a line may hold: far more than any CAM post writes in one.
constexpr std::size_t maxWords = 64;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

/// A G or M number as written without leading zeros ("01" is "1", "091.1" is "91.1").
std::string_view codeNumber(std::string_view value) {
  while (value.size() > 1 && value[0] == '0' && isDigit(value[1])) value.remove_prefix(1);
  return value;
}

GcodeLine refuse(std::string word, std::string_view why) {
  GcodeLine line;
  line.refused = std::move(word);
  line.why = why;
  return line;
}

std::string wordText(const Word& word) {
  return std::string(1, word.letter) + std::string(word.value());
}

/// How `cleanLine` takes each byte: kept as it is, in upper case, left out
/// (a blank), or the start of a comment.
constexpr std::array<char, 256> keptBytes = [] {
  std::array<char, 256> bytes{};
  for (std::size_t c = 0; c < bytes.size(); ++c) bytes[c] = static_cast<char>(c);
  for (std::size_t c = 'a'; c <= 'z'; ++c) bytes[c] = static_cast<char>(c - 'a' + 'A');
  return bytes;
}();
constexpr std::array<unsigned char, 256> byteKinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (unsigned char& kind : kinds) kind = 1;  // kept
  kinds[' '] = kinds['\t'] = kinds['\r'] = 0;  // left out
  kinds['('] = kinds[';'] = 2;                 // a comment
  return kinds;
}();

/// The line without comments and blanks, letters in upper case; false for an unclosed comment.
bool cleanLine(std::string_view line, std::string& text) {
  text.resize(line.size());
  char* out = text.data();
  std::size_t kept = 0;
  bool inComment = false;
  for (char c : line) {
    if (inComment) {
      inComment = c != ')';
      continue;
    }
    auto byte = static_cast<unsigned char>(c);
    unsigned char kind = byteKinds[byte];
    if (kind == 2) {
      if (c == ';') break;
      inComment = true;
      continue;
    }
    out[kept] = keptBytes[byte];
    kept += kind;
  }
  text.resize(kept);
  return !inComment;
}

/// The index of a letter among the words a line may hold once: X Y Z I J K R P F S T.
constexpr int onceIndex(char letter) {
  switch (letter) {
    case 'X': return 0;
    case 'Y': return 1;
    case 'Z': return 2;
    case 'I': return 3;
    case 'J': return 4;
    case 'K': return 5;
    case 'R': return 6;
    case 'P': return 7;
    case 'F': return 8;
    case 'S': return 9;
    case 'T': return 10;
    default: return -1;
  }
}

bool parseDouble(std::string_view text, double& value) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

/// A coordinate word whose number does not read: too far out, or no number.
GcodeLine refuseCoordinate(const Word& word) {
  double value = 0.0;
  bool far = parseDouble(word.value(), value) && std::fabs(value) >= largestCoordinate;
  return refuse(wordText(word), far ? backTexts::farCoordinate : backTexts::badNumber);
}

ExactLength magnitude(ExactLength value) {
  return value < 0 ? -value : value;
}

const ExactLength farthest = static_cast<ExactLength>(100000) * exactMillimetre;

}  // namespace

GcodeLine readGcodeLine(GcodeReader& reader, std::string_view line) {
  // Kept from line to line: no allocation once they have grown.
  thread_local std::string keptText;
  std::string& text = keptText;
  text.clear();
  std::array<Word, maxWords> wordRoom;
  std::size_t wordCount = 0;
  if (!cleanLine(line, text)) {
    return refuse("(", backTexts::unclosedComment);
  }
  if (text.empty() || text == "%") {
    return {};
  }
  // The words: a letter and its number.
  for (std::size_t at = 0; at < text.size();) {
    char letter = text[at];
    std::size_t start = ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    bool digits = false;
    for (; at < text.size() && (isDigit(text[at]) || text[at] == '.'); ++at)
      digits = digits || text[at] != '.';
    Word word{letter, text.data() + start, at - start};
    if (letter < 'A' || letter > 'Z') {
      return refuse(std::string(1, letter), backTexts::unknownWord);
    }
    if (!digits) {
      return refuse(wordText(word), backTexts::badNumber);
    }
    if (wordCount == wordRoom.size()) return refuse(wordText(word), backTexts::tooManyWords);
    wordRoom[wordCount++] = word;
  }
  std::span<const Word> words(wordRoom.data(), wordCount);

  GcodeReader next = reader;
  GcodeLine result;
  const Word* given[11] = {};
  int motion = -1;
  bool dwell = false;
  const Word* motionWord = nullptr;
  for (const Word& word : words) {
    int once = onceIndex(word.letter);
    if (once >= 0) {
      if (given[once] != nullptr) return refuse(wordText(word), backTexts::twiceInLine);
      given[once] = &word;
    }
    std::string_view code = codeNumber(word.value());
    switch (word.letter) {
      case 'N': break;
      case 'G':
        if (code == "0" || code == "1" || code == "2" || code == "3") {
          if (motionWord != nullptr) return refuse(wordText(word), backTexts::twiceInLine);
          motionWord = &word;
          motion = code[0] - '0';
        } else if (code == "4") {
          dwell = true;
        } else if (code == "17") {
          next.plane = ArcPlane::xy;
        } else if (code == "18") {
          next.plane = ArcPlane::zx;
        } else if (code == "19") {
          next.plane = ArcPlane::yz;
        } else if (code == "20" || code == "21") {
          next.inches = code == "20";
        } else if (code == "90" || code == "91") {
          next.incremental = code == "91";
        } else if (code != "40" && code != "49" && code != "80" && code != "94" && code != "54" &&
                   code != "91.1") {
          return refuse(wordText(word), backTexts::unknownWord);
        }
        break;
      case 'M':
        if (code == "2" || code == "30") {
          next.ended = true;
        } else if (code.size() == 1 && code[0] >= '3' && code[0] <= '9') {
          result.passedOver.push_back(wordText(word));
        } else {
          return refuse(wordText(word), backTexts::unknownWord);
        }
        break;
      case 'S':
      case 'T': result.passedOver.push_back(wordText(word)); break;
      case 'F':
      case 'X':
      case 'Y':
      case 'Z':
      case 'I':
      case 'J':
      case 'K':
      case 'R':
      case 'P': break;
      default: return refuse(wordText(word), backTexts::unknownWord);
    }
  }
  const Word* feed = given[onceIndex('F')];
  if (feed != nullptr) {
    double value = 0.0;
    if (!parseDouble(feed->value(), value) || value < 0.0)
      return refuse(wordText(*feed), backTexts::badNumber);
    next.feed = next.inches ? value * 25.4 : value;
  }
  if (motion >= 0) next.motion = motion;

  // The end point: the axis words in the units and distance mode now in force.
  ExactPoint end = next.position;
  bool anyAxis = false;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const Word* word = given[axis];
    if (word == nullptr) continue;
    std::optional<ExactLength> value = parseExactLength(word->value(), next.inches);
    if (!value) return refuseCoordinate(*word);
    end[axis] = next.incremental ? end[axis] + *value : *value;
    if (magnitude(end[axis]) >= farthest) return refuse(wordText(*word), backTexts::farCoordinate);
    anyAxis = true;
  }
  const Word* radius = given[onceIndex('R')];
  const Word* turns = given[onceIndex('P')];
  bool anyOffset = given[3] != nullptr || given[4] != nullptr || given[5] != nullptr;

  if (dwell) {
    if (turns == nullptr) return refuse("G4", backTexts::dwellWithoutTime);
    if (anyAxis || anyOffset || radius != nullptr) return refuse("G4", backTexts::cannotMove);
    double seconds = 0.0;
    if (!parseDouble(turns->value(), seconds) || seconds < 0.0)
      return refuse(wordText(*turns), backTexts::badNumber);
    SourceMove move;
    move.kind = SourceMoveKind::dwell;
    move.end = next.position;
    move.dwellSeconds = seconds;
    result.move = move;
    reader = next;
    return result;
  }
  bool arcMode = next.motion == 2 || next.motion == 3;
  // The first word that only an arc can use (I, J, K, R, P), for a block that makes none.
  auto arcWordOfNoArc = [&]() -> const Word* {
    if (anyOffset) return given[3] ? given[3] : given[4] ? given[4] : given[5];
    return radius != nullptr ? radius : turns;
  };
  if (!anyAxis) {
    if (motionWord != nullptr && arcMode && (anyOffset || radius != nullptr)) {
      return refuse(wordText(*motionWord), backTexts::cannotMove);  // an arc without axis words
    }
    if (const Word* stray = arcWordOfNoArc()) {
      return refuse(wordText(*stray), backTexts::cannotMove);
    }
    reader = next;
    return result;
  }
  if (next.motion < 0) return refuse(wordText(*given[given[0] ? 0 : given[1] ? 1 : 2]), backTexts::noMotion);
  SourceMove move;
  move.end = end;
  move.feed = next.feed;
  move.plane = next.plane;
  if (!arcMode) {
    if (const Word* stray = arcWordOfNoArc()) {
      return refuse(wordText(*stray), backTexts::cannotMove);
    }
    move.kind = next.motion == 0 ? SourceMoveKind::rapid : SourceMoveKind::line;
    result.move = move;
    next.position = end;
    reader = next;
    return result;
  }

  // An arc: its centre from the offsets (from the start point) or from R.
  move.kind = SourceMoveKind::arc;
  move.clockwise = next.motion == 2;
  std::array<int, 3> axes = planeAxes(next.plane);
  auto u = static_cast<std::size_t>(axes[0]);
  auto v = static_cast<std::size_t>(axes[1]);
  auto normal = static_cast<std::size_t>(axes[2]);
  if (given[3 + normal] != nullptr) return refuse(wordText(*given[3 + normal]), backTexts::arcOffPlane);
  if (turns != nullptr) {
    double count = 0.0;
    if (!parseDouble(turns->value(), count) || count < 1.0 || count != std::floor(count) || count > 1000.0) {
      return refuse(wordText(*turns), backTexts::badTurns);
    }
    move.turns = static_cast<int>(count);
  }
  const ExactPoint& start = next.position;
  move.centre = start;
  if (anyOffset) {
    if (radius != nullptr) return refuse(wordText(*radius), backTexts::twiceInLine);
    for (std::size_t axis : {u, v}) {
      const Word* offset = given[3 + axis];
      if (offset == nullptr) continue;
      std::optional<ExactLength> value = parseExactLength(offset->value(), next.inches);
      if (!value) return refuseCoordinate(*offset);
      move.centre[axis] = start[axis] + *value;
      if (magnitude(move.centre[axis]) >= farthest)
        return refuse(wordText(*offset), backTexts::farCoordinate);
    }
  } else if (radius != nullptr) {
    std::optional<ExactLength> exactRadius = parseExactLength(radius->value(), next.inches);
    if (!exactRadius) return refuse(wordText(*radius), backTexts::badNumber);
    double r = toMillimetres(*exactRadius);
    double su = toMillimetres(start[u]), sv = toMillimetres(start[v]);
    double du = toMillimetres(end[u] - start[u]), dv = toMillimetres(end[v] - start[v]);
    double chord = std::hypot(du, dv);
    if (chord == 0.0) return refuse(wordText(*radius), backTexts::fullCircleWithR);
    double halfChord = chord / 2.0;
    double heightSquared = r * r - halfChord * halfChord;
    if (heightSquared < 0.0 && halfChord - std::fabs(r) > 0.002) {
      return refuse(wordText(*radius), backTexts::arcRadiusTooSmall);
    }
    double height = std::sqrt(std::max(heightSquared, 0.0));
    // The centre lies left of the chord for a counter-clockwise arc of at
    // most a half turn (R > 0), right of it for a clockwise one; R < 0 flips.
    double side = (move.clockwise ? -1.0 : 1.0) * (r < 0.0 ? -1.0 : 1.0);
    double cu = su + du / 2.0 + side * height * (-dv / chord);
    double cv = sv + dv / 2.0 + side * height * (du / chord);
    move.centre[u] = fromMillimetres(cu);
    move.centre[v] = fromMillimetres(cv);
  } else {
    return refuse(motionWord != nullptr ? wordText(*motionWord) : "G" + std::to_string(next.motion),
                  backTexts::arcWithoutCentre);
  }
  result.move = move;
  next.position = end;
  reader = next;
  return result;
}
