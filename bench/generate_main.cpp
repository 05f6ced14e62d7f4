// up2cl_bench_generate: writes a large part program for the benchmarks.
//
//   up2cl_bench_generate BLOCKS FILE [--invalid-feeds | --full-circles]
//
// The program is the same for the same arguments. With --invalid-feeds every
// motion block carries an invalid feed code, so that the converter writes a
// console message for almost every block; with --full-circles every arc
// block (three in ten) is a full circle, which the converter refuses.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "program_generator.h"

namespace {

constexpr std::uint64_t seed = 20240601;
constexpr std::size_t writeSize = 1u << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

int usage() {
  std::fputs("usage: up2cl_bench_generate BLOCKS FILE [--invalid-feeds | --full-circles]\n", stderr);
  return 2;
}

bool writeAll(std::FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  bool invalidFeeds = argc == 4 && std::strcmp(argv[3], "--invalid-feeds") == 0;
  bool fullCircles = argc == 4 && std::strcmp(argv[3], "--full-circles") == 0;
  if (argc < 3 || argc > 4 || (argc == 4 && !invalidFeeds && !fullCircles)) {
    return usage();
  }
  std::string_view countText = argv[1];
  long blocks = 0;
  auto parsed = std::from_chars(countText.data(), countText.data() + countText.size(), blocks);
  if (parsed.ec != std::errc() || parsed.ptr != countText.data() + countText.size() || blocks < 1) {
    return usage();
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(argv[2], "wb"));
  if (!file) {
    std::perror(argv[2]);
    return 1;
  }

  GeneratorState state = startGenerator(seed, invalidFeeds, fullCircles);
  std::string text;
  text.reserve(writeSize + 128);
  bool written = true;
  for (long i = 0; i < blocks && written; ++i) {
    appendBlock(state, text);
    if (text.size() >= writeSize) {
      written = writeAll(file.get(), text);
      text.clear();
    }
  }
  written = written && writeAll(file.get(), text) && std::fclose(file.release()) == 0;
  if (!written) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
