// up2cl_floor: the yardstick of the benchmarks, not a converter. It does the
// least work a conversion of a part program needs: read the file in large
// chunks, parse the X/Y/Z/I/J numbers of each line, accumulate the position
// and write it as three fixed two-decimal numbers a line.
//
//   up2cl_floor PART_PROGRAM OUTPUT
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t chunkSize = 1u << 16;  // as the converter reads
constexpr double unitScale = 0.01;           // mm per input unit

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Totals {
  double x = 0.0, y = 0.0, z = 0.0;  // mm
  double offsets = 0.0;              // sum of all I and J, so that they are really read
};

/// The number after the first `letter` of the line, 0 when there is none.
double wordValue(std::string_view line, char letter) {
  std::size_t at = line.find(letter);
  float value = 0.0f;
  if (at != std::string_view::npos) {
    std::from_chars(line.data() + at + 1, line.data() + line.size(), value);
  }
  return static_cast<double>(value) * unitScale;
}

void appendNumber(std::string& out, double value) {
  char digits[64];
  auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
  out.append(digits, result.ptr);
}

void convertLine(std::string_view line, Totals& totals, std::string& out) {
  totals.x += wordValue(line, 'X');
  totals.y += wordValue(line, 'Y');
  totals.z += wordValue(line, 'Z');
  totals.offsets += wordValue(line, 'I') + wordValue(line, 'J');
  appendNumber(out, totals.x);
  out.push_back(',');
  appendNumber(out, totals.y);
  out.push_back(',');
  appendNumber(out, totals.z);
  out.append("\r\n");
}

/// Converts the whole lines of `text` and returns how many bytes it used.
std::size_t convertLines(std::string_view text, Totals& totals, std::string& out) {
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
    convertLine(text.substr(start, end - start), totals, out);
    start = end + 1;
  }
  return start;
}

bool writeAll(std::FILE* file, std::string& out) {
  bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  out.clear();
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: up2cl_floor PART_PROGRAM OUTPUT\n", stderr);
    return 2;
  }
  File in(std::fopen(argv[1], "rb"));
  File outFile(in ? std::fopen(argv[2], "wb") : nullptr);
  if (!in || !outFile) {
    std::perror(in ? argv[2] : argv[1]);
    return 1;
  }

  Totals totals;
  std::string out;
  std::string buffer(2 * chunkSize, '\0');
  std::size_t kept = 0;  // bytes of an unfinished line at the front of `buffer`
  bool written = true;
  for (;;) {
    std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, in.get());
    if (got == 0) {
      break;
    }
    std::string_view text(buffer.data(), kept + got);
    std::size_t used = convertLines(text, totals, out);
    kept = text.size() - used;
    std::memmove(buffer.data(), buffer.data() + used, kept);
    if (out.size() >= chunkSize) {
      written = writeAll(outFile.get(), out) && written;
    }
  }
  if (kept > 0) {  // a last line without a line end
    convertLine(std::string_view(buffer.data(), kept), totals, out);
  }
  out.append("OFFSETS/");
  appendNumber(out, totals.offsets);
  out.append("\r\n");
  written = writeAll(outFile.get(), out) && written;
  if (std::ferror(in.get()) != 0 || !written || std::fclose(outFile.release()) != 0) {
    std::fputs("up2cl_floor: reading or writing failed\n", stderr);
    return 1;
  }
  return 0;
}
