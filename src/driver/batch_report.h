// The console texts of a batch run: a failure named with its file and cause.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "io/files.h"

struct Console;

/// The name that stands for standard input or output on the command line.
inline constexpr std::string_view standardStream = "-";

/// Writes a text whose "%s" slots stand, in turn, for `names`.
void sayWithNames(Console& console, std::string_view text, std::initializer_list<std::string_view> names);

/// Reports a failure about `file`: "FILE: message" (the dialogue's indent of
/// `message` left out). Returns false, for the caller to pass on.
bool fileFailed(Console& console, std::string_view file, std::string_view message);

/// Reports an output `name` that could not be made or completed, with the
/// cause (`systemError` for an `OutputFailure::system`). Returns false.
bool writeFailed(Console& console, const std::string& name, OutputFailure failure, int systemError);

/// Reports an output file that could not be made or completed, with the
/// cause it gives (see `outputFailureCause`). Returns false.
bool writeFailed(Console& console, const std::string& name, const OutputFile& output);

/// Reports a part program that could not be opened: "not found" only when it
/// is not there (or the system gave no cause), otherwise the system's cause
/// (a folder, no permission). Returns false.
bool openFailed(Console& console, const std::string& name, int systemError);

/// Reports that standard output was closed when the program started. Returns false.
bool sayStandardOutputClosed(Console& console);
