#include "io/spill_file.h"

#include <cstdio>

bool spillPiece(SpillFile& spill, std::string_view bytes) {
  if (spill.reading || spill.failed) {
    return false;
  }
  if (!spill.file) {
    spill.file.reset(std::tmpfile());  // unnamed where the system allows it (O_TMPFILE), else removed at once
  }
  // A piece written in part is never counted, and nothing follows it.
  if (!spill.file || std::fwrite(bytes.data(), 1, bytes.size(), spill.file.get()) != bytes.size()) {
    spill.failed = true;
    return false;
  }
  spill.pieces.push_back(bytes.size());
  return true;
}

bool readBackPiece(SpillFile& spill, char* into) {
  if (spill.pieces.empty()) {
    return false;
  }
  if (!spill.reading) {
    spill.reading = true;
    if (std::fflush(spill.file.get()) != 0 || std::fseek(spill.file.get(), 0, SEEK_SET) != 0) {
      spill.pieces.clear();
      return false;
    }
  }
  std::size_t size = spill.pieces.front();
  spill.pieces.pop_front();
  if (std::fread(into, 1, size, spill.file.get()) != size) {
    spill.pieces.clear();
    return false;
  }
  return true;
}
