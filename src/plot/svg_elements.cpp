#include "plot/svg_elements.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "io/utf8.h"

namespace {

/// "00" to "99", for writing two digits at once.
constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/// Room `writePixels` needs at most.
constexpr std::size_t pixelsRoom = 64;

/// Writes a coordinate in pixels as `appendPixels` appends it, at `out`
/// (room for `pixelsRoom` bytes); returns where it ends.
char* writePixels(char* out, double value) {
  // Tenths in integers where the rounding cannot be in doubt (far from a
  // half tenth); otherwise, and for large values, the exact conversion.
  double tenths = value * 10.0;
  if (std::fabs(tenths) < 1e15) {
    // floor() through integers: exact below 2^53, and no call into the
    // library on processors without a rounding instruction.
    auto truncated = static_cast<long long>(tenths);
    double whole = static_cast<double>(truncated);
    if (whole > tenths) whole -= 1.0;
    double fraction = tenths - whole;
    if (std::fabs(fraction - 0.5) > 1e-6) {
      auto n = static_cast<long long>(fraction < 0.5 ? whole : whole + 1.0);
      bool negative = n < 0;
      unsigned long long magnitude =
          negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
      char digits[24];
      char* end = digits + sizeof digits;
      char* at = end;
      auto decimal = static_cast<unsigned>(magnitude % 10);
      magnitude /= 10;
      if (decimal != 0) {
        *--at = static_cast<char>('0' + decimal);
        *--at = '.';
      }
      // Two digits at a time, in 32 bits where the number fits.
      auto writePairs = [&at](auto whole) {
        while (whole >= 100) {
          auto pair = static_cast<std::size_t>(whole % 100);
          whole /= 100;
          at -= 2;
          std::memcpy(at, &digitPairs[pair * 2], 2);
        }
        if (whole >= 10) {
          at -= 2;
          std::memcpy(at, &digitPairs[static_cast<std::size_t>(whole) * 2], 2);
        } else {
          *--at = static_cast<char>('0' + whole);
        }
      };
      if (magnitude <= 0xffffffffULL) {
        writePairs(static_cast<std::uint32_t>(magnitude));
      } else {
        writePairs(magnitude);
      }
      if (negative && !(at[0] == '0' && at + 1 == end)) {
        *--at = '-';  // never "-0"
      }
      auto length = static_cast<std::size_t>(end - at);
      std::memcpy(out, at, length);
      return out + length;
    }
  }
  char buffer[pixelsRoom];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  if (error != std::errc()) {
    *out = '0';  // beyond any picture: not reached for finite extents
    return out + 1;
  }
  char* last = end;
  while (last[-1] == '0') --last;
  if (last[-1] == '.') --last;
  std::string_view digits(buffer, static_cast<std::size_t>(last - buffer));
  if (digits == "-0") digits = "0";
  std::memcpy(out, digits.data(), digits.size());
  return out + digits.size();
}

}  // namespace

void appendPixels(std::string& text, double value) {
  char buffer[pixelsRoom];
  text.append(buffer, writePixels(buffer, value));
}

void appendPixelPair(std::string& text, double x, double y) {
  char buffer[2 * pixelsRoom + 1];  // one append for both: most of the cost of a short number
  char* end = writePixels(buffer, x);
  *end++ = ' ';
  end = writePixels(end, y);
  text.append(buffer, end);
}

void appendNumber(std::string& text, double value, int decimals) {
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string_view digits(buffer, error == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
  // A value that rounds to zero is shown without its minus sign.
  if (digits.find_first_not_of("-0.") == std::string_view::npos && !digits.empty() && digits[0] == '-') {
    digits.remove_prefix(1);
  }
  text.append(digits);
}

void appendAttribute(std::string& text, std::string_view name, double value) {
  text.push_back(' ');
  text.append(name);
  text.append("=\"");
  appendPixels(text, value);
  text.push_back('"');
}

void appendXmlText(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&':
        out.append("&amp;");
        ++i;
        continue;
      case '<':
        out.append("&lt;");
        ++i;
        continue;
      case '>':
        out.append("&gt;");
        ++i;
        continue;
      case '"':
        out.append("&quot;");
        ++i;
        continue;
      case '\'':
        out.append("&apos;");
        ++i;
        continue;
      default: break;
    }
    if (c < 0x80) {
      out.push_back(c < 0x20 && c != '\t' ? '?' : static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t length = utf8SequenceLength(text, i);
    if (length == 3 && text.substr(i, 2) == "\xef\xbf" && static_cast<unsigned char>(text[i + 2]) >= 0xbe) {
      out.push_back('?');  // U+FFFE, U+FFFF: XML has no such characters
      i += length;
    } else if (length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out.push_back('?');
      ++i;
    }
  }
}

void writeText(TextSink& out, double x, double y, std::string_view cssClass, std::string_view content) {
  std::string element = "<text";
  appendAttribute(element, "x", x);
  appendAttribute(element, "y", y);
  if (!cssClass.empty()) {
    element.append(" class=\"");
    element.append(cssClass);
    element.push_back('"');
  }
  element.push_back('>');
  appendXmlText(element, content);
  element.append("</text>\n");
  writeSink(out, element);
}

void writePathElement(TextSink& out, std::string_view cssClass, const std::string& d) {
  if (d.empty()) return;
  std::string element = "<path class=\"";
  element.append(cssClass);
  element.append("\" d=\"");
  element.append(d);
  element.append("\"/>\n");
  writeSink(out, element);
}

void writeFrame(TextSink& out, double left, double top, double width, double height) {
  std::string element = "<rect class=\"frame\"";
  appendAttribute(element, "x", left);
  appendAttribute(element, "y", top);
  appendAttribute(element, "width", width);
  appendAttribute(element, "height", height);
  element.append("/>\n");
  writeSink(out, element);
}
