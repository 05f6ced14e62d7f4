// A folder named on the command line: it stands for the part programs in it.
#pragma once

#include <string_view>

struct BatchOptions;
struct Console;

/// The end of the names of the files a folder gives: part programs, in any
/// case of the letters.
inline constexpr std::string_view partProgramSuffix = ".UP";

/// With --plot, the end of the names of the CL files a folder gives.
inline constexpr std::string_view clFileSuffix = "_t.dat";

/// True when one of the files given is a folder.
bool anyFolderGiven(const BatchOptions& options);

/// Replaces each folder among `options.files` by the files it holds (see
/// listFolder): part programs, or with --plot CL files; with -r also those
/// of its subfolders, but never through a symbolic link to a folder. Sets
/// `options.keptFolders` for every file. Each folder that cannot be read is
/// named with the cause on `console`; returns how many there were.
int replaceFoldersByFiles(BatchOptions& options, Console& console);
