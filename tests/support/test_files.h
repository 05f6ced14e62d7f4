// Files for the tests that run on real files: scratch folders, whole file
// contents, and files kept for a look after a failure.
#pragma once

#include <filesystem>
#include <string>

/// A new empty folder for one test, unique to this test process (several
/// builds' tests may run at once on one machine, and a folder of an earlier
/// run with the same process id is emptied first).
std::filesystem::path scratchFolder(const std::string& name);

/// Where a test keeps a file for the developer to look at after it failed
/// (the scratch folders are removed): in the temporary folder, under a name
/// unique to this test process.
std::filesystem::path keptFilePath(const std::string& name);

/// The whole content of a file, or an empty text when it does not exist.
std::string readFileBytes(const std::filesystem::path& path);

/// Writes `bytes` to a file, replacing it.
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

/// The program `name` as found on PATH, or an empty text (always on Windows,
/// where the programs the tests compare with are not run).
std::string onPath(const std::string& name);
