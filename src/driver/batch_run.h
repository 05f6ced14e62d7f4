// Converting part programs named on the command line, without questions.
#pragma once

#include <string>
#include <vector>

/// Exit statuses of a batch run.
inline constexpr int batchAllConverted = 0;
inline constexpr int batchFileFailed = 1;
inline constexpr int batchUsageError = 2;

/// Runs `up2cl [OPTIONS] FILE...` (`arguments` begins with the program name): converts each file exactly as
/// the dialogue would with the same name and start point, without questions and without the key wait. Console
/// texts go to standard error; standard output carries only a CL file sent there (or the help and version
/// texts). A file that cannot be read or written is named and the others are still converted.
/// `standardOutputClosed`: descriptor 1 was closed at the start, so nothing meant for standard output
/// can reach anyone: such an output fails.
int runBatch(const std::vector<std::string>& arguments, bool standardOutputClosed);
