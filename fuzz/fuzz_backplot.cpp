// Fuzzer of the backplot: any bytes as a CL file, read and drawn as
// drawBackplot does it (the first pass from memory, the second from a file
// over the same bytes); a leading 0 byte moves the text to where the file
// is read in two pieces. Both passes must see the same path, and the picture
// must be a whole SVG document: finite numbers only, every coordinate within
// the page, the page no larger than its layout allows, and its size bounded
// by what each input byte can draw.
//
// A leading 1 byte makes a file that changes between the passes: the bytes
// up to the next 1 byte are what the first pass reads, the bytes after it
// what the second reads. The picture must stay as whole and within its
// page, and the second pass must tell the change exactly when the two
// contents give different summaries.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/text_sink.h"
#include "plot/backplot.h"
#include "plot/cl_reader.h"
#include "plot/path_summary.h"
#include "plot/svg_page.h"

namespace {

constexpr std::string_view documentStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ";
constexpr std::string_view documentEnd = "</svg>\n";

// The largest page: the plan frame at most 760 × 620 pixels with its
// margins (on the left at most 108 for row labels of 14 characters, as
// "-1000000000.00"), the side view at most 180 high, the title block 330
// wide.
constexpr double mostPageWidth = 108.0 + 760.0 + 48.0 + 330.0;
constexpr double mostPageHeight = 44.0 + 620.0 + 64.0 + 180.0 + 40.0;
// The page widens for the title block's feeds line (the file name here is
// short): "Подачи: ", eight feeds of up to 13 characters (-1000000000.0,
// the reader's limit) with ", " between and ", …", 7.5 px a character and a
// 16 px margin.
constexpr double mostFeedsLineWidth = (8 + 8 * 13 + 7 * 2 + 3) * 7.5 + 16.0;
constexpr double mostPageWidthWithFeeds = 108.0 + 760.0 + 48.0 + mostFeedsLineWidth;
// Marks and labels reach a little past the frames.
constexpr double pageSlack = 20.0;

// The grid, styles, legend and title block: far less than this whatever
// the path (a page of at most 1246 × 948 pixels, lines 8 pixels apart).
constexpr std::size_t fixedPartBytes = 32 * 1024;
// The most one input byte can draw: a circle statement with its GOTO/ takes
// at least 33 bytes ("CIRCLE/0,0,0,0,0,1,1" and "GOTO/1,1,0" on two lines)
// and is drawn as at most 720 points in the side view and a few more
// pieces, each at most two numbers of 7 characters and a command, with the
// elements of new styles around them: less than 17 KiB for the 33 bytes.
constexpr std::size_t bytesPerInputByte = 17 * 1024 / 33;

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

/// The path as a pass sees it, for comparing the two passes.
struct PassRecord {
  PathSummary summary;
  long long steps = 0;
};

void record(PassRecord& pass, const PathStep& step) {
  addStep(pass.summary, step);
  ++pass.steps;
}

PassRecord recordPass(ClReader reader) {
  PassRecord pass;
  PathStep step;
  while (readStep(reader, step)) {
    record(pass, step);
  }
  return pass;
}

/// A number of the markup at `at` ("-12.5"), consumed; NaN when the text
/// there is not a plain decimal number.
double takeMarkupNumber(std::string_view text, std::size_t& at) {
  std::size_t start = at;
  if (at < text.size() && text[at] == '-') ++at;
  std::size_t digits = 0;
  while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) {
    ++at;
    ++digits;
  }
  if (digits == 0) return std::nan("");
  return std::strtod(std::string(text.substr(start, at - start)).c_str(), nullptr);
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// Checks the numbers inside the tags (not the texts, which name
/// millimetres, nor the document's own tag with its namespace): each a plain
/// number within the page. The radii and flags of arcs in path data are only
/// checked for being numbers: a flat arc may have a radius beyond the page.
void checkMarkupNumbers(std::string_view svg) {
  bool checked = false;  // within a tag whose numbers are coordinates
  int arcField = 0;      // position within the seven numbers of an A command
  for (std::size_t at = 0; at < svg.size();) {
    char c = svg[at];
    if (c == '<') {
      std::string_view name = svg.substr(at + 1, svg.find_first_of(" />", at + 1) - at - 1);
      checked = name != "?xml" && name != "svg";
    } else if (c == '>') {
      checked = false;
    }
    if (c == 'A') {
      arcField = 1;
    } else if (isLetter(c) || c == '"') {
      arcField = 0;
    }
    bool startsNumber = (c >= '0' && c <= '9') || c == '-';
    // Digits within a word (class "z0", "h28") are no coordinates.
    bool inWord = at > 0 && isLetter(svg[at - 1]) &&
                  std::string_view("MLAVH").find(svg[at - 1]) == std::string_view::npos;
    if (!checked || !startsNumber || inWord) {
      ++at;
      continue;
    }
    std::size_t from = at;
    double value = takeMarkupNumber(svg, at);
    bool isRadius = arcField >= 1 && arcField <= 5;
    if (arcField > 0) ++arcField;
    if (!std::isfinite(value) || (!isRadius && (value < -pageSlack || value > mostPageWidth + pageSlack))) {
      fail("number out of the page", svg.substr(from > 100 ? from - 100 : 0, 200));
    }
  }
}

/// Whether the document declares a page within the layout's largest size.
void checkPageSize(std::string_view svg) {
  std::size_t width = svg.find(" width=\"");
  std::size_t height = svg.find(" height=\"");
  if (width == std::string_view::npos || height == std::string_view::npos) {
    fail("no page size", svg.substr(0, 200));
  }
  std::size_t at = width + 8;
  double w = takeMarkupNumber(svg, at);
  at = height + 9;
  double h = takeMarkupNumber(svg, at);
  if (!(w > 0.0 && w <= mostPageWidthWithFeeds + 1.0 && h > 0.0 && h <= mostPageHeight + 1.0)) {
    fail("page size", svg.substr(0, 200));
  }
}

void checkDocument(std::string_view svg, std::size_t inputSize) {
  if (!svg.starts_with(documentStart) || !svg.ends_with(documentEnd) ||
      svg.find(documentEnd) != svg.size() - documentEnd.size()) {
    fail("incomplete document", svg.substr(svg.size() > 200 ? svg.size() - 200 : 0));
  }
  for (std::string_view word : {"nan", "inf", "NAN", "INF"}) {
    std::size_t found = svg.find(word);
    if (found != std::string_view::npos) {
      fail("not a finite number", svg.substr(found > 100 ? found - 100 : 0, 200));
    }
  }
  if (svg.size() > fixedPartBytes + bytesPerInputByte * inputSize) {
    fail("picture too large", std::to_string(svg.size()) + " bytes for " + std::to_string(inputSize));
  }
  checkPageSize(svg);
  checkMarkupNumbers(svg);
}

/// The CL texts of a run: what the first and the second pass read.
struct ClTexts {
  std::string first;
  std::string second;
  bool changed = false;  ///< the two texts come from different bytes
};

/// The CL text of a run: the bytes themselves, or, when the first byte is
/// 0, the bytes after the second behind a header and blank lines, so that
/// they begin up to 255 bytes (the second byte) before the end of the first
/// piece the file reader takes, and its lines are split between two reads;
/// when the first byte is 1, two texts split at the next 1 byte.
ClTexts clTextsOf(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size >= 1 && data[0] == 1) {
    std::string_view rest = bytes.substr(1);
    std::size_t split = rest.find('\x01');
    if (split == std::string_view::npos) split = rest.size();
    return {std::string(rest.substr(0, split)), std::string(rest.substr(std::min(split + 1, rest.size()))),
            true};
  }
  if (size < 2 || data[0] != 0) {
    return {std::string(bytes), std::string(bytes), false};
  }
  constexpr std::size_t readerChunk = 1u << 16;
  std::string text = "2 3 ##\r\n";
  text.append(readerChunk - data[1] - text.size(), '\n');
  text.append(bytes.substr(2));
  return {text, text, false};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ClTexts cl = clTextsOf(data, size);
  PassRecord first = recordPass(memoryClReader(cl.first));
  PassRecord second = recordPass(memoryClReader(cl.second));

  // The second pass reads a file, as drawBackplot does; fmemopen needs at
  // least one byte.
  std::FILE* file = cl.second.empty() ? nullptr : fmemopen(cl.second.data(), cl.second.size(), "rb");
  if (file == nullptr && !cl.second.empty()) {
    fail("fmemopen", "failed");
  }
  ClReader fromFile = file != nullptr ? fileClReader(file) : memoryClReader(cl.second);
  TextSink svg;
  bool agreed = drawPicture(fromFile, svg, first.summary, "fuzz_t.dat");
  if (file != nullptr) std::fclose(file);

  if (!cl.changed && (!agreed || first.steps != second.steps)) {
    fail("the passes differ", std::string_view(cl.first).substr(0, 200));
  }
  if (cl.changed && agreed != sameSummary(first.summary, second.summary)) {
    fail(agreed ? "a change not told" : "a change told where none is",
         std::string_view(cl.second).substr(0, 200));
  }
  checkDocument(sinkText(svg), std::max(cl.first.size(), cl.second.size()));
  return 0;
}
