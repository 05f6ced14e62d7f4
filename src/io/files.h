// Opening the part program, and writing output files so that each is either
// complete under its name or not changed at all.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "io/platform.h"
#include "io/text_sink.h"

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

/// An open file, closed when the handle goes.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

/// Opens a part program for reading (bytes as they are; the block reader
/// applies the DOS text rules). Null when it cannot be opened or is a
/// directory; errno then tells why (EISDIR for a directory).
FileHandle openPartProgram(const std::string& path);

/// Why an output file could not be made or completed.
enum class OutputFailure {
  none,
  isAnInput,  ///< the name reaches a file this run reads
  notAFile,   ///< a FIFO, a socket or another special file that is not a device
  system,     ///< the system refused: `OutputFile::systemError`
  /// No temporary file can be made in the output's folder (it takes no new
  /// file: `OutputFile::systemError`), so the output is not written at all:
  /// never in place, where a failure half-way would cut the earlier file.
  folderClosed,
};

/// An output file being written. A regular file is written under a hidden
/// temporary name in its own folder and takes its name only when committed,
/// so that an earlier file of that name stays as it was until then; a
/// device or a symbolic link is written through as it is. Removed when the
/// handle goes before it was committed.
struct OutputFile {
  FileHandle file;            ///< null when the file could not be made (or none is wanted)
  std::string name;           ///< the name asked for
  std::string temporaryName;  ///< empty when written through or once committed
  OutputFailure failure = OutputFailure::none;
  int systemError = 0;    ///< errno-style cause of an `OutputFailure::system` or `folderClosed`
  bool replaces = false;  ///< a regular file stood under the name: on a failure it stays as it was

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();
};

/// Makes the output file `name`, unless it reaches one of `inputs` (then
/// nothing is written). False, with `output.failure` telling why, when it
/// cannot be made.
bool createOutputFile(OutputFile& output, const std::string& name, const std::vector<FileIdentity>& inputs);

/// Completes an output file: flushes and syncs it, closes it and gives it its
/// name. False, with the cause, when any of that failed; then the temporary
/// file is gone. True at once for an output without a file.
bool commitOutputFile(OutputFile& output);

/// Makes `sink` write to `output`'s file. A file written beside its name is
/// synced to the disk when committed: its bytes are then sent on their way
/// as they are written (`TextSink::synced`), so that the sync at the end has
/// little left to wait for.
void sinkToOutputFile(TextSink& sink, const OutputFile& output);

/// Closes an output file that is not to be kept and removes its temporary
/// file; `cause` (errno-style, or 0) is kept as the reason.
void discardOutputFile(OutputFile& output, int cause);

/// The cause of a failed output as a message gives it after the file's
/// name: the system's text ("No space left on device"), or for a folder
/// that takes no new file "папка закрыта для записи (Permission denied)",
/// followed by "; прежний файл не тронут" when a file stood under the name.
/// Empty when the failure has no such cause (an input of the run, a FIFO,
/// a system failure without an errno).
std::string outputFailureCause(const OutputFile& output);

/// True when `output` is one of `inputs`.
bool isAnyInput(const FileIdentity& output, const std::vector<FileIdentity>& inputs);
