// Fuzzer of a whole conversion. The first 12 bytes are the start point (three
// floats, as the dialogue would have read them), the rest is the part
// program. Every CL text must keep the invariants of cl_invariants.h, reading
// the program from a file must give what reading it from memory gives, and
// the warnings of a batch run must not change the CL text by a byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cl/cl_statements.h"
#include "cl_invariants.h"
#include "driver/conversion_run.h"
#include "fuzz_input.h"
#include "io/block_reader.h"
#include "io/console.h"
#include "state/converter_state.h"

namespace {

struct Conversion {
  std::string cl;
  std::string console;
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

/// The conversion as the dialogue runs it, from an open file, with the
/// CL text kept in memory.
Conversion convertFromFile(std::FILE* file, float x, float y, float z) {
  Console console;
  ConverterState state;
  state.console = &console;
  beginConversion(state, fileReader(file), nullptr);  // the CL text stays in memory
  convertFromStart(state, x, y, z);
  OutputFile noFile;
  finishConversion(state, noFile);
  return {std::move(state.output.pending), std::move(console.out.pending)};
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
  state.input = memoryReader(program);
  writeHeader(state.output);
  convertFromStart(state, x, y, z);
  FileHandle noFile;
  finishConversion(state, noFile);
  return {std::move(state.output.pending), std::move(console.out.pending)};
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input = fuzzInput(data, size);
  float x = takeCoordinate(input);
  float y = takeCoordinate(input);
  float z = takeCoordinate(input);
  std::string_view program = input.rest;

  Conversion inMemory;
  {
    Console console;
    inMemory.cl = convertInMemory(program, x, y, z, console);
    inMemory.console = std::move(console.out.pending);
  }
  std::string problem = checkClFile(inMemory.cl, countBlocks(program));
  if (!problem.empty()) {
    fail("broken CL file", problem);
  }

  Conversion warned = convertWithWarnings(program, x, y, z);
  if (warned.cl != inMemory.cl) {
    fail("warnings changed the CL file", warned.cl + "\n--- without:\n" + inMemory.cl);
  }

  if (program.empty()) {
    return 0;  // fmemopen needs at least one byte
  }
  std::FILE* file = fmemopen(const_cast<char*>(program.data()), program.size(), "rb");
  if (file == nullptr) {
    fail("fmemopen", "failed");
  }
  Conversion fromFile = convertFromFile(file, x, y, z);
  std::fclose(file);
  if (fromFile.cl != inMemory.cl || fromFile.console != inMemory.console) {
    fail("file and memory differ", fromFile.cl + "\n--- memory:\n" + inMemory.cl);
  }
  return 0;
}
