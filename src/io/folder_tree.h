// Names on the disk as the batch run needs them: whether a name is there,
// the files a folder holds, and folders made for the outputs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// True when `name` reaches something (a file, a folder, a pipe, a device),
/// through symbolic links; false when there is nothing (also a dangling
/// link) or it cannot be told.
bool nameExists(const std::string& name);

/// A folder that could not be read, and why (errno-style).
struct UnreadFolder {
  std::string name;  ///< as the folder was reached: the folder given, then '/' and the subfolders' names
  int error = 0;
};

/// What a folder holds of the files wanted.
struct FolderListing {
  std::vector<std::string> files;  ///< paths relative to the folder, '/' between the names
  std::vector<UnreadFolder> unread;
};

/// The regular files in `folder` (reached through symbolic links, also the
/// folder itself) whose names end in `suffix`, its ASCII letters in either
/// case, with something before it, and do not begin with '.' (as the
/// shell's `*` does not match them); with `subfolders` also those of every
/// subfolder whose name does not begin with '.', but never through a
/// symbolic link to a folder (a link may lead back up the tree). In name
/// order (bytes), the files of a folder before those of its subfolders.
/// Folders that cannot be read are listed in `unread`; the rest is still
/// listed.
FolderListing listFolder(const std::string& folder, std::string_view suffix, bool subfolders);

/// Makes `folder` and the folders above it that are missing. Returns 0, or
/// the errno-style cause when a folder could not be made.
int makeFolders(const std::string& folder);
