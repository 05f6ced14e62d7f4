// The one rule by which the program tells UTF-8 text from text in another
// encoding (a DOS or KOI8 code page): well-formed UTF-8 as RFC 3629 defines
// it, so that what passes can be shown by any UTF-8 reader unchanged.
#pragma once

#include <cstddef>
#include <string_view>

/// Length in bytes of the well-formed UTF-8 sequence that begins at `at` in
/// `text` (1 for an ASCII byte), or 0 when the bytes there begin none: a
/// stray continuation byte, a lead byte 0xC0, 0xC1 or above 0xF4, a sequence
/// cut short by the text's end or by a byte that does not continue it, an
/// overlong form, a surrogate (U+D800..U+DFFF) or a code point beyond
/// U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

/// True when the whole text is a run of well-formed UTF-8 sequences.
bool isUtf8(std::string_view text);
