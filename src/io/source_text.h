// How the bytes of a part program are shown as text: in the picture, on the
// page and on a console. The files themselves keep their bytes; only what is
// shown of them is decoded.
#pragma once

#include <string>
#include <string_view>

/// The code page a part program's text is read in when it is not UTF-8.
/// These programs come from DOS machines, so unless a run names another
/// encoding their bytes are CP866.
struct SourceEncoding {
  /// A decoder for an encoding named by the user, or null for the rule of
  /// `appendSourceText`. Owned by whoever opened it (`openSourceEncoding`).
  void* named = nullptr;
};

/// Opens the encoding `name` (an iconv name such as CP1251 or KOI8-R on
/// POSIX; a Windows code page name of the same kind, or its number, on
/// Windows). False when the system does not know it.
bool openSourceEncoding(SourceEncoding& encoding, const std::string& name);

/// Frees what `openSourceEncoding` took; the encoding is CP866 again.
void closeSourceEncoding(SourceEncoding& encoding);

/// Appends `bytes` to `out` as UTF-8. Without a named encoding, a text that
/// is well-formed UTF-8 is kept as it is and any other text is read as
/// CP866 (each byte from 0x80 up one character), so that a DOS comment
/// shows as the letters it was written in. With a named encoding the whole
/// text is decoded from it; a byte it cannot decode becomes U+FFFD.
void appendSourceText(std::string& out, std::string_view bytes, const SourceEncoding& encoding = {});

/// `appendSourceText` into a new string.
std::string sourceText(std::string_view bytes, const SourceEncoding& encoding = {});
