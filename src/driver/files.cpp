/*
 * Opens part programs and CL files as binary streams, refuses a directory or an output that is its
 * own input, and reports write failures on closing.
 */
#include "driver/files.h"

#include <sys/stat.h>

namespace {

bool sameFile(const std::string& path, std::FILE* open) {
  struct stat named {};
  struct stat opened {};
  return stat(path.c_str(), &named) == 0 && fstat(fileno(open), &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace

FileHandle openPartProgram(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  struct stat info {};
  if (file && fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
    file.reset();
  }
  return file;
}

FileHandle createClFile(const std::string& path, std::FILE* partProgram) {
  // Must come before the open, since mode wb empties an existing file at once.
  if (partProgram != nullptr && sameFile(path, partProgram)) {
    return nullptr;
  }
  return FileHandle(std::fopen(path.c_str(), "wb"));
}

bool closeChecked(FileHandle& file) {
  if (!file) {
    return true;
  }
  bool written = std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
  // The close runs even after a failed flush, releasing the handle either way.
  return std::fclose(file.release()) == 0 && written;
}
