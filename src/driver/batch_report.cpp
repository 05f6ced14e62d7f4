/*
 * Writes the failure messages of a batch run to a console piece by piece. The functions that
 * report a failure return false, so a caller can report and fail in one return statement. A cause
 * known to the program has a text of its own; otherwise the system's text is used and the line end
 * is added here.
 */
#include "driver/batch_report.h"

#include <cerrno>

#include "driver/messages.h"
#include "io/console.h"
#include "io/platform.h"

void sayWithNames(Console& console, std::string_view text, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    // The text needs a slot left for each name. "%s: %s" with A.UP and B.CL is written as A.UP, ":
    // " and B.CL; a "%s" inside a name is not taken for a slot, as the search covers the remaining
    // text alone.
    std::size_t slot = text.find("%s");
    say(console, text.substr(0, slot));
    sayWithName(console, "%s", name);
    text.remove_prefix(slot + 2);
  }
  say(console, text);
}

bool fileFailed(Console& console, std::string_view file, std::string_view message) {
  sayWithName(console, messages::batchFileFailure, file);
  std::size_t text = message.find_first_not_of(' ');  // the dialogue's indent is not wanted here
  // A message that is empty or all blanks gives an empty piece; passing npos to substr would
  // throw.
  say(console, message.substr(text == std::string_view::npos ? message.size() : text));
  return false;
}

bool writeFailed(Console& console, const std::string& name, OutputFailure failure, int systemError) {
  if (failure == OutputFailure::system && systemError == 0) {
    return fileFailed(console, name, messages::cannotWriteOutput);  // the system gave no cause
  }
  sayWithName(console, messages::batchCannotWrite, name);
  if (failure == OutputFailure::isAnInput) {
    say(console, messages::causeIsAnInput);
  } else if (failure == OutputFailure::notAFile) {
    say(console, messages::causeNotAFile);
  } else {
    say(console, systemErrorText(systemError));
    say(console, "\n");
  }
  return false;
}

bool writeFailed(Console& console, const std::string& name, const OutputFile& output) {
  // A closed folder needs the whole OutputFile for its cause; the overload above would treat it as
  // a system error.
  if (output.failure != OutputFailure::folderClosed) {
    return writeFailed(console, name, output.failure, output.systemError);
  }
  sayWithName(console, messages::batchCannotWrite, name);
  say(console, outputFailureCause(output));
  say(console, "\n");
  return false;
}

bool openFailed(Console& console, const std::string& name, int systemError) {
  if (systemError == ENOENT || systemError == 0) {
    return fileFailed(console, name, messages::inputNotFound);
  }
  sayWithName(console, messages::batchCannotOpenInput, name);
  say(console, systemErrorText(systemError));
  say(console, "\n");
  return false;
}

bool sayStandardOutputClosed(Console& console) {
  sayWithName(console, messages::batchCannotWrite, standardStream);
  say(console, messages::causeStandardOutputClosed);
  return false;
}
