/*
 * Reads and writes whole files in binary mode, so the line ends the tests compare come through
 * unchanged on every platform.
 */
#include <fstream>
#include <iterator>

#include "run_program.h"

namespace fs = std::filesystem;

std::string readFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
