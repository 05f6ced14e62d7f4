// The outputs of a batch run: their names, and the rule that no file of the
// run writes over an input or over an output an earlier file wrote.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "io/platform.h"

struct BatchOptions;
struct Console;

/// An output file this run has written, so that no later file of the run
/// writes over it.
struct WrittenOutput {
  FileIdentity identity;
  std::string source;        ///< the file it was made from
  std::size_t position = 0;  ///< the place of `source` among the files
};

/// The files of a run: the ones it reads and the ones it has written so far,
/// shared by the files converted at once (-j), hence the lock.
struct RunFiles {
  std::vector<FileIdentity> inputs;   ///< every file named on the command line
  bool standardInputClosed = false;   ///< closed at the start: it is the null device now
  bool standardOutputClosed = false;  ///< closed at the start: it is the null device now
  std::mutex lock;                    ///< guards `written`
  std::vector<WrittenOutput> written;
};

/// The folder the outputs of the file at `position` go to: empty for the
/// file's own folder, else the -d folder with the folder the file was found
/// in below a folder given (made by `makeOutputFolder` when missing).
std::string outputFolderOf(const BatchOptions& options, std::size_t position);

/// The name of the CL file (or G-code) made from the part program at
/// `position`: -o's name, or one derived from its name in its folder or
/// `outputFolderOf`.
std::string clFileName(const BatchOptions& options, std::size_t position);

/// The part program written back (--to up) from the file at `position`:
/// -o's name, or the file's name made by `makeUpName` beside it or in -d's folder.
std::string partProgramName(const BatchOptions& options, std::size_t position);

/// Makes the folder under -d that the outputs of the file at `position` go
/// to, when it is one kept from a folder given and is missing; false, with
/// the message about `output` (the output that needs it), when it cannot be
/// made.
bool makeOutputFolder(const BatchOptions& options, std::size_t position, Console& console,
                      const std::string& output);

/// True, with the message `collision` ("%s" for `source`, `name` and the
/// earlier source), when `name` is a file that a file before `position` was
/// written to (files converted at once may have written later ones too).
bool writtenBefore(RunFiles& files, Console& console, std::size_t position, std::string_view collision,
                   const std::string& source, const std::string& name);

/// Notes that the file at `position`, `source`, has written the output `name`.
void recordWritten(RunFiles& files, std::size_t position, const std::string& name, const std::string& source);

/// Standard output as an output: refused, with the message, when it was
/// closed at the start (what is written would go to the null device) or is
/// a file this run reads (`up2cl -o - P.UP >> P.UP`). Puts it in binary mode.
bool standardOutputUsable(RunFiles& files, Console& console);

/// With --svg or --html, the first CL file to be written to a device (by -o or its own name, also through
/// a link), or empty: the picture and the page would be named after the device (/dev/null.svg).
std::string clFileOnADevice(const BatchOptions& options);

/// The outputs the part program at `position` may write: its CL file (or
/// G-code), and its page and SVG when they are asked for; with --to up, the
/// part program written back from the file at `position`.
std::vector<std::string> outputNames(const BatchOptions& options, std::size_t position);

/// For each file, how many files before it must be done before it starts, so
/// that everything is decided as one file after another decides it: up to
/// the last earlier file that may write one of its outputs, and every one
/// before it when its part program is not there at the start (an earlier
/// file may make it). A name may be an earlier one if it has the same file-name part in
/// any folder (a folder may be a link, the names may differ in case only),
/// or is the same existing file; and an output written through a link or to
/// a device may be any file, so such a file waits for every file before it
/// and every file after it waits for it.
std::vector<std::size_t> filesToWaitFor(const BatchOptions& options);
