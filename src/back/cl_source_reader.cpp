/*
 * Turns a CL file into source moves one statement at a time, with the reader object carrying the
 * state between calls: position, units, feed, a pending RAPID and a pending circle. Statements
 * must therefore come in file order. CIRCLE/ and ARCSLP/ only store an arc, which the next GOTO/
 * completes with its end point and feed; FEDRAT/, RAPID and UNITS/ likewise only change state. A
 * call gives back an empty line, a move, a refusal with its word and reason, or the name of a
 * statement passed over.
 */
#include "back/cl_source_reader.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "back/back_messages.h"

namespace {

// Pi cut to eight decimals, about 3.6e-9 short; used only to turn the ARCSLP/ start angle into
// radians.
constexpr double legacyHalfTurnValue = 3.14159265;  // the ARCSLP angles' half turn

SourceLine refuse(std::string word, std::string_view why) {
  SourceLine line;
  line.refused = std::move(word);
  line.why = why;
  return line;
}

/// The statement's fields after its '/', upper case, blanks removed.
std::vector<std::string> fieldsOf(std::string_view rest) {
  // Starts with one empty field, so text without a comma gives one field and "1,,2" gives three,
  // the middle one empty.
  std::vector<std::string> fields(1);
  for (char c : rest) {
    if (c == ',') {
      fields.emplace_back();
    } else if (c != ' ' && c != '\t' && c != '\r') {
      fields.back().push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
  }
  return fields;
}

// Looks at the characters only: a digit must be present and no letter, so "1E5" is no number while
// "1-2" passes and is left to the parser.
bool isNumber(const std::string& field) {
  return !field.empty() && field.find_first_of("0123456789") != std::string::npos &&
         field.find_first_not_of("+-.0123456789") == std::string::npos;
}

double numberOf(const std::string& field);

/// The numbers among the fields, exact; false when one does not read, and
/// then `far` tells whether it is a number too far out.
bool lengthsOf(const std::vector<std::string>& fields, bool inches, std::vector<ExactLength>& lengths,
               bool& far) {
  lengths.clear();
  far = false;
  for (const std::string& field : fields) {
    // Words are skipped, not refused, so callers must check how many lengths came out.
    if (!isNumber(field)) continue;
    std::string_view text = field;
    if (text.starts_with('+')) text.remove_prefix(1);
    std::optional<ExactLength> value = parseExactLength(text, inches);
    if (!value) {
      // The failed field is read again as a double only to choose between the two refusal
      // messages.
      far = std::fabs(numberOf(field)) >= largestCoordinate;
      return false;
    }
    lengths.push_back(*value);
  }
  return true;
}

double numberOf(const std::string& field) {
  double value = 0.0;
  std::string_view text = field;
  // `std::from_chars` accepts a minus but no plus; with "+5" the value would stay 0.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The limit itself counts as too far. It is tested on finished points, since a GODLTA/ sum can
// pass it although each increment is small.
const ExactLength farthest = static_cast<ExactLength>(100000) * exactMillimetre;

bool tooFar(const ExactPoint& point) {
  for (ExactLength value : point) {
    if ((value < 0 ? -value : value) >= farthest) return true;
  }
  return false;
}

}  // namespace

SourceLine readClStatement(ClSourceReader& reader, std::string_view statement) {
  std::string text;
  for (char c : statement) {
    if (c != '\r') text.push_back(c);
  }
  std::size_t begin = text.find_first_not_of(" \t");
  // The test for an empty line must come first: `compare` throws when given `npos` as its
  // position.
  if (begin == std::string::npos || text.compare(begin, 2, "$$") == 0 ||
      text.compare(begin, 6, "2 3 ##") == 0) {
    return {};
  }
  std::string_view body = std::string_view(text).substr(begin);
  std::size_t slash = body.find('/');
  std::string major;
  for (char c : body.substr(0, slash)) {
    if (c != ' ' && c != '\t') major.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  std::vector<std::string> fields =
      slash == std::string_view::npos ? std::vector<std::string>{} : fieldsOf(body.substr(slash + 1));
  std::vector<ExactLength> lengths;
  if (major == "PARTNO" || major == "FINI" || major == "END") {
    reader.ended = major != "PARTNO";
    return {};
  }
  // Comments, blank lines and PARTNO, FINI or END have returned before this; even a FEDRAT/
  // between circle and GOTO/ is refused.
  if (reader.circle && major != "GOTO") {
    return refuse(major, backTexts::circleWithoutEnd);
  }
  if (major == "UNITS") {
    if (fields.size() == 1 && (fields[0] == "MM" || fields[0] == "INCHES")) {
      reader.inches = fields[0] == "INCHES";
      return {};
    }
    return refuse("UNITS/" + (fields.empty() ? std::string() : fields[0]), backTexts::unknownWord);
  }
  if (major == "RAPID") {
    // Holds until the next move, which clears it; the stored feed is untouched and serves the line
    // after.
    reader.rapidNext = true;
    return {};
  }
  if (major == "FEDRAT") {
    for (const std::string& field : fields) {
      if (isNumber(field)) {
        double feed = numberOf(field);
        bool perInch = false;
        // The unit may stand before or after the number, so all fields are searched. 10 with IPM,
        // or under UNITS/INCHES, becomes 254 mm/min.
        for (const std::string& unit : fields) perInch = perInch || unit == "IPM";
        reader.feed = perInch || reader.inches ? feed * 25.4 : feed;
        return {};
      }
    }
    return refuse("FEDRAT", backTexts::badNumber);
  }
  if (major == "CIRCLE") {
    bool far = false;
    // Seven numbers: centre, axis, radius. The radius is counted but not used, as the centre and
    // the end points already fix it.
    if (!lengthsOf(fields, reader.inches, lengths, far) || lengths.size() != 7) {
      return refuse("CIRCLE", far ? backTexts::farCoordinate : backTexts::badNumber);
    }
    // The axis is read as lengths and so scaled in an inch program, which does not matter: only
    // zeros and signs are used. 0,0,-1 gives a clockwise arc in XY.
    double axis[3] = {toMillimetres(lengths[3]), toMillimetres(lengths[4]), toMillimetres(lengths[5])};
    SourceMove arc;
    arc.kind = SourceMoveKind::arc;
    arc.centre = {lengths[0], lengths[1], lengths[2]};
    if (axis[0] == 0.0 && axis[1] == 0.0 && axis[2] != 0.0) {
      arc.plane = ArcPlane::xy, arc.clockwise = axis[2] < 0.0;
    } else if (axis[0] == 0.0 && axis[2] == 0.0 && axis[1] != 0.0) {
      arc.plane = ArcPlane::zx, arc.clockwise = axis[1] < 0.0;
    } else if (axis[1] == 0.0 && axis[2] == 0.0 && axis[0] != 0.0) {
      arc.plane = ArcPlane::yz, arc.clockwise = axis[0] < 0.0;
    } else {
      return refuse("CIRCLE", backTexts::cannotMove);  // an axis slanted to the planes
    }
    if (tooFar(arc.centre)) return refuse("CIRCLE", backTexts::farCoordinate);
    reader.circle = arc;
    return {};
  }
  if (major == "ARCSLP") {
    // START,a,ENDARC,b,RADIUS,r,CLW|CCLW: the centre lies r from the start at the angle a.
    if (fields.size() != 7 || fields[0] != "START" || fields[2] != "ENDARC" || fields[4] != "RADIUS" ||
        (fields[6] != "CLW" && fields[6] != "CCLW") || !isNumber(fields[1]) || !isNumber(fields[5])) {
      return refuse("ARCSLP", backTexts::badNumber);
    }
    double angle = numberOf(fields[1]) * legacyHalfTurnValue / 180.0;
    double radius = numberOf(fields[5]) * (reader.inches ? 25.4 : 1.0);
    SourceMove arc;
    arc.kind = SourceMoveKind::arc;
    arc.clockwise = fields[6] == "CLW";
    arc.centre = reader.position;
    // The angle is that of the start point seen from the centre, hence the minus: from X10 Y0 with
    // angle 0 and radius 10 the centre is X0 Y0. The stored position must still be the arc's
    // start.
    arc.centre[0] = reader.position[0] - fromMillimetres(radius * std::cos(angle));
    arc.centre[1] = reader.position[1] - fromMillimetres(radius * std::sin(angle));
    reader.circle = arc;
    return {};
  }
  bool go = major == "GOTO" || major == "FROM";
  if (go || major == "GODLTA") {
    bool far = false;
    if (!lengthsOf(fields, reader.inches, lengths, far) || lengths.empty() || lengths.size() > 6) {
      return refuse(major, far ? backTexts::farCoordinate : backTexts::badNumber);
    }
    // Begins at the present position, so GOTO/10,20 keeps Z and GODLTA/ can add to it.
    ExactPoint end = reader.position;
    if (go) {
      if (lengths.size() < 2 || lengths.size() == 4 || lengths.size() == 5)
        return refuse(major, backTexts::badNumber);
      // Any positive third component will do; the axis need not have unit length.
      if (lengths.size() == 6 && (lengths[3] != 0 || lengths[4] != 0 || lengths[5] <= 0)) {
        return refuse(major, backTexts::cannotMove);  // a tool axis other than +Z
      }
      end[0] = lengths[0], end[1] = lengths[1];
      if (lengths.size() >= 3) end[2] = lengths[2];
    } else if (lengths.size() == 1) {
      end[2] += lengths[0];  // along the tool axis
    } else if (lengths.size() == 3) {
      for (std::size_t axis = 0; axis < 3; ++axis) end[axis] += lengths[axis];
    } else {
      return refuse(major, backTexts::badNumber);
    }
    if (tooFar(end)) return refuse(major, backTexts::farCoordinate);
    SourceLine line;
    // A waiting arc brings its centre, plane and sense; the end and feed are filled in below.
    SourceMove move = reader.circle ? *reader.circle : SourceMove{};
    if (!reader.circle) {
      move.kind = reader.rapidNext ? SourceMoveKind::rapid : SourceMoveKind::line;
    }
    if (major == "FROM") {
      move.kind = SourceMoveKind::rapid;  // the start point: wherever the control stood before
    }
    move.end = end;
    move.feed = reader.feed;
    if (move.kind == SourceMoveKind::arc) {
      // Puts the centre at the start's height along the plane's normal, replacing the value from
      // CIRCLE/. This must happen before the position moves to the end.
      move.centre[static_cast<std::size_t>(planeAxes(move.plane)[2])] =
          reader.position[static_cast<std::size_t>(planeAxes(move.plane)[2])];
    }
    line.move = move;
    // State changes only here, after the last refusal, so a refused move leaves position, RAPID
    // and circle as they were.
    reader.position = end;
    reader.rapidNext = false;
    reader.circle.reset();
    reader.started = true;
    return line;
  }
  // These are refused because passing over a movement would leave the stored position wrong for
  // the statements after it.
  if (major == "CYCLE" || major == "GOHOME" || major == "MOVARC" || major == "ROTABL" || major == "ROTHED" ||
      major == "INDIRV" || major == "GOFWD" || major == "GOLFT" || major == "GORGT" || major == "GOBACK") {
    return refuse(major, backTexts::cannotMove);
  }
  if (major.empty() ||
      major.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos) {
    // Text that is no plain word is quoted by its first 20 bytes at most.
    return refuse(std::string(body.substr(0, std::min<std::size_t>(body.size(), 20))),
                  backTexts::unknownWord);
  }
  // Any other well-formed word lands here and is only named, so a further movement statement must
  // be added to the refusals above or it will be skipped.
  SourceLine line;
  line.passedOver.push_back(major);
  return line;
}
