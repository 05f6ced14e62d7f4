/*
 * Gathers finished temporary files and gives them their final names as a batch. Folders are synced
 * last, because syncing a folder keeps only the names already in it. A failure is recorded in its
 * own `OutputFile`, so the other outputs can still take their names.
 */
#include "io/commit_group.h"

#include <cerrno>
#include <set>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "io/platform.h"

namespace {

/// Hands a folder's entries (the names just given) to the disk. Windows
/// writes each rename through by itself.
void syncFolder(const std::string& folder) {
#ifndef _WIN32
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
#else
  (void)folder;
#endif
}

/// The folder a name is in, as a name the system opens.
std::string folderOfName(const std::string& name) {
  // `a/b.dat` gives `a`, `/b.dat` gives `/` and `b.dat` gives `.`, so the result is never empty.
  std::size_t end = name.find_last_of('/');
  return end == std::string::npos ? "." : end == 0 ? "/" : name.substr(0, end);
}

}  // namespace

void addToGroup(CommitGroup& group, OutputFile& output, std::uint64_t bytes) {
  if (group.outputs.empty()) {
    // Only the first output sets the clock; later ones do not postpone the deadline.
    group.opened = std::chrono::steady_clock::now();
  }
  group.outputs.push_back(&output);
  group.bytes += bytes;
}

bool groupDue(const CommitGroup& group, std::size_t maxFiles) {
  return group.outputs.empty() || group.outputs.size() >= maxFiles || group.bytes >= groupBytes ||
         std::chrono::steady_clock::now() >= groupDeadline(group);
}

std::chrono::steady_clock::time_point groupDeadline(const CommitGroup& group) {
  return group.opened + groupAge;
}

void startGroupData(const CommitGroup& group) {
  for (OutputFile* output : group.outputs) {
    startWritingToDisk(output->file.get(), 0, 0);  // to its end: the disk writes them all at once
  }
}

bool takeName(OutputFile& output) {
  int cause = 0;
  // An output that failed earlier skips the sync and is discarded with its first cause intact.
  if (output.failure == OutputFailure::none && !syncToDisk(output.file.get(), cause)) {
    output.failure = OutputFailure::system;
    output.systemError = cause;
  }
  if (output.failure != OutputFailure::none) {
    discardOutputFile(output, output.systemError);
    return false;
  }
  errno = 0;
  // `fclose` can still report a failed write, so it comes before the rename. Ownership is released
  // first, since the stream is gone even when closing fails.
  if (std::fclose(output.file.release()) != 0) {
    discardOutputFile(output, errno);
    return false;
  }
  bool named = replaceWithTemporary(output.temporaryName, output.name, cause, false);
  output.temporaryName.clear();
  if (!named) {
    output.failure = OutputFailure::system;
    output.systemError = cause;
  }
  return named;
}

void syncGroupFolders(CommitGroup& group) {
  // The set holds each folder once, however many outputs share it.
  std::set<std::string> folders;
  for (const OutputFile* output : group.outputs) {
    if (output->failure == OutputFailure::none) {
      folders.insert(folderOfName(output->name));
    }
  }
  for (const std::string& folder : folders) {
    syncFolder(folder);
  }
  // Resets the byte count and the clock too; the outputs are the caller's and stay untouched.
  group = CommitGroup();
}
