#include "io/source_text.h"

#include <array>
#include <cstdint>

#include "io/utf8.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace {

/// CP866 from 0x80 up: Cyrillic letters, box drawing, then Ё, ё and the
/// Ukrainian and Belarusian letters, and a few signs.
constexpr std::array<char16_t, 128> cp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 88
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 98
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // E8
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8
};

constexpr char32_t replacementCharacter = 0xFFFD;

void appendCodePoint(std::string& out, char32_t c) {
  auto byte = [&out](char32_t v) { out.push_back(static_cast<char>(static_cast<unsigned char>(v))); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

void appendCp866(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      appendCodePoint(out, cp866High[b - 0x80u]);
    }
  }
}

#ifdef _WIN32

struct NamedCodePage {
  std::string_view name;
  unsigned codePage;
};

/// The names users give for the code pages of old part programs, as iconv
/// spells them, with their Windows numbers; a number is taken as it is.
constexpr std::array<NamedCodePage, 10> namedCodePages = {{
    {"UTF-8", 65001},
    {"UTF8", 65001},
    {"CP866", 866},
    {"IBM866", 866},
    {"CP1251", 1251},
    {"WINDOWS-1251", 1251},
    {"KOI8-R", 20866},
    {"KOI8-U", 21866},
    {"ISO-8859-5", 28595},
    {"CP855", 855},
}};

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

void appendDecoded(std::string& out, std::string_view bytes, void* named) {
  auto codePage = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(named));
  if (bytes.empty()) return;
  int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) {
    appendCodePoint(out, replacementCharacter);
    return;
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
      char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    appendCodePoint(out, c >= 0xD800 && c < 0xE000 ? replacementCharacter : c);
  }
}

}  // namespace

bool openSourceEncoding(SourceEncoding& encoding, const std::string& name) {
  closeSourceEncoding(encoding);
  unsigned codePage = 0;
  for (const NamedCodePage& known : namedCodePages) {
    if (equalIgnoringCase(known.name, name)) codePage = known.codePage;
  }
  if (codePage == 0 && !name.empty() && name.find_first_not_of("0123456789") == std::string::npos &&
      name.size() < 6) {
    codePage = static_cast<unsigned>(std::strtoul(name.c_str(), nullptr, 10));
  }
  if (codePage == 0 || IsValidCodePage(codePage) == 0) return false;
  encoding.named = reinterpret_cast<void*>(static_cast<std::uintptr_t>(codePage));
  return true;
}

void closeSourceEncoding(SourceEncoding& encoding) {
  encoding.named = nullptr;
}

#else

void appendDecoded(std::string& out, std::string_view bytes, void* named) {
  auto cd = static_cast<iconv_t>(named);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::array<char, 256> buffer;
  char* in = const_cast<char*>(bytes.data());  // iconv's signature; the bytes are not written
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte the encoding does not have, or a sequence cut short at the
      // end: one replacement character for it, and on with the next byte.
      appendCodePoint(out, replacementCharacter);
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

}  // namespace

bool openSourceEncoding(SourceEncoding& encoding, const std::string& name) {
  closeSourceEncoding(encoding);
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  encoding.named = cd;
  return true;
}

void closeSourceEncoding(SourceEncoding& encoding) {
  if (encoding.named != nullptr) {
    iconv_close(static_cast<iconv_t>(encoding.named));
    encoding.named = nullptr;
  }
}

#endif

void appendSourceText(std::string& out, std::string_view bytes, const SourceEncoding& encoding) {
  if (encoding.named != nullptr) {
    appendDecoded(out, bytes, encoding.named);
  } else if (isUtf8(bytes)) {
    out.append(bytes);
  } else {
    appendCp866(out, bytes);
  }
}

std::string sourceText(std::string_view bytes, const SourceEncoding& encoding) {
  std::string text;
  appendSourceText(text, bytes, encoding);
  return text;
}
