/*
 * Decides where each file of a run writes, which earlier files it waits for, and whether an output
 * would land on one already written. Names are built from the options and a file's position, so
 * filesToWaitFor can go through the whole run's outputs before the work starts. During the run,
 * recordWritten adds to the shared list that writtenBefore searches, both under files.lock. An
 * output must be recorded before a later file checks its own name, and the wait counts provide
 * that order.
 */
#include "driver/batch_outputs.h"

#include <algorithm>
#include <map>

#include "back/write_back.h"
#include "driver/batch_report.h"
#include "driver/command_line.h"
#include "driver/output_name.h"
#include "io/files.h"
#include "io/folder_tree.h"

namespace {

/// The file-name part of `path` as neither case nor the spelling of letters
/// beyond ASCII tells it apart (a file system may not either): ASCII letters
/// in lower case, and each run of bytes from 0x80 up as one mark.
std::string nameKey(std::string_view path) {
  // The leading "n" keeps these keys apart from the "i" keys filesToWaitFor puts in the same map,
  // and gives key.back() a character to read on the first pass. "x/Part.CL" becomes "npart.cl".
  std::string key = "n";
  for (char c : path.substr(folderPart(path).size())) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      // One mark for a whole run, since the same letter may be spelled with a different number of
      // bytes. Names that differ just in such letters share a key, which costs a needless wait but
      // misses no clash.
      if (key.back() != '\x80') {
        key.push_back('\x80');
      }
    } else {
      key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
  }
  return key;
}

}  // namespace

std::string outputFolderOf(const BatchOptions& options, std::size_t position) {
  if (options.outputFolder.empty() || position >= options.keptFolders.size() ||
      options.keptFolders[position].empty()) {
    return options.outputFolder;
  }
  std::string folder = options.outputFolder;
  // "out" gets a separator and "out/" is left alone, so a kept folder "sub" gives "out/sub" for
  // both.
  if (folderPart(folder).size() != folder.size()) {
    folder.push_back('/');
  }
  return folder.append(options.keptFolders[position]);
}

std::string clFileName(const BatchOptions& options, std::size_t position) {
  // The name from -o is taken as it stands, so a G-code run does not rename it.
  if (!options.output.empty()) {
    return options.output;
  }
  std::string clName = makeBatchOutputName(options.files[position], outputFolderOf(options, position));
  return options.profile == OutputProfile::gcode ? makeGcodeName(clName) : clName;
}

std::string partProgramName(const BatchOptions& options, std::size_t position) {
  if (!options.output.empty()) {
    return options.output;
  }
  const std::string& source = options.files[position];
  return placeOutput(source, options.outputFolder, makeUpName(source.substr(folderPart(source).size())));
}

bool makeOutputFolder(const BatchOptions& options, std::size_t position, Console& console,
                      const std::string& output) {
  // The same test as in outputFolderOf: without a kept folder there is nothing to make, as -d was
  // checked to be a folder when the options were parsed.
  if (options.outputFolder.empty() || position >= options.keptFolders.size() ||
      options.keptFolders[position].empty()) {
    return true;
  }
  int cause = makeFolders(outputFolderOf(options, position));
  return cause == 0 || writeFailed(console, output, OutputFailure::system, cause);
}

bool writtenBefore(RunFiles& files, Console& console, std::size_t position, std::string_view collision,
                   const std::string& source, const std::string& name) {
  // Looked up before the lock is taken, so that file system access does not hold up the other
  // jobs.
  FileIdentity identity = identityOfName(name);
  std::lock_guard<std::mutex> hold(files.lock);
  for (const WrittenOutput& output : files.written) {
    // With -j a later file may be recorded already. Position 1 ignores an output of position 2, as
    // it would not exist yet in a run done one by one.
    if (output.position < position && sameFile(identity, output.identity)) {
      sayWithNames(console, collision, {source, name, output.source});
      return true;
    }
  }
  return false;
}

void recordWritten(RunFiles& files, std::size_t position, const std::string& name,
                   const std::string& source) {
  FileIdentity identity = identityOfName(name);
  std::lock_guard<std::mutex> hold(files.lock);
  files.written.push_back({identity, source, position});
}

bool standardOutputUsable(RunFiles& files, Console& console) {
  if (files.standardOutputClosed) {
    return sayStandardOutputClosed(console);
  }
  useBinaryMode(stdout);
  // Compared by the open descriptor, because a redirected output has no name here; files.inputs
  // must be filled before this.
  if (isAnyInput(identityOfOpenFile(stdout), files.inputs)) {
    return writeFailed(console, std::string(standardStream), OutputFailure::isAnInput, 0);
  }
  return true;
}

std::string clFileOnADevice(const BatchOptions& options) {
  if (!(options.svg || options.html) || options.plot) {
    return {};
  }
  for (std::size_t position = 0; position < options.files.size(); ++position) {
    std::string clName = clFileName(options, position);
    if (clName != standardStream && inspectOutputName(clName).device) {
      return clName;
    }
  }
  return {};
}

std::vector<std::string> outputNames(const BatchOptions& options, std::size_t position) {
  if (options.toUp) {
    return {partProgramName(options, position)};
  }
  // The CL name goes first because the page and picture names are derived from it.
  std::vector<std::string> names = {clFileName(options, position)};
  if (options.html) {
    names.push_back(makePlotName(names.front(), ".html"));
  }
  if (options.svg) {
    names.push_back(makePlotName(names.front()));
  }
  return names;
}

std::vector<std::size_t> filesToWaitFor(const BatchOptions& options) {
  std::vector<std::size_t> waitFor;
  std::map<std::string, std::size_t> lastWithKey;  // key -> the last file to write it, position + 1
  // Both stores hold position + 1, so 0 means no such file and a new map entry starts out right.
  std::size_t lastThrough = 0;                     // the last written through, position + 1
  for (std::size_t position = 0; position < options.files.size(); ++position) {
    const std::string& input = options.files[position];
    std::size_t wait = lastThrough;
    // A part program that is not there yet may be made by any earlier file
    // (also through a link of another name).
    if (input != standardStream && !nameExists(input)) {
      wait = position;
    }
    for (const std::string& output : outputNames(options, position)) {
      if (output == standardStream) {
        continue;
      }
      std::vector<std::string> keys = {nameKey(output)};
      // The identity key catches one existing file reached by two different names, such as hard
      // links.
      if (FileIdentity existing = identityOfName(output); existing.regular) {
        keys.push_back("i" + std::to_string(existing.device) + ":" + std::to_string(existing.number));
      }
      if (inspectOutputName(output).kind == OutputNameKind::writeThrough) {
        wait = position;
        // If this is position 2, it waits for 2 files, and each file after it starts from a wait
        // of at least 3.
        lastThrough = position + 1;
      }
      for (const std::string& key : keys) {
        // Outputs A.CL, B.CL and x/a.cl give the keys "na.cl", "nb.cl" and "na.cl": the third file
        // finds 1 and waits for the first, the others for none.
        std::size_t& last = lastWithKey[key];
        wait = std::max(wait, last);
        last = position + 1;
      }
    }
    waitFor.push_back(wait);
  }
  return waitFor;
}
