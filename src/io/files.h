// Opening and closing the part program and the CL file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

/// An open file, closed when the handle goes.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

/// Opens a part program for reading (bytes as they are; the block reader
/// applies the DOS text rules). Null when it cannot be opened or is a
/// directory.
FileHandle openPartProgram(const std::string& path);

/// Creates or truncates the CL file for writing. Null when that fails, or
/// when `path` names the part program itself (then nothing is truncated).
FileHandle createClFile(const std::string& path, std::FILE* partProgram);

/// Closes the file and tells whether everything written reached it.
bool closeChecked(FileHandle& file);
