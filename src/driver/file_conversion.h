// One file of a batch run: a part program converted (with its picture and
// page), or a CL file drawn (--plot).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/files.h"

struct BatchOptions;
struct Console;
struct RunFiles;

/// What one file of a batch run is done with: the run's options and files,
/// the console its texts go to (one of its own when files are converted at
/// once) and its place among the files.
struct FileRun {
  const BatchOptions& options;
  RunFiles& files;
  Console& console;
  std::size_t position = 0;  ///< the place of the file being done among the files
  /// When set, a CL file written under a temporary name is handed over here
  /// complete but not committed (see CommitGroup), and whoever commits it
  /// reports it as written and records it; `deferredBytes` is its size.
  OutputFile* deferred = nullptr;
  std::uint64_t deferredBytes = 0;
};

/// How one file went.
enum class FileResult {
  converted,
  convertedWithWarnings,  ///< with warnings (unless -w), and no error
  convertedWithErrors,    ///< with error messages about blocks: some block is refused or its feed wrong
  unusable,               ///< written, but it must not be used: a circle outside the XY plane was lost
  pictureFailed,          ///< the CL file is written, its picture or page is not: that is its message
  failed,
};

/// Converts the part program `name` ("-": standard input) as the options
/// say, with its SVG (--svg) and page (--html), and reports each file
/// written and each failure on `run.console`. A file is refused, with the
/// reason, when an output would be an input of the run or an output an
/// earlier file of the run wrote.
FileResult convertFile(FileRun& run, const std::string& name);

/// Draws the CL file `name` (--plot): its SVG, its page (--html), or both
/// (--svg --html; then -o names the SVG). False when a picture could not be
/// read or written (each problem reported).
bool plotFile(FileRun& run, const std::string& name);
