#include "plot/html_page.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "cl/arc_move.h"
#include "cl/block_messages.h"
#include "cl/block_texts.h"
#include "cl/number_format.h"
#include "io/console.h"
#include "io/files.h"
#include "io/path_name.h"
#include "io/platform.h"
#include "io/source_text.h"
#include "io/utf8.h"
#include "plot/batch_pipe.h"
#include "plot/html_assets.h"
#include "plot/plot_messages.h"
#include "plot/plot_report.h"
#include "state/converter_state.h"

// The records are lines of text in a <script type="text/plain"> element, so
// that the browser neither parses nor runs them: fields separated by a TAB,
//   TEXT  CL  STEPS  NOTES  LINE
// NOTES (the `BlockNote` bits, then the numbers their messages name, each
// after a ',') and LINE (the source line, when it is not the
// one after the last record's) are left out when empty, from the end. TEXT
// and CL are escaped (below); CL's lines are those the block gave, without
// the CR LF of the last. STEPS are separated by blanks:
//   S x,y,z                      start point (FROM/)
//   L x,y,z                      straight move to the point
//   A x,y,z,cx,cy,r,a0,sweep,o   arc to the point: centre, radius, start
//                                angle and signed sweep in radians; o, left
//                                out when 0, has 1 when the point is not
//                                where the circle ends and 2 when the move's
//                                start is not where it begins
//   R x,y,z,cx,cy,r,a,b,So       an ARCSLP/ arc: the point, the centre, and
//                                the statement's radius, start and end angle
//                                (its degrees); S is C counter-clockwise or
//                                W clockwise, the sweep running from a to b
//                                in that sense (none when they are equal),
//                                and o is as for A
//   F feed                       FEDRAT/
//   P text                       a line that cannot be drawn, and why
// A coordinate equal to the last point's is left empty. Every step carries
// its numbers: those of the block's move (a conversion) or of the CL line
// read (a CL file drawn as a page); the page's script draws them and reads
// no statement, the CL field being only shown.
// A CL field "=" says that the block's statements are those its steps spell
// in the legacy form: F "      FEDRAT/f", L "      GOTO/x,y,z", R
// "      ARCSLP/START,a,ENDARC,b,RADIUS,r,CLW" (CCLW) and "\tGOTO/x,y,z";
// the steps' numbers are then the statements' own digits, none left out.
// So the numbers of the most frequent blocks are written once: a million
// blocks make a page of under 60 MB.

namespace {

/// Appends one text field: '\' escapes a backslash, a TAB and line ends;
/// "\n" stands for CR LF, "\p" for '|', "\x3c" for '<' (which could end the
/// element), other control bytes are "\xHH" and a byte that is not part of
/// valid UTF-8 is "\?".
/// What a byte is to the page's fields, by bits: it stands for itself in
/// a field (printable ASCII but the three escaped ones), it belongs to a
/// CL number (a digit, a point, a minus sign).
constexpr unsigned char plainField = 1;
constexpr unsigned char numberPart = 2;
constexpr std::array<unsigned char, 256> byteClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (int c = 0x20; c < 0x7f; ++c) {
    classes[static_cast<std::size_t>(c)] = c == '|' || c == '<' || c == '\\' ? 0 : plainField;
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') {
      classes[static_cast<std::size_t>(c)] |= numberPart;
    }
  }
  return classes;
}();

constexpr bool hasClass(char c, unsigned char bits) {
  return (byteClasses[static_cast<unsigned char>(c)] & bits) != 0;
}

/// The length of the run of plain bytes at the start of `text`.
std::size_t plainRun(std::string_view text) {
  const char* at = text.data();
  const char* end = at + text.size();
  while (at != end && hasClass(*at, plainField)) {
    ++at;
  }
  return static_cast<std::size_t>(at - text.data());
}

void appendEscaped(std::string& out, std::string_view text) {
  constexpr char hex[] = "0123456789abcdef";
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = plainRun(text.substr(i));
    out.append(text.substr(i, run));  // most text is plain: taken in one piece
    i += run;
    if (i == text.size()) {
      break;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out.append("\\n");
      i += 2;
      continue;
    }
    if (c == '|') {
      out.append("\\p");  // '|' parts the lines of a CL field
      ++i;
      continue;
    }
    if (c == '<') {
      out.append("\\x3c");  // no '<' at all: "</script" would end the element
      ++i;
      continue;
    }
    if (c == '\\') {
      out.append("\\\\");
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7f) {
      out.append(c == '\t' ? "\\t" : c == '\n' ? "\\l" : c == '\r' ? "\\r" : "\\x");
      if (c != '\t' && c != '\n' && c != '\r') {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
      }
      ++i;
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    if (std::size_t length = utf8SequenceLength(text, i); length != 0) {
      if (length == 3 && text.substr(i, 2) == "\xef\xbf" && static_cast<unsigned char>(text[i + 2]) >= 0xbe) {
        out.append("\\?");  // U+FFFE, U+FFFF: no characters (XML forbids them)
        i += length;
        continue;
      }
      out.append(text.substr(i, length));
      i += length;
    } else {
      out.append("\\?");
      ++i;
    }
  }
}

/// A line of a CL file, its most frequent statements shortened: a six-blank
/// GOTO/ is its numbers alone (any other line that begins like a number has
/// its first character escaped), "\G" stands for a TAB GOTO/, "\f" for
/// FEDRAT/, "\A" for an ARCSLP/ as "a,b,r,C" (C counter-clockwise, W clockwise).
struct ClShorthand {
  std::string_view start;
  std::string_view escape;
};
constexpr ClShorthand clShorthands[] = {
    {"      GOTO/", ""},  // the most frequent line: it alone begins with a digit, a sign or a point
    {"\tGOTO/", "\\G"},
    {"      FEDRAT/", "\\f"},
};

bool beginsLikeNumber(std::string_view text) {
  return !text.empty() && std::string_view("0123456789-+.").find(text.front()) != std::string_view::npos;
}

/// A number of an ARCSLP/ line, written with nothing but its own characters.
bool plainPart(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789.-+") == std::string_view::npos;
}

void appendClLine(std::string& out, std::string_view line) {
  for (const ClShorthand& shorthand : clShorthands) {
    std::string_view rest = line.substr(std::min(line.size(), shorthand.start.size()));
    if (line.starts_with(shorthand.start) && (!shorthand.escape.empty() || beginsLikeNumber(rest))) {
      out.append(shorthand.escape);
      appendEscaped(out, rest);
      return;
    }
  }
  constexpr std::string_view arcStart = "      ARCSLP/START,";
  constexpr std::string_view endArc = ",ENDARC,";
  constexpr std::string_view radius = ",RADIUS,";
  bool clockwise = line.ends_with(",CLW");
  if (line.starts_with(arcStart) && (clockwise || line.ends_with(",CCLW"))) {
    std::string_view rest = line.substr(arcStart.size(), line.size() - arcStart.size() - (clockwise ? 4 : 5));
    std::size_t end = rest.find(endArc);
    std::size_t r = rest.find(radius);
    if (end != std::string_view::npos && r != std::string_view::npos && end < r) {
      std::string_view a = rest.substr(0, end);
      std::string_view b = rest.substr(end + endArc.size(), r - end - endArc.size());
      std::string_view c = rest.substr(r + radius.size());
      if (plainPart(a) && plainPart(b) && plainPart(c)) {
        out.append("\\A");
        appendEscaped(out, a);
        out.push_back(',');
        appendEscaped(out, b);
        out.push_back(',');
        appendEscaped(out, c);
        out.append(clockwise ? ",W" : ",C");
        return;
      }
    }
  }
  if (beginsLikeNumber(line)) {
    out.push_back('\\');  // not a GOTO/: the first character escaped
  }
  appendEscaped(out, line);
}

/// The CL field: the lines with their shorthands, '|' between them, the
/// last line's CR LF left out.
void appendClText(std::string& out, std::string_view text) {
  bool first = true;
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
      if (!first) out.push_back('|');
      out.push_back('\\');  // not a whole line: as it is, never a shorthand
      appendEscaped(out, text);
      return;
    }
    if (!first) out.push_back('|');
    appendClLine(out, text.substr(0, end));
    text.remove_prefix(end + 2);
    first = false;
  }
}

/// A JSON string of a text that is valid UTF-8 or escaped as a field is;
/// the page's script reads it with the same unescaping.
void appendJsonString(std::string& out, std::string_view text) {
  std::string escaped;
  appendEscaped(escaped, text);
  out.push_back('"');
  for (char c : escaped) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  out.push_back('"');
}

/// A number in the shortest form that reads back as the same double (the
/// CL file's coordinates stay as written: 12.34), "-0" as "0".
void appendShortest(std::string& out, double value) {
  if (value == 0.0) {
    out.push_back('0');
    return;
  }
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

/// A computed number to `decimals` places, trailing zeros dropped.
void appendRounded(std::string& out, double value, int decimals) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string_view digits(buffer, static_cast<std::size_t>(result.ptr - buffer));
  if (digits.find('.') != std::string_view::npos) {
    digits = digits.substr(0, digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') {
      digits.remove_suffix(1);
    }
  }
  if (digits == "-0") {
    digits = "0";
  }
  out.append(digits);
}

void appendPoint(HtmlPage& page, const Point3& p) {
  std::array<double, 3> now = {p.x, p.y, p.z};
  std::array<double, 3> last = {page.lastPoint.x, page.lastPoint.y, page.lastPoint.z};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (axis > 0) {
      page.field.push_back(',');
    }
    if (page.firstPoint || now[axis] != last[axis]) {
      appendShortest(page.field, now[axis]);
    }
  }
  page.firstPoint = false;
  page.lastPoint = p;
}

constexpr int centreDecimals = 3;  // mm: a micrometre, far below a pixel at any zoom that makes sense
constexpr int angleDecimals = 6;   // radians: a micrometre on a radius of a metre

/// Bits of an arc step's last number: where the move misses its circle.
constexpr unsigned endOffCircle = 1;
constexpr unsigned startOffCircle = 2;

unsigned offCircleBits(const PathStep& step) {
  const ArcShape& arc = step.arc;
  return (apartOnCircle(arcEnd(arc, step.to.z), step.to, arc.radius) ? endOffCircle : 0u) |
         (apartOnCircle(step.from, arcBegin(arc, step.from.z), arc.radius) ? startOffCircle : 0u);
}

/// A number of the form's coordinates (a multiple of 10^-`decimals`) in
/// the shortest text that reads back as it: its decimals, trailing zeros
/// dropped, "-0" as "0".
void appendScaled(std::string& out, double value, int decimals) {
  constexpr double exactUnits = 1e15;  // integers of units well within a double's 53 bits
  constexpr std::array<double, 9> scales = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (decimals < 0 || decimals > 8) {
    appendRounded(out, value, decimals);
    return;
  }
  double units = roundHalfAway(value * scales[static_cast<std::size_t>(decimals)]);
  if (!(std::fabs(units) < exactUnits)) {
    appendRounded(out, value, decimals);
    return;
  }
  auto whole = static_cast<unsigned long long>(std::fabs(units));
  std::array<char, 24> text{};  // written from the end
  std::size_t at = text.size();
  int place = 0;
  bool kept = false;  // a decimal is kept: those after it, the trailing zeros, are not
  for (; place < decimals; ++place) {
    auto digit = static_cast<char>('0' + whole % 10);
    whole /= 10;
    if (kept || digit != '0') {
      text[--at] = digit;
      kept = true;
    }
  }
  if (kept) {
    text[--at] = '.';
  }
  do {
    text[--at] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (units < 0.0) {
    text[--at] = '-';  // not for a zero: its units are no negative number
  }
  out.append(text.data() + at, text.size() - at);
}

void appendStep(HtmlPage& page, const PathStep& step) {
  std::string& out = page.field;
  if (out.back() != '\t') {
    out.push_back(' ');
  }
  const SpelledStatements& spelled = page.spelled;
  switch (step.kind) {
    case StepKind::start:
      out.push_back('S');
      page.firstPoint = true;  // a FROM/ after a problem starts afresh
      appendPoint(page, step.to);
      break;
    case StepKind::line:
      out.push_back('L');
      if (page.spelledOut) {
        out.append(spelled.point);  // the GOTO/'s own numbers: digits, signs, points and commas
      } else {
        appendPoint(page, step.to);
      }
      break;
    case StepKind::arc: {
      const ArcShape& arc = step.arc;
      unsigned off = offCircleBits(step);
      if (page.spelledOut) {
        // The ARCSLP/ and its GOTO/ with their own numbers, the centre beside them.
        out.push_back('R');
        out.append(spelled.point);
        out.push_back(',');
        appendScaled(out, arc.centreX, page.decimals);
        out.push_back(',');
        appendScaled(out, arc.centreY, page.decimals);
        std::array<std::string_view, 3> numbers = {spelled.radius, spelled.startAngle, spelled.endAngle};
        for (std::string_view number : numbers) {
          out.push_back(',');
          out.append(number);
        }
        char sense[] = {',', spelled.clockwise ? 'W' : 'C', static_cast<char>('0' + off)};
        out.append(sense, off != 0 ? 3 : 2);
        break;
      }
      out.push_back('A');
      appendPoint(page, step.to);
      out.push_back(',');
      appendRounded(out, arc.centreX, centreDecimals);
      out.push_back(',');
      appendRounded(out, arc.centreY, centreDecimals);
      out.push_back(',');
      appendRounded(out, arc.radius, centreDecimals);
      for (double value : {clRadians(arc.startAngle), clRadians(arc.sweep)}) {
        out.push_back(',');
        appendRounded(out, value, angleDecimals);
      }
      if (off != 0) {
        out.push_back(',');
        out.push_back(static_cast<char>('0' + off));
      }
      break;
    }
    case StepKind::feed:
      out.push_back('F');
      if (page.spelledOut) {
        out.append(spelled.feed);  // FEDRAT/'s own number
      } else {
        appendRounded(out, step.feed, centreDecimals);  // FEDRAT/ writes one decimal
      }
      break;
    case StepKind::problem: {
      out.push_back('P');
      std::string text;
      appendEscaped(text, step.problem);
      for (char c : text) {
        out.append(c == ' ' ? std::string_view("\\_") : std::string_view(&c, 1));
      }
      break;
    }
  }
  if (step.kind != StepKind::problem && step.kind != StepKind::feed) {
    page.lastPoint = step.to;
    page.firstPoint = false;
  }
}

/// Appends a block's text as a field: a line of a CL file with its
/// shorthands, a part program's block as UTF-8 (old DOS text, or the run's
/// --input-encoding, shown as the letters it was written in).
void appendRecordText(HtmlPage& page, std::string_view text) {
  std::string& out = page.field;
  if (page.listingIsCl) {
    appendClLine(out, text);
  } else if (page.encoding == nullptr && plainRun(text) == text.size()) {
    out.append(text);  // the most frequent block: printable ASCII only
  } else if (isUtf8(text) && page.encoding == nullptr) {
    appendEscaped(out, text);
  } else {
    appendEscaped(out, sourceText(text, page.encoding != nullptr ? *page.encoding : SourceEncoding{}));
  }
}

void beginRecord(HtmlPage& page, long long line, std::string_view text, std::string_view clText,
                 unsigned notes, const std::array<double, maxNoteValues>* noteValues = nullptr,
                 std::span<const std::uint8_t> noteOrder = {}) {
  std::string& out = page.field;
  out.clear();
  page.recordLine = line;
  page.recordNotes = notes;
  page.recordValues.clear();
  page.recordOrder.clear();
  if (notes != 0) {
    if (noteValues != nullptr) {
      page.recordValues = pageMessageValues(notes, *noteValues, noteOrder);
    }
    page.recordOrder = pageMessageOrder(noteOrder);
    page.messages += std::popcount(notes);
  }
  if (!text.empty() && text.back() == '\n') {
    text.remove_suffix(1);  // the block's line end
  }
  appendRecordText(page, text);
  out.push_back('\t');
  if (page.spelledOut) {
    out.push_back('=');
  } else {
    appendClText(out, clText);
  }
  out.push_back('\t');
}

/// Takes a step into the record (and into the summary once the record is
/// whole: its moves are coloured by the record's depth).
void takeStep(HtmlPage& page, const PathStep& step) {
  page.steps.push_back(step);
  if (step.kind == StepKind::problem) {
    ++page.messages;
  }
}

void appendInteger(std::string& out, long long value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

void summarise(HtmlPage& page, double depth);

/// Writes the record's steps with their numbers, then its notes and line
/// (each only when there is one, or when it is not the next line).
void endRecord(HtmlPage& page) {
  for (const PathStep& step : page.steps) {
    appendStep(page, step);
  }
  // After the steps are written: copied at once, just made, the copy would
  // wait for the stores that made them.
  summarise(page, groupDepth(page.steps.data(), page.steps.size()));
  bool lineWritten = page.records == 0 || page.recordLine != page.lastLine + 1;
  if (page.recordNotes != 0 || lineWritten) {
    page.field.push_back('\t');
    if (page.recordNotes != 0) {
      appendInteger(page.field, page.recordNotes);
      if (!page.recordOrder.empty()) {
        page.field.push_back(':');
        page.field.append(page.recordOrder);
      }
      if (!page.recordValues.empty()) {
        page.field.push_back(',');
        page.field.append(page.recordValues);
      }
    }
  }
  if (lineWritten) {
    page.field.push_back('\t');
    appendInteger(page.field, page.recordLine);
  }
  page.lastLine = page.recordLine;
  while (!page.field.empty() && page.field.back() == '\t') {
    page.field.pop_back();  // no steps, notes or line: the record ends with its text
  }
  page.field.push_back('\n');
  writeSink(page.out, page.field);
  ++page.records;
}

constexpr bool numberChar(char c) {
  return hasClass(c, numberPart);
}

/// Takes from `text` a number (digits, points and minus signs, at least
/// one) into `number`, and the `end` that follows it.
bool takeNumber(std::string_view& text, std::string_view end, std::string_view& number) {
  std::size_t i = 0;
  while (i < text.size() && numberChar(text[i])) {
    ++i;
  }
  if (i == 0 || text.substr(i, end.size()) != end) {
    return false;
  }
  number = text.substr(0, i);
  text.remove_prefix(i + end.size());
  return true;
}

/// Takes `start` from the beginning of `text`.
bool takeWord(std::string_view& text, std::string_view start) {
  if (!text.starts_with(start)) {
    return false;
  }
  text.remove_prefix(start.size());
  return true;
}

/// Takes "x,y,z" and the line end: three numbers.
bool takePoint(std::string_view& text, std::string_view& point) {
  std::size_t i = 0;
  int commas = 0;
  bool digitBefore = false;  // no empty number
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (numberChar(c)) {
      digitBefore = true;
    } else if (c == ',' && digitBefore && commas < 2) {
      ++commas;
      digitBefore = false;
    } else {
      break;
    }
  }
  if (commas != 2 || !digitBefore || i + 1 >= text.size() || text[i] != '\r' || text[i + 1] != '\n') {
    return false;
  }
  point = text.substr(0, i);
  text.remove_prefix(i + 2);
  return true;
}

/// The value of a number as `takeNumber` takes it, near enough to compare
/// with a move's (a malformed one gives NaN).
double numberOf(std::string_view digits) {
  bool negative = !digits.empty() && digits.front() == '-';
  digits.remove_prefix(negative ? 1 : 0);
  double value = 0.0;
  double unit = 0.0;  // the place of the next decimal, once past the point
  for (char c : digits) {
    if (c == '.' && unit == 0.0) {
      unit = 0.1;
    } else if (c >= '0' && c <= '9' && unit == 0.0) {
      value = value * 10.0 + (c - '0');
    } else if (c >= '0' && c <= '9') {
      value += (c - '0') * unit;
      unit /= 10.0;
    } else {
      return std::nan("");
    }
  }
  return negative ? -value : value;
}

/// The sweep (degrees) the page's script gives an ARCSLP/ of the angles
/// `a` and `b`: from a to b in its sense, less than a full turn, none for
/// equal angles.
double sweepOfAngles(double a, double b, bool clockwise) {
  double ccw = std::fmod(b - a, 360.0);
  if (ccw < 0.0) {
    ccw += 360.0;
  }
  if (ccw < 1e-9 || ccw > 360.0 - 1e-9) {
    return 0.0;
  }
  return clockwise ? ccw - 360.0 : ccw;
}

/// How far the page may draw an ARCSLP/ from its statement's numbers rather
/// than the move's: its angles' and radius's rounding (degrees, mm).
constexpr double spelledAngleSlack = 0.006;
constexpr double spelledRadiusSlack = 0.006;

/// True when the CL text `cl` of the block's `move` is exactly the legacy
/// statements the page's script spells from its `steps` (a FEDRAT/ when the
/// block set a feed, then its GOTO/ or its ARCSLP/ and TAB GOTO/), and the
/// ARCSLP/'s numbers draw the move's arc; `spelled` then holds their numbers.
bool spellsStatements(std::string_view cl, const BlockMove& move, const std::vector<PathStep>& steps,
                      SpelledStatements& spelled) {
  spelled = {};
  if (cl.empty()) {
    return false;
  }
  if (move.feedChanged && !(takeWord(cl, "      FEDRAT/") && takeNumber(cl, "\r\n", spelled.feed))) {
    return false;
  }
  if (move.kind == MoveKind::linear) {
    if (!(takeWord(cl, "      GOTO/") && takePoint(cl, spelled.point))) {
      return false;
    }
  } else if (move.kind == MoveKind::arc) {
    if (move.arc.chords != 0 ||
        !(takeWord(cl, "      ARCSLP/START,") && takeNumber(cl, ",ENDARC,", spelled.startAngle) &&
          takeNumber(cl, ",RADIUS,", spelled.endAngle) && takeNumber(cl, ",", spelled.radius))) {
      return false;
    }
    spelled.clockwise = takeWord(cl, "CLW\r\n");
    if (!((spelled.clockwise || takeWord(cl, "CCLW\r\n")) && takeWord(cl, "\tGOTO/") &&
          takePoint(cl, spelled.point))) {
      return false;
    }
    if (steps.empty() || steps.back().kind != StepKind::arc) {
      return false;
    }
    const ArcShape& arc = steps.back().arc;
    double a = numberOf(spelled.startAngle);
    double b = numberOf(spelled.endAngle);
    if (!(std::fabs(std::remainder(a - arc.startAngle, 360.0)) <= spelledAngleSlack &&
          std::fabs(sweepOfAngles(a, b, spelled.clockwise) - arc.sweep) <= 2.0 * spelledAngleSlack &&
          std::fabs(numberOf(spelled.radius) - arc.radius) <= spelledRadiusSlack)) {
      return false;  // the statement's angles say another arc (equal angles of a half circle)
    }
  } else if (spelled.feed.empty()) {
    return false;
  }
  return cl.empty();
}

void appendJsonNumber(std::string& out, double value) {
  appendRounded(out, value, centreDecimals);
}

void appendJsonPoint(std::string& out, const Point3& p) {
  out.push_back('[');
  appendJsonNumber(out, p.x);
  out.push_back(',');
  appendJsonNumber(out, p.y);
  out.push_back(',');
  appendJsonNumber(out, p.z);
  out.push_back(']');
}

void appendJsonField(std::string& out, std::string_view name) {
  out.append(out.back() == '{' ? "\"" : ",\"");
  out.append(name);
  out.append("\":");
}

void appendJsonText(std::string& out, std::string_view name, std::string_view text) {
  appendJsonField(out, name);
  appendJsonString(out, text);
}

/// The summary and every word the page shows, as one JSON object.
std::string summaryJson(const HtmlPage& page, std::string_view clName,
                        const std::vector<ConverterState::ProgramMessage>& programMessages) {
  const PathSummary& s = page.summary;
  std::string out = "{";
  appendJsonField(out, "records");
  out.append(std::to_string(page.records));
  appendJsonField(out, "listingIsCl");
  out.append(page.listingIsCl ? "true" : "false");
  appendJsonField(out, "moves");
  out.append(std::to_string(s.moves));
  appendJsonField(out, "arcs");
  out.append(std::to_string(s.arcs));
  appendJsonField(out, "offCircleArcs");
  out.append(std::to_string(s.offCircleArcs));
  appendJsonField(out, "problems");
  out.append(std::to_string(s.problems));
  appendJsonField(out, "messages");
  out.append(std::to_string(page.messages + static_cast<long long>(programMessages.size())));
  appendJsonField(out, "warningsHidden");
  out.append(page.warningsHidden ? "true" : "false");
  appendJsonField(out, "halfTurn");  // the CL writer's: an ARCSLP/'s degrees are 180 of them
  appendShortest(out, legacyHalfTurn);
  appendJsonField(out, "length");
  appendJsonNumber(out, s.length);
  appendJsonField(out, "extents");
  if (s.extents.empty) {
    out.append("null");
  } else {
    out.push_back('[');
    appendJsonPoint(out, s.extents.min);
    out.push_back(',');
    appendJsonPoint(out, s.extents.max);
    out.push_back(']');
  }
  appendJsonField(out, "start");
  if (s.hasStart) {
    appendJsonPoint(out, s.start);
  } else {
    out.append("null");
  }
  appendJsonField(out, "end");
  appendJsonPoint(out, s.end);
  appendJsonField(out, "levels");
  out.push_back('[');
  for (std::size_t level = 0; level < zLevelCount(s); ++level) {
    ZRange range = zLevelRange(s, level);
    out.append(level == 0 ? "[" : ",[");
    appendJsonNumber(out, range.low);
    out.push_back(',');
    appendJsonNumber(out, range.high);
    out.push_back(']');
  }
  out.push_back(']');
  appendJsonField(out, "banded");
  out.append(s.banded ? "true" : "false");
  appendJsonField(out, "lowestDepth");
  appendJsonNumber(out, s.lowestDepth);
  appendJsonField(out, "highestDepth");
  appendJsonNumber(out, s.highestDepth);
  appendJsonField(out, "tool");
  if (page.tool.empty()) {
    out.append("null");
  } else {
    appendJsonString(out, page.tool);
  }
  appendJsonField(out, "feeds");
  out.push_back('[');
  for (std::size_t i = 0; i < s.feedCount; ++i) {
    if (i > 0) out.push_back(',');
    appendShortest(out, s.feeds[i]);
  }
  out.push_back(']');
  appendJsonField(out, "moreFeeds");
  out.append(s.moreFeeds ? "true" : "false");

  // The texts of the notes, by bit of `BlockNote`, from the table of kinds.
  appendJsonField(out, "notes");
  out.push_back('[');
  for (std::size_t i = 0; i < messageKinds.size(); ++i) {
    if (i > 0) out.push_back(',');
    appendJsonString(out, pageMessageText(i, clName));
  }
  out.push_back(']');
  appendJsonField(out, "refusingNotes");
  out.append(std::to_string(notesWhere([](const MessageKind& kind) { return kind.leavesBlockOut; })));
  appendJsonField(out, "spoilingNotes");
  out.append(std::to_string(notesWhere([](const MessageKind& kind) { return kind.spoilsClFile; })));
  // The messages about the whole program: line, bit and numbers, in the order said.
  appendJsonField(out, "programMessages");
  out.push_back('[');
  for (std::size_t i = 0; i < programMessages.size(); ++i) {
    const ConverterState::ProgramMessage& said = programMessages[i];
    out.append(i == 0 ? "[" : ",[");
    out.append(std::to_string(said.line));
    out.push_back(',');
    out.append(std::to_string(static_cast<unsigned>(said.note)));
    out.push_back(',');
    appendJsonString(out, said.values);
    out.push_back(']');
  }
  out.push_back(']');

  appendJsonField(out, "words");
  out.push_back('{');
  struct Word {
    std::string_view name;
    std::string_view text;
  };
  const Word words[] = {
      {"file", plotMessages::fileLabel},
      {"moves", plotMessages::movesLabel},
      {"arcs", plotMessages::arcsLabel},
      {"length", plotMessages::lengthLabel},
      {"mm", plotMessages::millimetres},
      {"feeds", plotMessages::feedsLabel},
      {"noFeeds", plotMessages::noFeeds},
      {"levels", plotMessages::levelsLabel},
      {"startMark", plotMessages::startMark},
      {"endMark", plotMessages::endMark},
      {"offCircle", plotMessages::offCircleMark},
      {"problems", plotMessages::problemsLabel},
      {"plan", plotMessages::planView},
      {"sideXz", plotMessages::sideView},
      {"sideYz", plotMessages::sideViewYz},
      {"startPoint", plotMessages::startPointLabel},
      {"messages", plotMessages::messagesLabel},
      {"withoutWarnings", plotMessages::messagesWithoutWarnings},
      {"messagesTitle", plotMessages::messagesTitle},
      {"none", plotMessages::noMessages},
      {"line", plotMessages::lineLabel},
      {"cl", plotMessages::clLabel},
      {"feed", plotMessages::feedLabel},
      {"fit", plotMessages::fitButton},
      {"play", plotMessages::playButton},
      {"pause", plotMessages::pauseButton},
      {"blockOf", plotMessages::blockOf},
      {"startRow", plotMessages::startRow},
      {"refused", plotMessages::refusedMark},
      {"offCircleRow", plotMessages::offCircleRow},
      {"unusable", plotMessages::unusableFile},
      {"unusableReason", plotMessages::unusableReason},
      {"program", plotMessages::programTitle},
      {"clTitle", plotMessages::clTitle},
      {"hint", plotMessages::viewHint},
      {"xAxis", plotMessages::xAxis},
      {"yAxis", plotMessages::yAxis},
      {"zAxis", plotMessages::zAxis},
  };
  for (const Word& word : words) {
    appendJsonText(out, word.name, word.text);
  }
  out.append("}}");
  return out;
}

constexpr std::string_view recordsStart = "<script type=\"text/plain\" id=\"up2cl-records\">\n";
constexpr std::string_view recordsEnd = "</script>\n";

}  // namespace

void startHtmlPage(HtmlPage& page, std::string_view title, bool listingIsCl) {
  page.listingIsCl = listingIsCl;
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
      // Nothing may leave the page: it works the same offline.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  std::string escapedTitle;
  appendEscaped(escapedTitle, title);
  for (char c : escapedTitle) {
    head.append(c == '&' ? "&amp;" : c == '<' ? "&lt;" : std::string(1, c));
  }
  head.append(" — up2cl</title>\n<style>\n");
  head.append(htmlViewStyle);
  head.append("</style>\n</head>\n<body>\n<script type=\"text/plain\" id=\"up2cl-title\">");
  head.append(escapedTitle);
  head.append("</script>\n");
  head.append(recordsStart);
  writeSink(page.out, head);
}

void addHtmlStart(HtmlPage& page, double x, double y, double z, std::string_view clText) {
  page.steps.clear();
  beginRecord(page, 0, "", clText, 0);
  takeStep(page, startStep(x, y, z, page.scale));
  endRecord(page);
}

namespace {

/// One block's record as `addHtmlMove` was given it, its texts and the
/// numbers of its messages kept in the batch.
struct PageEntry {
  /// Made in place from the move: an entry made empty and then assigned
  /// is written twice, the first time by a slow string instruction.
  PageEntry(const BlockMove& blockMove, std::uint32_t text, std::uint32_t cl)
      : move(blockMove), textSize(text), clSize(cl) {}

  BlockMove move;
  std::uint32_t textSize = 0;  ///< its text, then its CL text and its messages' order, in `PageBatch::bytes`
  std::uint32_t clSize = 0;
  std::uint32_t orderSize = 0;
  unsigned notes = 0;
  std::uint32_t values = 0;  ///< its messages' numbers in `PageBatch::values`, when it has notes
};

/// Blocks whose records are still to be written, in order.
struct PageBatch {
  std::vector<PageEntry> entries;
  std::string bytes;
  std::vector<std::array<double, maxNoteValues>> values;
};

/// The steps of records written, with the depth that colours them, still
/// to be taken into the summary.
struct StepBatch {
  std::vector<std::pair<PathStep, double>> steps;
};

/// The size of a cache line, at most: what one thread writes often stays
/// off the lines another thread reads.
constexpr std::size_t cacheLine = 64;

/// Blocks a batch takes before it is written: enough that the hand-over
/// costs nothing beside them, few enough that a batch stays in the caches
/// (with 4096 the conversion's own data left them and it ran slower).
constexpr std::size_t batchBlocks = 1024;
/// Batches at most in memory: one being filled, one being written, the
/// others waiting, so that a thread held up a moment holds up no other;
/// the page's memory stays flat.
constexpr std::size_t mostBatches = 8;

void writeHtmlMove(HtmlPage& page, const BlockMove& move, std::string_view text, std::string_view clText,
                   unsigned notes, const std::array<double, maxNoteValues>* noteValues,
                   std::span<const std::uint8_t> noteOrder);

void writeBatch(HtmlPage& page, PageBatch& batch) {
  std::size_t at = 0;
  for (const PageEntry& entry : batch.entries) {
    std::string_view bytes(batch.bytes);
    std::string_view text = bytes.substr(at, entry.textSize);
    std::string_view cl = bytes.substr(at + entry.textSize, entry.clSize);
    std::string_view order = bytes.substr(at + entry.textSize + entry.clSize, entry.orderSize);
    at += entry.textSize + entry.clSize + entry.orderSize;
    writeHtmlMove(page, entry.move, text, cl, entry.notes,
                  entry.notes != 0 ? &batch.values[entry.values] : nullptr,
                  std::span(reinterpret_cast<const std::uint8_t*>(order.data()), order.size()));
  }
  batch.entries.clear();
  batch.bytes.clear();
  batch.values.clear();
}

}  // namespace

/// The threads that write a conversion's page beside the conversion: one
/// writes the records of the blocks handed to it, another takes their steps
/// into the summary. Each starts once a first batch is full, so a small
/// program's page is written without them.
struct HtmlPageWork {
  /// The summary as the summary's thread makes it, on cache lines of its
  /// own: the page's fields are the records' thread's.
  alignas(cacheLine) PathSummary summary;
  alignas(
      cacheLine) BatchPipe<StepBatch> steps;  ///< declared before: the records' thread feeds it until it ends
  alignas(cacheLine) BatchPipe<PageBatch> records;

  explicit HtmlPageWork(HtmlPage& page)
      : summary(page.summary),
        steps(
            [this](StepBatch& batch) {
              for (const auto& [step, depth] : batch.steps) {
                addStep(summary, step, depth);
              }
              batch.steps.clear();
            },
            mostBatches),
        records([&page](PageBatch& batch) { writeBatch(page, batch); }, mostBatches) {}
};

namespace {

/// Every record written and every step in the summary: the last batches
/// worked and the threads done.
void finishRecords(HtmlPage& page) {
  if (page.work == nullptr) {
    return;
  }
  page.work->records.finish();
  page.work->steps.finish();
  page.summary = page.work->summary;
  page.work.reset();
}

}  // namespace

void abandonHtmlPage(HtmlPage& page) {
  if (page.work == nullptr) {
    return;
  }
  page.work->records.abandon();  // first: its thread feeds the summary's
  page.work->steps.abandon();
  page.work.reset();
}

namespace {

/// Takes the record's steps into the summary, coloured by `depth`: beside
/// the records once the page has threads.
void summarise(HtmlPage& page, double depth) {
  if (page.work == nullptr) {
    for (const PathStep& step : page.steps) {
      addStep(page.summary, step, depth);
    }
    return;
  }
  BatchPipe<StepBatch>& pipe = page.work->steps;
  for (const PathStep& step : page.steps) {
    pipe.filling().steps.emplace_back(step, depth);
  }
  if (pipe.filling().steps.size() >= batchBlocks) {
    pipe.handOver();
  }
}

/// Writes the record of one block (the work of `addHtmlMove`).
void writeHtmlMove(HtmlPage& page, const BlockMove& move, std::string_view text, std::string_view clText,
                   unsigned notes, const std::array<double, maxNoteValues>* noteValues,
                   std::span<const std::uint8_t> noteOrder) {
  page.steps.clear();
  appendMoveSteps(move, page.scale, page.steps);
  // The most frequent blocks' statements, a GOTO/ or an ARCSLP/ with its
  // GOTO/ after a FEDRAT/ or not, are spelled from the steps: their
  // numbers are not written twice.
  page.spelledOut = !page.listingIsCl && spellsStatements(clText, move, page.steps, page.spelled);
  beginRecord(page, move.line, text, clText, notes, noteValues, noteOrder);
  endRecord(page);
  page.spelledOut = false;
}

}  // namespace

void addHtmlMove(HtmlPage& page, const BlockMove& move, std::string_view text, std::string_view clText,
                 unsigned notes, const std::array<double, maxNoteValues>* noteValues,
                 std::span<const std::uint8_t> noteOrder) {
  if (page.work == nullptr) {
    page.work = std::make_shared<HtmlPageWork>(page);
  }
  BatchPipe<PageBatch>& pipe = page.work->records;
  PageBatch& batch = pipe.filling();
  PageEntry& entry = batch.entries.emplace_back(move, static_cast<std::uint32_t>(text.size()),
                                                static_cast<std::uint32_t>(clText.size()));
  batch.bytes.append(text);
  batch.bytes.append(clText);
  if (notes != 0) {
    entry.notes = notes;
    entry.orderSize = static_cast<std::uint32_t>(noteOrder.size());
    batch.bytes.append(reinterpret_cast<const char*>(noteOrder.data()), noteOrder.size());
    entry.values = static_cast<std::uint32_t>(batch.values.size());
    batch.values.push_back(noteValues != nullptr ? *noteValues : std::array<double, maxNoteValues>{});
  }
  if (batch.entries.size() == batchBlocks) {
    pipe.handOver();
  }
}

void finishHtmlPage(HtmlPage& page, std::string_view clName,
                    const std::vector<ConverterState::ProgramMessage>& programMessages) {
  finishRecords(page);
  std::string tail(recordsEnd);
  tail.append(R"(<script type="application/json" id="up2cl-summary">)");
  tail.append(summaryJson(page, clName, programMessages));
  tail.append("</script>\n<script>\n");
  tail.append(htmlViewScript);
  tail.append("</script>\n</body>\n</html>\n");
  writeSink(page.out, tail);
}

namespace {

bool isCircleStatement(std::string_view line) {
  std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return false;
  }
  line.remove_prefix(first);
  return line.starts_with("ARCSLP/") || line.starts_with("CIRCLE/");
}

/// The next line of `input` without its line end into `line`; false at the end.
bool nextClLine(ChunkedInput& input, std::string& line) {
  line.clear();
  bool any = false;
  while (fillInput(input)) {
    any = true;
    std::string_view rest = input.window.substr(input.windowPos);
    std::size_t end = rest.find('\n');
    line.append(rest.substr(0, end));
    if (end != std::string_view::npos) {
      input.windowPos += end + 1;
      break;
    }
    input.windowPos = input.window.size();
    if (line.size() > maxClLineLength) {
      line.resize(maxClLineLength + 1);  // the reader refuses it as too long; no need to keep more
    }
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return any;
}

/// The page of a CL file: each line a record; a circle statement's record
/// has no step, the arc is read with the GOTO/ after it and belongs to that line.
void drawClRecords(HtmlPage& page, std::FILE* cl, Console& console, const std::string& clPath) {
  ChunkedInput input = fileInput(cl);
  std::string line;
  std::string piece;
  long long number = 0;
  bool afterFini = false;
  bool heldCircle = false;
  while (nextClLine(input, line)) {
    ++number;
    page.steps.clear();
    beginRecord(page, number, line, "", 0);
    std::string_view shown = line;
    bool blank = shown.find_first_not_of(" \t") == std::string_view::npos;
    if (page.reader.finished) {
      if (!blank && !afterFini) {
        PathStep problem;
        problem.kind = StepKind::problem;
        problem.line = number;
        problem.problem = plotMessages::textAfterFini;
        takeStep(page, problem);
        report(console, clPath, number, problem.problem);
        afterFini = true;
      }
    } else if (isCircleStatement(line) && !heldCircle) {
      piece = line + "\n";
      heldCircle = true;
    } else {
      if (!heldCircle) {
        piece.clear();
      }
      heldCircle = false;
      piece.append(line).push_back('\n');
      feedClPiece(page.reader, piece);
      PathStep step;
      while (readStep(page.reader, step)) {
        if (step.kind == StepKind::problem) {
          report(console, clPath, step.line, step.problem);
        }
        takeStep(page, step);
      }
    }
    endRecord(page);
  }
  if (heldCircle || !page.reader.finished) {
    // The file ends inside an arc or without FINI: one more record names it.
    page.steps.clear();
    beginRecord(page, number + 1, "", "", 0);
    if (heldCircle) {
      feedClPiece(page.reader, piece);
      PathStep step;
      while (readStep(page.reader, step)) {
        if (step.kind == StepKind::problem) {
          report(console, clPath, step.line, step.problem);
        }
        takeStep(page, step);
      }
    }
    PathStep problem;
    problem.kind = StepKind::problem;
    problem.line = number + 1;
    problem.problem = input.readError ? plotMessages::readError : plotMessages::missingFini;
    report(console, clPath, problem.line, problem.problem);
    takeStep(page, problem);
    endRecord(page);
  }
}

/// "PATH: cannot write the page", with the cause when there is one.
void reportPageFailure(Console& console, const std::string& path, const OutputFile& file) {
  std::string text(plotMessages::cannotWritePage);
  if (std::string cause = outputFailureCause(file); !cause.empty()) {
    text.append(": ");
    text.append(cause);
  }
  report(console, path, 0, text);
}

}  // namespace

bool drawHtmlBackplot(const std::string& clPath, const std::string& htmlPath, std::FILE* errors) {
  Console console;
  openConsole(console, nullptr, errors);
  FileHandle cl = openPartProgram(clPath);
  if (!cl) {
    report(console, clPath, 0, plotMessages::cannotOpen);
    return false;
  }
  OutputFile file;  // written beside its name and renamed when complete
  if (!createOutputFile(file, htmlPath, {identityOfOpenFile(cl.get())})) {
    reportPageFailure(console, htmlPath, file);
    return false;
  }
  std::string_view name = fileNamePart(clPath);
  HtmlPage page;
  sinkToOutputFile(page.out, file);
  startHtmlPage(page, name, true);
  drawClRecords(page, cl.get(), console, clPath);
  finishHtmlPage(page, name);
  bool written = finishSink(page.out);
  if (written) {
    written = commitOutputFile(file);
  } else {
    discardOutputFile(file, page.out.error);
  }
  if (!written) {
    reportPageFailure(console, htmlPath, file);
  }
  flushConsole(console);
  return written && page.summary.problems == 0;
}
