// The SVG elements the page is made of, with their numbers written the same
// way everywhere, and text escaped for XML.
#pragma once

#include <string>
#include <string_view>

#include "io/text_sink.h"

/// Appends `value` with `decimals` decimals, never "-0".
void appendNumber(std::string& text, double value, int decimals);

/// Appends a coordinate in pixels: at most one decimal (a twentieth of a
/// pixel off at most), no exponent, never "-0", independent of the locale.
void appendPixels(std::string& text, double value);

/// Appends two coordinates in pixels, as `appendPixels` each, a blank between.
void appendPixelPair(std::string& text, double x, double y);

/// Appends ` name="value"` for a coordinate in pixels.
void appendAttribute(std::string& text, std::string_view name, double value);

/// Appends text for an XML attribute or element: & < > " ' escaped, and a
/// control character, a byte that is not part of valid UTF-8 (a file name
/// in another encoding) or U+FFFE/U+FFFF shown as '?': XML has none of them,
/// so that the document stays well-formed.
void appendXmlText(std::string& out, std::string_view text);

/// A text element at (x, y) of the CSS class `cssClass` (none when empty);
/// `content` is escaped here.
void writeText(TextSink& out, double x, double y, std::string_view cssClass, std::string_view content);

/// A path element of the given path data; nothing when `d` is empty.
void writePathElement(TextSink& out, std::string_view cssClass, const std::string& d);

/// A view's frame.
void writeFrame(TextSink& out, double left, double top, double width, double height);
