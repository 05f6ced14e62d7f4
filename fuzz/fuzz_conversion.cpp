// Fuzzer of a whole conversion. The first 12 bytes are the start point (three
// floats, as the dialogue would have read them), the rest is the part
// program. Every CL text must keep the invariants of cl_invariants.h, reading
// the program from a file (with the page of the run) must give what reading
// it from memory gives, the page holds one record a block and no '<' in
// them, and the warnings of a batch run must not change the CL text by a
// byte.
//
// A program that begins with the byte 0xFF is a pattern to repeat: the byte
// after it, n, sets the length, 64 KiB + 32·(n − 128) bytes (60 to 68 KiB),
// and the bytes after that are repeated up to it. So the file reader's
// 64 KiB chunks end at every place of a block, and long inputs are reached
// that a mutation of the seeds would take long to grow.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cl/block_texts.h"
#include "cl/cl_statements.h"
#include "cl_invariants.h"
#include "driver/conversion_run.h"
#include "fuzz_input.h"
#include "io/block_reader.h"
#include "io/console.h"
#include "plot/html_page.h"
#include "state/converter_state.h"

namespace {

struct Conversion {
  std::string cl;
  std::string console;
  std::string page;
  bool refused = false;  ///< G-code: an arc without a feed stopped the conversion
};

std::size_t countBlocks(std::string_view program) {
  BlockReader reader = memoryReader(program);
  Block block;
  std::size_t count = 0;
  while (readBlock(reader, block)) {
    ++count;
  }
  return count;
}

/// The conversion as a batch run with --html runs it, from an open file,
/// with the CL text and the page kept in memory.
Conversion convertFromFile(std::FILE* file, float x, float y, float z) {
  Console console;
  ConverterState state;
  state.console = &console;
  HtmlPage page;
  startHtmlPage(page, "FUZZ.UP", false);
  beginConversion(state, fileReader(file), nullptr, "");  // the CL text stays in memory
  convertFromStart(state, x, y, z, &page);
  OutputFile noFile;
  finishConversion(state, noFile);
  finishHtmlPage(page, "FUZZ_t.dat");
  return {takeSinkText(state.output), takeSinkText(console.out), takeSinkText(page.out)};
}

/// Why the page's records do not match the program's blocks, or nothing.
std::string checkPage(const std::string& page, std::size_t blocks) {
  constexpr std::string_view start = "<script type=\"text/plain\" id=\"up2cl-records\">\n";
  std::size_t from = page.find(start);
  std::size_t to = page.find("</script>", from);
  if (from == std::string::npos || to == std::string::npos || !page.ends_with("</html>\n")) {
    return "no records or no end";
  }
  std::string_view records = std::string_view(page).substr(from + start.size(), to - from - start.size());
  if (records.find('<') != std::string_view::npos) {
    return "a '<' in the records";
  }
  std::size_t lines = static_cast<std::size_t>(std::count(records.begin(), records.end(), '\n'));
  if (lines != blocks + 1) {
    return std::to_string(lines) + " records for " + std::to_string(blocks) + " blocks";
  }
  return "";
}

/// The conversion as a batch run makes it, with its warnings checked and
/// shown, the CL text kept in memory.
Conversion convertWithWarnings(std::string_view program, float x, float y, float z) {
  Console console;
  ConverterState state;
  state.console = &console;
  state.messageSource = "F.UP";
  state.warnings.checked = true;
  state.warnings.shown = true;
  beginConversion(state, memoryReader(program), nullptr, "F.UP");
  convertFromStart(state, x, y, z);
  OutputFile noFile;
  finishConversion(state, noFile);
  return {takeSinkText(state.output), takeSinkText(console.out), {}};  // no page
}

/// The part program of a run: the bytes themselves, or in the repeat mode
/// the pattern repeated up to its length.
std::string programOf(std::string_view bytes) {
  constexpr unsigned char repeatMark = 0xFF;
  constexpr std::size_t readerChunk = 1u << 16;
  if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != repeatMark) {
    return std::string(bytes);
  }
  std::size_t length = readerChunk + 32 * static_cast<unsigned char>(bytes[1]) - 32 * 128;
  std::string_view pattern = bytes.substr(2);
  std::string program;
  program.reserve(length + pattern.size());
  while (program.size() < length) program.append(pattern);
  program.resize(length);
  return program;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

/// The conversion in memory in the apt form or as G-code.
Conversion convertInProfile(std::string_view program, float x, float y, float z, OutputProfile profile) {
  Console console;
  ConverterState state;
  state.console = &console;
  state.profile = profile;
  state.arcOutput = ArcOutput::circle;
  beginConversion(state, memoryReader(program), nullptr, "P(1).UP");
  convertFromStart(state, x, y, z);
  OutputFile noFile;
  finishConversion(state, noFile);
  return {takeSinkText(state.output), takeSinkText(console.out), "", state.gcode.refused};
}

/// Every line ends CR LF, the last too; in G-code every comment is closed on
/// its line, begins with one of our words ("up2cl: ", "line N: "), holds only
/// printable ASCII and no parenthesis, and nothing but comments holds a
/// letter outside the words this program writes.
std::string checkLines(std::string_view text, bool gcode) {
  if (!text.ends_with("\r\n")) return "the last line has no CR LF";
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    std::string_view line = text.substr(start, end - start);
    start = end + 2;
    if (line.find_first_of("\r\n") != std::string_view::npos) return "a line end inside a line";
    if (!gcode) continue;
    bool inComment = false;
    for (std::size_t at = 0; at < line.size(); ++at) {
      char c = line[at];
      if (c == '(' || c == ')') {
        if (inComment == (c == '(')) return "a parenthesis inside or outside a comment: " + std::string(line);
        inComment = c == '(';
        std::string_view rest = line.substr(at + 1);
        if (inComment && !rest.starts_with("up2cl: ") && !rest.starts_with("line ")) {
          return "a comment without our first word: " + std::string(line);
        }
      } else if (inComment && (c < 0x20 || c > 0x7e)) {
        return "a byte outside printable ASCII in a comment: " + std::string(line);
      } else if (!inComment && std::string_view("GMXYZIJFP0123456789.- ").find(c) == std::string_view::npos) {
        return "a character outside a comment: " + std::string(line);
      }
    }
    if (inComment) return "a comment left open: " + std::string(line);
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input = fuzzInput(data, size);
  float x = takeCoordinate(input);
  float y = takeCoordinate(input);
  float z = takeCoordinate(input);
  std::string programText = programOf(input.rest);
  std::string_view program = programText;

  Conversion inMemory;
  {
    Console console;
    inMemory.cl = convertInMemory(program, x, y, z, console);
    inMemory.console = takeSinkText(console.out);
  }
  std::string problem = checkClFile(inMemory.cl, countBlocks(program));
  if (!problem.empty()) {
    fail("broken CL file", problem);
  }

  Conversion warned = convertWithWarnings(program, x, y, z);
  if (warned.cl != inMemory.cl) {
    fail("warnings changed the CL file", warned.cl + "\n--- without:\n" + inMemory.cl);
  }

  // The other forms: the same console texts, lines of their layouts.
  for (OutputProfile profile : {OutputProfile::apt, OutputProfile::gcode}) {
    Conversion other = convertInProfile(program, x, y, z, profile);
    if (std::size_t rapid = other.console.find(blockTexts::gcodeRapidWithoutFeed);
        profile == OutputProfile::gcode && rapid != std::string::npos) {
      other.console.erase(rapid, blockTexts::gcodeRapidWithoutFeed.size());  // G-code's own, once
    }
    // G-code refused for an arc without a feed stops at that block, with its error.
    if (!other.refused && other.console != inMemory.console) {
      fail("console texts differ between the forms", other.console + "\n--- legacy:\n" + inMemory.console);
    }
    std::string lineProblem = checkLines(other.cl, profile == OutputProfile::gcode);
    if (!lineProblem.empty()) {
      fail("broken line", lineProblem);
    }
  }

  if (program.empty()) {
    return 0;  // fmemopen needs at least one byte
  }
  std::FILE* file = fmemopen(programText.data(), programText.size(), "rb");
  if (file == nullptr) {
    fail("fmemopen", "failed");
  }
  Conversion fromFile = convertFromFile(file, x, y, z);
  std::fclose(file);
  if (fromFile.cl != inMemory.cl || fromFile.console != inMemory.console) {
    fail("file and memory differ", fromFile.cl + "\n--- memory:\n" + inMemory.cl);
  }
  problem = checkPage(fromFile.page, countBlocks(program));
  if (!problem.empty()) {
    fail("broken page", problem);
  }
  return 0;
}
