// Converting part programs named on the command line, without questions.
#pragma once

#include <string>
#include <vector>

#include "driver/exit_status.h"
#include "io/platform.h"

/// Runs `up2cl [OPTIONS] FILE...` (`arguments` begins with the program name): converts each file exactly as
/// the dialogue would with the same name and start point, without questions and without the key wait. Console
/// texts go to standard error; standard output carries only a CL file sent there (or the help and version
/// texts). A file that cannot be read or written is named and the others are still converted.
/// `start`: the standard descriptors that were closed at the start. Nothing meant for a closed standard
/// output can reach anyone, and a closed standard input holds no part program: such a file fails.
int runBatch(const std::vector<std::string>& arguments, const StandardDescriptors& start);
