// The files of a batch run done in the order given, one after another or
// several at once (-j), with their console texts in that order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct BatchOptions;
struct Console;
struct RunFiles;
struct FileRun;
enum class FileResult;

/// How the files of a run went.
struct BatchTally {
  int converted = 0;       ///< without any message
  int withWarnings = 0;    ///< converted, with warnings only
  int withErrors = 0;      ///< converted, with errors about blocks (or a failed picture)
  int failed = 0;          ///< not converted (or not drawn)
  int picturesFailed = 0;  ///< converted, but a picture or page of it could not be written
  int unusable = 0;        ///< converted, counted with errors, and the CL file must not be used
};

/// Converts (or with --plot draws) every file of `options`, up to -j at once
/// (0: one for each core), and writes each file's console text to `console`
/// whole and in the order of the files, so that the console shows what it
/// shows when the files are done one after another; a file waits for an
/// earlier one whose output may be the same file, so the outcome does not
/// depend on the timing either.
BatchTally convertFiles(const BatchOptions& options, RunFiles& files, Console& console);

/// What is done with one file of a batch run (its name given), reporting on
/// `run.console` and committing its own outputs.
using FileWork = std::function<FileResult(FileRun& run, const std::string& name)>;

/// Does `work` for every file of `options` as `convertFiles` converts them:
/// up to -j at once, each file's console text whole and in the order of the
/// files, a file waiting for an earlier one whose output may be its input or
/// its output (see `outputNames`).
BatchTally doFiles(const BatchOptions& options, RunFiles& files, Console& console, const FileWork& work);
