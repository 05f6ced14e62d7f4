// Output files that take their names together: the disk is asked to keep
// the data of many files at once instead of one file after another.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/files.h"

/// Complete outputs waiting for their names: written under temporary names
/// and flushed, their data not yet synced. Each stays the caller's until the
/// group is committed.
struct CommitGroup {
  std::vector<OutputFile*> outputs;              ///< in the order they came
  std::uint64_t bytes = 0;                       ///< their bytes together
  std::chrono::steady_clock::time_point opened;  ///< when the first one came
};

/// A group is committed at the latest once it holds this many bytes ...
inline constexpr std::uint64_t groupBytes = std::uint64_t{64} << 20;

/// ... or this long after its first output came (or with the most files its
/// caller allows: each holds a temporary file).
inline constexpr std::chrono::milliseconds groupAge{200};

/// Adds `output` (complete, written under a temporary name, `bytes` long) to
/// the group.
void addToGroup(CommitGroup& group, OutputFile& output, std::uint64_t bytes);

/// True when the group is to be committed now: it holds no output (nothing
/// to wait for), `maxFiles` of them, `groupBytes`, or is `groupAge` old.
bool groupDue(const CommitGroup& group, std::size_t maxFiles);

/// When the group is due by its age.
std::chrono::steady_clock::time_point groupDeadline(const CommitGroup& group);

// Committing a group takes three steps, so that each output is synced and
// takes its name on the thread that made it (the record of a temporary file
// is that thread's), all of them at once: `startGroupData` once, then
// `takeName` for each output on its own thread, then `syncGroupFolders`
// once. The disk then keeps the data of the whole group in one go (syncs
// issued together are kept together) instead of one file after another. A
// run that ends at any moment leaves every output either as it was or
// complete.

/// Asks the system to begin writing the data of every output of the group
/// to the disk. Any thread.
void startGroupData(const CommitGroup& group);

/// On the thread that made `output`, once the group's data is on its way:
/// syncs its data, closes it and gives it its name, or discards it when that
/// fails (then the earlier file of its name stays as it was). False, with
/// `failure` and `systemError` telling why, when it does not take its name.
bool takeName(OutputFile& output);

/// Once every output of the group has taken its name (or failed), syncs
/// each folder they are in once, and empties the group. Any thread.
void syncGroupFolders(CommitGroup& group);
