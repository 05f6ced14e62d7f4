#include "io/files.h"

#include <cerrno>

#include "io/file_messages.h"

FileHandle openPartProgram(const std::string& path) {
  FileHandle file(openNamedFile(path, "rb"));
  int cause = errno;  // the caller tells the user why
  // A folder opens on POSIX but not on Windows; either way it is told as a folder.
  if (file ? isDirectory(file.get()) : isDirectoryName(path)) {
    file.reset();
    cause = EISDIR;
  }
  errno = cause;
  return file;
}

bool isAnyInput(const FileIdentity& output, const std::vector<FileIdentity>& inputs) {
  for (const FileIdentity& input : inputs) {
    if (sameFile(output, input)) {
      return true;
    }
  }
  return false;
}

namespace {

bool failed(OutputFile& output, OutputFailure failure, int cause) {
  output.failure = failure;
  output.systemError = cause;
  return false;
}

/// An output is written through a text sink in whole 64 KiB pieces: without
/// the C library's buffer in between, which would cut each into a 4 KiB and a
/// 60 KiB write. Set before the first write, as it must be.
bool opened(OutputFile& output) {
  std::setvbuf(output.file.get(), nullptr, _IONBF, 0);
  return true;
}

bool openInPlace(OutputFile& output) {
  errno = 0;
  output.file.reset(openNamedFile(output.name, "wb"));
  return output.file ? opened(output) : failed(output, OutputFailure::system, errno);
}

}  // namespace

OutputFile::~OutputFile() {
  if (!temporaryName.empty()) {
    discardOutputFile(*this, systemError);
  }
}

bool createOutputFile(OutputFile& output, const std::string& name, const std::vector<FileIdentity>& inputs) {
  output.name = name;
  output.replaces = false;
  if (isAnyInput(identityOfName(name), inputs)) {
    return failed(output, OutputFailure::isAnInput, 0);
  }
  OutputName existing = inspectOutputName(name);
  switch (existing.kind) {
    case OutputNameKind::notAFile: return failed(output, OutputFailure::notAFile, 0);
    case OutputNameKind::refused: return failed(output, OutputFailure::system, existing.error);
    case OutputNameKind::writeThrough: return openInPlace(output);
    case OutputNameKind::absent: break;
    case OutputNameKind::regularFile: output.replaces = true; break;
  }
  int cause = 0;
  output.file.reset(createTemporaryBeside(name, output.temporaryName, cause));
  if (output.file) {
    return opened(output);
  }
  // A folder where nothing may be added, even when the file in it may be
  // written: written in place, the file would be cut short by a failure or
  // a signal half-way, so it is refused and stays as it was.
  bool folderClosed = cause == EACCES || cause == EPERM;
  return failed(output, folderClosed ? OutputFailure::folderClosed : OutputFailure::system, cause);
}

std::string outputFailureCause(const OutputFile& output) {
  if (output.failure == OutputFailure::folderClosed) {
    std::string cause(fileMessages::folderClosed);
    cause.replace(cause.find("%s"), 2, systemErrorText(output.systemError));
    if (output.replaces) {
      cause.append(fileMessages::earlierFileKept);
    }
    return cause;
  }
  if (output.failure == OutputFailure::system && output.systemError != 0) {
    return systemErrorText(output.systemError);
  }
  return {};
}

bool commitOutputFile(OutputFile& output) {
  if (!output.file) {
    return output.failure == OutputFailure::none;
  }
  int cause = 0;
  errno = 0;
  bool written = std::fflush(output.file.get()) == 0 && std::ferror(output.file.get()) == 0;
  cause = errno;
  bool keepsName = output.temporaryName.empty();
  if (written && !keepsName) {
    written = syncToDisk(output.file.get(), cause);
  }
  errno = 0;
  bool closed = std::fclose(output.file.release()) == 0;
  if (written && !closed) {
    written = false;
    cause = errno;
  }
  if (!written) {
    discardOutputFile(output, cause);
    return false;
  }
  if (!keepsName && !replaceWithTemporary(output.temporaryName, output.name, cause)) {
    output.temporaryName.clear();
    return failed(output, OutputFailure::system, cause);
  }
  output.temporaryName.clear();
  return true;
}

void sinkToOutputFile(TextSink& sink, const OutputFile& output) {
  sink.file = output.file.get();
  sink.synced = !output.temporaryName.empty();  // `commitOutputFile` syncs what takes its name only then
}

void discardOutputFile(OutputFile& output, int cause) {
  output.file.reset();
  if (!output.temporaryName.empty()) {
    removeTemporary(output.temporaryName);
    output.temporaryName.clear();
  }
  failed(output, OutputFailure::system, cause);
}
