/*
 * Places test files in the temporary folder under names carrying the process id, moves their
 * contents as raw bytes, and on POSIX searches PATH for programs.
 */
#include "test_files.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

/// "up2cl-NAME-PID": the process id keeps runs of several builds apart.
std::string ownName(const std::string& name) {
  return "up2cl-" + name + "-" + std::to_string(getpid());
}

}  // namespace

std::string readFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path scratchFolder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ownName(name);
  // Must come before create_directories, which would keep an existing folder's contents; a missing
  // folder is no error here.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

fs::path keptFilePath(const std::string& name) {
  // Creates nothing. The same name gives scratchFolder's path too, and that function would delete
  // a file kept here.
  return fs::temp_directory_path() / ownName(name);
}

std::string onPath(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return "";
#else
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::filesystem::path candidate = std::filesystem::path(folder) / name;
    // An empty entry, as in "/bin::/usr/bin", is skipped because its candidate would be relative
    // to the current folder.
    if (!folder.empty() && std::filesystem::is_regular_file(candidate)) return candidate.string();
  }
  return "";
#endif
}
