#include "io/files.h"

#include "io/platform.h"

FileHandle openPartProgram(const std::string& path) {
  FileHandle file(openNamedFile(path, "rb"));
  if (file && isDirectory(file.get())) {
    file.reset();
  }
  return file;
}

FileHandle createClFile(const std::string& path, std::FILE* partProgram) {
  if (partProgram != nullptr && namesOpenFile(path, partProgram)) {
    return nullptr;
  }
  return FileHandle(openNamedFile(path, "wb"));
}
bool closeChecked(FileHandle& file) {
  if (!file) {
    return true;
  }
  bool written = std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
  return std::fclose(file.release()) == 0 && written;
}
