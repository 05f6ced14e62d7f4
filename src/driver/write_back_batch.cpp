#include "driver/write_back_batch.h"

#include "back/write_back.h"
#include "driver/exit_status.h"
#include "driver/messages.h"
#include "driver/output_name.h"

int runWriteBack(const BatchOptions& options, Console& console) {
  WriteBackOptions back;
  back.startGiven = options.startGiven;
  back.start = {options.startX, options.startY, options.startZ};
  back.rapidFeed = options.rapidFeed;
  back.warningsShown = !options.noWarnings;
  back.quiet = options.quiet;
  for (const std::string& name : options.files) {
    back.inputs.push_back(name == "-" ? identityOfOpenFile(stdin) : identityOfName(name));
  }
  int written = 0, withWarnings = 0, failed = 0;
  for (const std::string& name : options.files) {
    std::string output = options.output;
    if (output.empty()) {
      std::string fileName = makeUpName(name.substr(folderPart(name).size()));
      output = placeOutput(name, options.outputFolder, fileName);
    }
    WriteBackOutcome outcome = writeBackFile(console, name, output, back);
    if (!outcome.written) {
      ++failed;
    } else if (outcome.warnings > 0 && !options.noWarnings) {
      ++withWarnings;
    } else {
      ++written;
    }
    flushConsole(console);
  }
  if (options.files.size() > 1 && !options.quiet) {
    std::string counts[] = {std::to_string(written + withWarnings), std::to_string(withWarnings),
                            std::to_string(failed)};
    std::string_view text = messages::batchSummary;
    for (const std::string& count : counts) {
      std::size_t slot = text.find("%s");
      say(console, text.substr(0, slot));
      say(console, count);
      text.remove_prefix(slot + 2);
    }
    say(console, text);
  }
  bool strictFailure = options.strict && withWarnings > 0;
  return failed > 0 || strictFailure ? batchFileFailed : batchAllConverted;
}
