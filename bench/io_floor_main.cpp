// up2cl_io_floor: the yardstick of the benchmarks, not a converter. It does
// the input and output a conversion cannot avoid and nothing else: reads the
// part program in 64 KiB chunks and writes as many bytes as the CL file has,
// in 64 KiB chunks, each written whole to the system. With --synced it also
// does what any complete-or-absent output must: writes beside the name,
// syncs the file to the disk and renames it.
//
//   up2cl_io_floor [--synced] PART_PROGRAM OUTPUT BYTES
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t chunkSize = 1u << 16;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

int main(int argc, char** argv) {
  bool synced = argc > 1 && std::string_view(argv[1]) == "--synced";
  if (synced) {
    --argc;
    ++argv;
  }
  unsigned long long bytes = 0;
  std::string_view count = argc == 4 ? argv[3] : "";
  auto parsed = std::from_chars(count.data(), count.data() + count.size(), bytes);
  if (argc != 4 || parsed.ec != std::errc() || parsed.ptr != count.data() + count.size()) {
    std::fputs("usage: up2cl_io_floor [--synced] PART_PROGRAM OUTPUT BYTES\n", stderr);
    return 2;
  }
  std::string outputName = argv[2];
  std::string writtenName = synced ? outputName + ".floor-tmp" : outputName;
  File input(std::fopen(argv[1], "rb"));
  File output(std::fopen(writtenName.c_str(), "wb"));
  if (!input || !output) {
    std::perror(!input ? argv[1] : writtenName.c_str());
    return 1;
  }
  std::setvbuf(output.get(), nullptr, _IONBF, 0);
  std::string chunk(chunkSize, ' ');
  unsigned long long read = 0;
  for (std::size_t got; (got = std::fread(chunk.data(), 1, chunkSize, input.get())) > 0;) {
    read += got;
  }
  // The bytes written are those of the chunk buffer: what the program read last.
  for (unsigned long long left = bytes; left > 0;) {
    std::size_t piece = left < chunkSize ? static_cast<std::size_t>(left) : chunkSize;
    if (std::fwrite(chunk.data(), 1, piece, output.get()) != piece) {
      std::perror(writtenName.c_str());
      return 1;
    }
    left -= piece;
  }
  if (synced && fsync(fileno(output.get())) != 0) {
    std::perror(writtenName.c_str());
    return 1;
  }
  if (std::ferror(input.get()) != 0 || std::fclose(output.release()) != 0 || read == 0) {
    std::perror(argv[1]);
    return 1;
  }
  if (synced && std::rename(writtenName.c_str(), outputName.c_str()) != 0) {
    std::perror(outputName.c_str());
    return 1;
  }
  return 0;
}
