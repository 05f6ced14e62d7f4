/*
 * Expands folders among the command-line arguments into the files they hold, in the order given.
 * File names and the subfolder each one lies in are collected side by side and replace the
 * options' lists together, so one position serves both. An unreadable folder is reported and
 * counted, and the remaining arguments are still expanded.
 */
#include "driver/folder_arguments.h"

#include <string>
#include <utility>
#include <vector>

#include "driver/batch_report.h"
#include "driver/command_line.h"
#include "driver/messages.h"
#include "driver/output_name.h"
#include "io/console.h"
#include "io/folder_tree.h"
#include "io/platform.h"

bool anyFolderGiven(const BatchOptions& options) {
  for (const std::string& name : options.files) {
    if (name != standardStream && isDirectoryName(name)) {
      return true;
    }
  }
  return false;
}

int replaceFoldersByFiles(BatchOptions& options, Console& console) {
  std::vector<std::string> files;
  std::vector<std::string> keptFolders;
  int unread = 0;
  for (std::string& name : options.files) {
    if (name == standardStream || !isDirectoryName(name)) {
      files.push_back(std::move(name));
      keptFolders.emplace_back();
      continue;
    }
    FolderListing listing =
        listFolder(name, options.plot ? clFileSuffix : partProgramSuffix, options.recursive);
    for (const UnreadFolder& folder : listing.unread) {
      sayWithName(console, messages::batchCannotReadFolder, folder.name);
      say(console, systemErrorText(folder.error));
      say(console, "\n");
      ++unread;
    }
    std::string prefix = name;
    // A name that already ends in a slash gets no second one: "parts" holding "sub/A.UP" gives
    // "parts/sub/A.UP" with the kept folder "sub/".
    if (folderPart(prefix).size() != prefix.size()) {
      prefix.push_back('/');
    }
    for (std::string& file : listing.files) {
      keptFolders.emplace_back(folderPart(file));
      files.push_back(prefix + file);
    }
  }
  options.files = std::move(files);
  options.keptFolders = std::move(keptFolders);
  return unread;
}
