#include "io/folder_tree.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// The path of a name as the program holds names (UTF-8 on Windows, the
/// bytes as they are elsewhere).
fs::path pathOf(const std::string& name) {
#ifdef _WIN32
  return fs::path(std::u8string(name.begin(), name.end()));
#else
  return fs::path(name);
#endif
}

}  // namespace

bool nameExists(const std::string& name) {
  std::error_code error;
  return fs::exists(pathOf(name), error);
}
