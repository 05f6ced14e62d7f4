// The folder part and the file's own name of a path, by the one rule of the
// platform: its folder ends are '/' on POSIX (where '\' is a character of
// names, so that OLD\DETAL1.UP is one file's name) and '/', '\' or a drive's
// ':' on Windows.
#pragma once

#include <string_view>

#include "io/platform.h"

/// The folder part of `path`: up to and including its last folder end; empty
/// for a name in the current folder.
inline std::string_view folderPart(std::string_view path) {
  std::size_t end = path.find_last_of(folderEnds);
  return end == std::string_view::npos ? std::string_view() : path.substr(0, end + 1);
}

/// The file's own name: `path` without its folder part (progs/DETAL1.UP gives
/// DETAL1.UP; a path that ends in a folder end gives "").
inline std::string_view fileNamePart(std::string_view path) {
  return path.substr(folderPart(path).size());
}
