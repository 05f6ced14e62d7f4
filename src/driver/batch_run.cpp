#include "driver/batch_run.h"

#include <string>

#include "driver/batch_jobs.h"
#include "driver/batch_outputs.h"
#include "driver/batch_report.h"
#include "driver/command_line.h"
#include "driver/folder_arguments.h"
#include "driver/messages.h"
#include "driver/write_back_batch.h"
#include "io/console.h"
#include "io/platform.h"

namespace {

void saySummary(Console& console, const BatchOptions& options, const BatchTally& tally) {
  std::string converted = std::to_string(tally.converted + tally.withWarnings + tally.withErrors);
  std::string withErrors = std::to_string(tally.withErrors);
  std::string withWarnings = std::to_string(tally.withWarnings);
  std::string failed = std::to_string(tally.failed);
  if (options.plot) {
    sayWithNames(console, messages::batchPlotSummary, {converted, failed});
  } else {
    sayWithNames(console, messages::batchSummary, {converted, withErrors, withWarnings, failed});
  }
}

int usageFailure(Console& console, const ParsedCommandLine& parsed) {
  sayWithName(console, parsed.error, parsed.errorArgument);
  say(console, messages::usageHint);
  return batchUsageError;
}

}  // namespace

int runBatch(const std::vector<std::string>& arguments, const StandardDescriptors& start) {
  ParsedCommandLine parsed = parseCommandLine(arguments);
  RunFiles files;
  files.standardInputClosed = start.inputWasClosed;
  files.standardOutputClosed = start.outputWasClosed;
  Console console;
  openConsole(console, stdin, stderr);
  if (!parsed.error.empty()) {
    return usageFailure(console, parsed);
  }
  BatchOptions& options = parsed.options;
  showProgramTextDecoded(console, options.inputEncoding);  // the name was checked with the options
  if (options.help || options.version) {
    if (files.standardOutputClosed) {
      return sayStandardOutputClosed(console) ? batchAllConverted : batchFileFailed;
    }
    if (int error = 0; !printHelpOrVersion(options, error)) {
      writeFailed(console, std::string(standardStream), OutputFailure::system, error);
      return batchFileFailed;
    }
    return batchAllConverted;
  }
  if (options.toUp) {
    return runWriteBack(options, console);  // the files are read back into part programs
  }
  if (!options.output.empty() && anyFolderGiven(options)) {
    parsed.error = messages::usageOutputWithManyFiles;  // a folder may hold any number of files
    return usageFailure(console, parsed);
  }
  bool folderGiven = anyFolderGiven(options);
  int unreadFolders = replaceFoldersByFiles(options, console);
  if (std::string device = clFileOnADevice(options); !device.empty()) {
    parsed.error = options.svg ? messages::usageSvgOfDevice : messages::usageHtmlOfDevice;
    parsed.errorArgument = device;
    return usageFailure(console, parsed);
  }
  for (const std::string& name : options.files) {
    files.inputs.push_back(name == standardStream ? identityOfOpenFile(stdin) : identityOfName(name));
  }
  BatchTally tally = convertFiles(options, files, console);
  tally.failed += unreadFolders;
  // A CL file that must not be used fails the run as one not written does.
  bool strictFailure = options.strict && tally.withWarnings + tally.withErrors > 0;
  bool fileFailed = tally.failed > 0 || tally.picturesFailed > 0 || tally.unusable > 0 || strictFailure;
  // Also when a folder gave none; -q leaves it out only when it would tell of no failure and no error.
  if ((options.files.size() > 1 || folderGiven) && (!options.quiet || fileFailed || tally.withErrors > 0)) {
    saySummary(console, options, tally);
  }
  bool messagesLost = consoleWriteFailed();  // standard error went away (SIGPIPE ignored) or is full
  return fileFailed || messagesLost ? batchFileFailed : batchAllConverted;
}
