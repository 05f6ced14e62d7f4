/*
 * Turns the command-line options into one set of write-back settings, hands the listed files to
 * `doFiles`, and condenses the tally into a summary and an exit status. The settings are complete
 * before the runs start, because the per-file callback holds them by reference and several files
 * may share them at once.
 */
#include "driver/write_back_batch.h"

#include <string>

#include "back/write_back.h"
#include "driver/batch_jobs.h"
#include "driver/batch_outputs.h"
#include "driver/batch_report.h"
#include "driver/exit_status.h"
#include "driver/file_conversion.h"
#include "driver/messages.h"

int runWriteBack(const BatchOptions& options, Console& console) {
  WriteBackOptions back;
  back.startGiven = options.startGiven;
  back.start = {options.startX, options.startY, options.startZ};
  back.rapidFeed = options.rapidFeed;
  back.warningsShown = !options.noWarnings;
  back.quiet = options.quiet;
  RunFiles files;
  for (const std::string& name : options.files) {
    // Standard input has no name to be identified by, so its open stream is used.
    back.inputs.push_back(name == "-" ? identityOfOpenFile(stdin) : identityOfName(name));
  }
  files.inputs = back.inputs;
  // Each file is read back on its own (-j: several at once), its console
  // text printed whole in the order of the files.
  BatchTally tally = doFiles(options, files, console, [&back](FileRun& run, const std::string& name) {
    WriteBackOutcome outcome =
        writeBackFile(run.console, name, partProgramName(run.options, run.position), back);
    if (!outcome.written) return FileResult::failed;
    bool warned = outcome.warnings > 0 && !run.options.noWarnings;
    return warned ? FileResult::convertedWithWarnings : FileResult::converted;
  });
  if (options.files.size() > 1 && !options.quiet) {
    // The first value includes files with warnings: 3 without and 2 with give 5.
    sayWithNames(console, messages::batchSummary,
                 {std::to_string(tally.converted + tally.withWarnings), std::to_string(tally.withErrors),
                  std::to_string(tally.withWarnings), std::to_string(tally.failed)});
  }
  // Under `strict`, a single file with warnings fails the run, even though it was written.
  bool strictFailure = options.strict && tally.withWarnings > 0;
  return tally.failed > 0 || strictFailure ? batchFileFailed : batchAllConverted;
}
