// `up2cl --to up FILE...`: part programs written from G-code and CL files.
#pragma once

#include "driver/command_line.h"
#include "io/console.h"

/// Writes a part program from each file of `options` (beside it, in
/// `options.outputFolder`, or `options.output`) and reports on `console`;
/// returns the exit status of the run (as `runBatch`).
int runWriteBack(const BatchOptions& options, Console& console);
