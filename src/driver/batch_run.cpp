#include "driver/batch_run.h"

#include <cstdio>
#include <string>

#include "cl/cl_statements.h"
#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "driver/messages.h"
#include "driver/output_name.h"
#include "io/console.h"
#include "io/files.h"
#include "io/platform.h"
#include "plot/backplot.h"
#include "state/converter_state.h"

#ifndef UP2CL_VERSION
#define UP2CL_VERSION "unknown"
#endif

namespace {

constexpr std::string_view standardStream = "-";

/// Reports a failure about `file`: "FILE: message".
bool fileFailed(Console& console, std::string_view file, std::string_view message) {
  sayWithName(console, messages::batchFileFailure, file);
  std::size_t text = message.find_first_not_of(' ');  // the dialogue's indent is not wanted here
  say(console, message.substr(text == std::string_view::npos ? message.size() : text));
  return false;
}

/// A file of a batch conversion, or a standard stream for "-".
struct BatchStream {
  FileHandle file;              ///< empty for a standard stream
  std::FILE* stream = nullptr;  ///< null when the file could not be opened
};

BatchStream openBatchInput(const std::string& name) {
  BatchStream input;
  if (name == standardStream) {
    useBinaryMode(stdin);
    input.stream = stdin;
  } else {
    input.file = openPartProgram(name);
    input.stream = input.file.get();
  }
  return input;
}

BatchStream openBatchOutput(const std::string& name, std::FILE* partProgram) {
  BatchStream output;
  if (name == standardStream) {
    useBinaryMode(stdout);
    output.stream = stdout;
  } else {
    output.file = createClFile(name, partProgram);
    output.stream = output.file.get();
  }
  return output;
}

/// Draws one CL file as SVG; false when a line could not be read or the
/// picture not written (the backplot names each problem).
bool drawFile(Console& console, const BatchOptions& options, const std::string& clName,
              const std::string& svgName, const ConversionNotes& notes = {}) {
  flushConsole(console);  // the backplot reports on the same stream
  if (!drawBackplot(clName, svgName, console.out.file, notes)) {
    return false;
  }
  if (!options.quiet && svgName != standardStream) {
    sayWithName(console, messages::batchFileWritten, svgName);
  }
  return true;
}

/// Converts one part program; false when it could not be read or written.
bool convertFile(Console& console, const BatchOptions& options, const std::string& name) {
  BatchStream input = openBatchInput(name);
  if (input.stream == nullptr) {
    return fileFailed(console, name, messages::inputNotFound);
  }
  ConverterState state;
  state.console = &console;
  state.messageSource = name;
  state.warnings.checked = true;
  state.warnings.shown = !options.noWarnings;
  state.arcOutput = options.arcOutput;
  state.arcTolerance = options.arcTolerance;
  state.outputPath = options.output.empty() ? makeOutputName(name) : options.output;
  BatchStream output = openBatchOutput(state.outputPath, input.stream);
  if (output.stream == nullptr) {
    return fileFailed(console, state.outputPath, messages::cannotWriteOutput);
  }
  state.input = fileReader(input.stream);
  state.output.file = output.stream;

  writeHeader(state.output);
  convertFromStart(state, options.startX, options.startY, options.startZ);
  ConversionOutcome outcome = finishConversion(state, output.file);
  if (outcome != ConversionOutcome::complete) {
    bool readFailure = outcome == ConversionOutcome::readFailed;
    return fileFailed(console, readFailure ? name : state.outputPath, outcomeMessage(outcome));
  }
  bool toStandardOutput = state.outputPath == standardStream;
  if (!options.quiet && !toStandardOutput) {
    sayWithName(console, messages::batchFileWritten, state.outputPath);
  }
  ConversionNotes notes{true, state.warnings.count, state.outsideXyPlane};
  return !options.svg || drawFile(console, options, state.outputPath, makePlotName(state.outputPath), notes);
}

int usageFailure(Console& console, const ParsedCommandLine& parsed) {
  sayWithName(console, parsed.error, parsed.errorArgument);
  say(console, messages::usageHint);
  return batchUsageError;
}

}  // namespace

int runBatch(const std::vector<std::string>& arguments) {
  Console console;
  openConsole(console, stdin, stderr);
  ParsedCommandLine parsed = parseCommandLine(arguments);
  if (!parsed.error.empty()) {
    return usageFailure(console, parsed);
  }
  const BatchOptions& options = parsed.options;
  if (options.help || options.version) {
    Console standardOutput;
    openConsole(standardOutput, stdin, stdout);
    if (options.help) {
      say(standardOutput, messages::help);
    } else {
      sayWithName(standardOutput, messages::version, UP2CL_VERSION);
    }
    return batchAllConverted;
  }
  int status = batchAllConverted;
  for (const std::string& name : options.files) {
    bool done = options.plot ? drawFile(console, options, name,
                                        options.output.empty() ? makePlotName(name) : options.output)
                             : convertFile(console, options, name);
    if (!done) {
      status = batchFileFailed;
    }
    flushConsole(console);
  }
  return status;
}
