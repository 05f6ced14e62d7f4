#include "io/folder_tree.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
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

/// A folder still to be listed: its name as shown, its path, and its path
/// relative to the folder given ('/' after each name).
struct PendingFolder {
  std::string shownName;
  fs::path path;
  std::string relative;
};

/// Lists one folder: its wanted files into `listing`, its subfolders into
/// `subfolders` when they are wanted, the last name first (as a stack takes
/// them).
void listOne(FolderListing& listing, const PendingFolder& folder, std::string_view suffix,
             std::vector<std::string>* subfolders) {
  std::vector<std::string> files;
  std::error_code error;
  fs::directory_iterator entries(folder.path, error);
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
      if (subfolders != nullptr && !link) {
        subfolders->push_back(std::move(name));
      }
    } else if (fs::is_regular_file(target) && endsWithSuffix(name, suffix)) {
      files.push_back(std::move(name));
    }
  }
  if (error) {
    listing.unread.push_back({folder.shownName, causeOf(error)});
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    listing.files.push_back(folder.relative + file);
  }
  if (subfolders != nullptr) {
    std::sort(subfolders->begin(), subfolders->end(), std::greater<>());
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
  // Depth first without recursion (a tree may be deep): the subfolders of
  // the folder just listed go on top of the stack, the first name on top,
  // so that each folder's files come before its subfolders' and the folders
  // keep their name order.
  std::vector<PendingFolder> pending{{shown, pathOf(folder), ""}};
  std::vector<std::string> names;
  while (!pending.empty()) {
    PendingFolder next = std::move(pending.back());
    pending.pop_back();
    names.clear();
    listOne(listing, next, suffix, subfolders ? &names : nullptr);
    for (const std::string& name : names) {
      std::string shownName = next.shownName;
      shownName.append("/").append(name);
      std::string relative = next.relative;
      relative.append(name).append("/");
      pending.push_back({std::move(shownName), next.path / pathOf(name), std::move(relative)});
    }
  }
  return listing;
}

int makeFolders(const std::string& folder) {
  std::error_code error;
  fs::create_directories(pathOf(folder), error);
  return error ? causeOf(error) : 0;
}
