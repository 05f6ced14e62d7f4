#include "io/folder_tree.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// The path of a name as the program holds names (UTF-8 on Windows, the
/// bytes as they are elsewhere), and back.
fs::path pathOf(const std::string& name) {
#ifdef _WIN32
  return fs::path(std::u8string(name.begin(), name.end()));
#else
  return fs::path(name);
#endif
}

std::string nameOf(const fs::path& path) {
#ifdef _WIN32
  std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
#else
  return path.native();
#endif
}

/// An errno-style cause (the system's own codes on Windows are mapped).
int causeOf(const std::error_code& error) {
  int cause = error.default_error_condition().value();
  return cause != 0 ? cause : EIO;
}

bool endsWithSuffix(std::string_view name, std::string_view suffix) {
  if (name.size() <= suffix.size()) {
    return false;
  }
  std::string_view end = name.substr(name.size() - suffix.size());
  return std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

void listInto(FolderListing& listing, const std::string& shownName, const fs::path& folder,
              const std::string& relative, std::string_view suffix, bool subfolders) {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    std::string name = nameOf(entry.path().filename());
    if (name.empty() || name.front() == '.') {
      continue;
    }
    std::error_code kindError;
    fs::file_status own = entry.symlink_status(kindError);
    bool link = fs::is_symlink(own);
    fs::file_status target = link ? entry.status(kindError) : own;
    if (fs::is_directory(target)) {
      if (subfolders && !link) {
        folders.push_back(std::move(name));
      }
    } else if (fs::is_regular_file(target) && endsWithSuffix(name, suffix)) {
      files.push_back(std::move(name));
    }
  }
  if (error) {
    listing.unread.push_back({shownName, causeOf(error)});
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const std::string& file : files) {
    listing.files.push_back(relative + file);
  }
  for (const std::string& sub : folders) {
    listInto(listing, shownName + '/' + sub, folder / pathOf(sub), relative + sub + '/', suffix, subfolders);
  }
}

}  // namespace

bool nameExists(const std::string& name) {
  std::error_code error;
  return fs::exists(pathOf(name), error);
}

FolderListing listFolder(const std::string& folder, std::string_view suffix, bool subfolders) {
  FolderListing listing;
  std::string shown = folder;
  while (shown.size() > 1 && shown.back() == '/') {
    shown.pop_back();
  }
  listInto(listing, shown, pathOf(folder), "", suffix, subfolders);
  return listing;
}

int makeFolders(const std::string& folder) {
  std::error_code error;
  fs::create_directories(pathOf(folder), error);
  return error ? causeOf(error) : 0;
}
