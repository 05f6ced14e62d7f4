// Micro-benchmarks of the converter's hot pieces: number formatting, block
// reading, block interpretation and a whole conversion in memory, all on the
// blocks of a generated part program.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/block_interpretation.h"
#include "cl/number_format.h"
#include "driver/conversion_run.h"
#include "io/block_reader.h"
#include "io/console.h"
#include "program_generator.h"
#include "state/converter_state.h"

namespace {

// Seed and block count stay fixed so that timings of different runs are taken on the same program
// text.
constexpr std::uint64_t seed = 20240601;
constexpr long programBlocks = 100000;

// Generated on the first call and kept until exit. Callers fetch it before their timed loop, so
// generation is not measured.
const std::string& partProgram() {
  static const std::string text = generatePartProgram(programBlocks, seed);
  return text;
}

/// The blocks of the generated program as the reader hands them over.
std::vector<std::string> programBlockTexts(long count) {
  BlockReader reader = memoryReader(partProgram());
  std::vector<std::string> texts;
  Block block;
  while (static_cast<long>(texts.size()) < count && readBlock(reader, block)) {
    // Each text is copied into its own string, so it outlives both the next read and the local
    // reader.
    texts.emplace_back(block.text);
  }
  return texts;
}

/// Coordinates, angles and radii as the CL file of the generated program has them.
std::vector<double> clValues() {
  Console console;
  std::string cl =
      convertInMemory(std::string_view(partProgram()).substr(0, 200000), 0.0f, 0.0f, 0.0f, console);
  std::vector<double> values;
  for (std::size_t at = 1; at < cl.size(); ++at) {
    double value = 0.0;
    // A number can only start right after '/' or ','. "GOTO/1.25,-3.00,0.00" yields three values,
    // while words such as START or ENDARC fail to parse and are skipped.
    if ((cl[at - 1] == '/' || cl[at - 1] == ',') &&
        std::from_chars(cl.data() + at, cl.data() + cl.size(), value).ec == std::errc()) {
      // 1.25 becomes 1.2512345, so formatting to two decimals has digits to round away.
      values.push_back(value + 0.0012345);  // not already a two-decimal number
    }
  }
  return values;
}

void formatFixedPositions(benchmark::State& bench) {
  std::vector<double> values = clValues();
  char out[maxFixedLength];
  std::size_t next = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(formatFixed(values[next], 2, out));
    // Counts as a read of all memory, so the digits written to `out` cannot be dropped as dead
    // stores.
    benchmark::ClobberMemory();
    // Wraps by comparison, which keeps a division by a run-time size out of the timed loop.
    next = next + 1 == values.size() ? 0 : next + 1;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(formatFixedPositions);

void formatFixedFeed(benchmark::State& bench) {
  const double feeds[] = {50.0, 120.0, 5.5, 0.37, 7300.0, 1.2};
  char out[maxFixedLength];
  std::size_t next = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(formatFixed(feeds[next], 1, out));
    benchmark::ClobberMemory();
    next = (next + 1) % std::size(feeds);
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(formatFixedFeed);

void readBlocks(benchmark::State& bench) {
  const std::string& text = partProgram();
  Block block;
  for (auto _ : bench) {
    // Reading uses the reader up, so each iteration starts a new one. One iteration is therefore
    // the whole program, and the item count below is multiplied by `programBlocks`.
    BlockReader reader = memoryReader(text);
    while (readBlock(reader, block)) {
      benchmark::DoNotOptimize(block.text.data());
    }
  }
  bench.SetItemsProcessed(bench.iterations() * programBlocks);
  bench.SetBytesProcessed(bench.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(readBlocks)->Unit(benchmark::kMillisecond);

void interpretBlocks(benchmark::State& bench) {
  std::vector<std::string> blocks = programBlockTexts(4096);
  ConverterState state;
  std::size_t next = 0;
  for (auto _ : bench) {
    // `state` lives through all iterations, also when the texts wrap from last to first; only the
    // per-block fields are reset before each block.
    resetBlockFields(state);
    interpretBlock(state, blocks[next]);
    benchmark::DoNotOptimize(state.curX);
    next = next + 1 == blocks.size() ? 0 : next + 1;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(interpretBlocks);

void convertWholeProgramInMemory(benchmark::State& bench) {
  const std::string& text = partProgram();
  Console console;
  std::size_t clBytes = 0;
  for (auto _ : bench) {
    // Without this, messages would pile up over the iterations and `console_bytes` would grow with
    // their number instead of describing one conversion.
    clearSink(console.out);
    std::string cl = convertInMemory(text, 0.0f, 0.0f, 5.0f, console);
    clBytes = cl.size();
    benchmark::DoNotOptimize(cl.data());
  }
  bench.SetItemsProcessed(bench.iterations() * programBlocks);
  bench.SetBytesProcessed(bench.iterations() * static_cast<long>(text.size()));
  bench.counters["cl_bytes"] = static_cast<double>(clBytes);
  bench.counters["console_bytes"] = static_cast<double>(console.out.used);
}
BENCHMARK(convertWholeProgramInMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
