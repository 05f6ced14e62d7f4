#include "driver/conversion_run.h"

#include "blocks/block_interpretation.h"
#include "cl/block_emission.h"
#include "cl/cl_statements.h"
#include "driver/console.h"
#include "driver/files.h"
#include "driver/messages.h"
#include "driver/output_name.h"
#include "state/converter_state.h"

namespace {

constexpr int exitFailure = 1;

int fail(Console& console, std::string_view message) {
  say(console, message);
  flushConsole(console);
  return exitFailure;
}

struct StartPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;  // mm
};

StartPoint askStartPoint(Console& console) {
  StartPoint start;
  say(console, messages::startPrompt);
  say(console, messages::xPrompt);
  start.x = readStartCoordinate(console);
  say(console, messages::yPrompt);
  start.y = readStartCoordinate(console);
  say(console, messages::zPrompt);
  start.z = readStartCoordinate(console);
  return start;
}

/// The block loop: the current block and one block of look-ahead.
void convertBlocks(ConverterState& state) {
  Block current;
  Block lookAhead;
  bool haveCurrent = readBlock(state.input, current);
  bool haveLookAhead = readBlock(state.input, lookAhead);
  while (haveCurrent) {
    // The block's text moves into the state, which keeps it for messages; the
    // buffer it leaves behind is reused for a later block.
    std::swap(state.blockText, current.text);
    state.blockLine = current.line;
    interpretBlock(state, state.blockText);
    emitBlock(state);
    haveCurrent = haveLookAhead;
    if (haveLookAhead) {
      std::swap(current, lookAhead);
      resetBlockFields(state);
    }
    haveLookAhead = readBlock(state.input, lookAhead);
  }
}

}  // namespace

void convertFromStart(ConverterState& state, float x, float y, float z) {
  setStartPoint(state, x, y, z);
  writeFrom(state.output, static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
  convertBlocks(state);
}

std::string_view finishConversion(ConverterState& state) {
  if (state.input.readError) {
    finishSink(state.output);  // what was converted stays, without FINI
    return messages::inputReadError;
  }
  writeFini(state.output);
  return finishSink(state.output) ? std::string_view() : messages::cannotWriteOutput;
}

std::string convertInMemory(std::string_view partProgram, float x, float y, float z, Console& console) {
  ConverterState state;
  state.console = &console;
  state.input = memoryReader(partProgram);
  writeHeader(state.output);
  convertFromStart(state, x, y, z);
  finishConversion(state);
  return std::move(state.output.pending);
}

int runConversion() {
  Console console;
  openConsole(console, stdin, stdout);
  ConverterState state;
  state.console = &console;

  say(console, messages::namePrompt);
  std::string typedName;
  FileHandle partProgram;
  if (readToken(console, typedName)) {
    partProgram = openPartProgram(typedName);
  }
  if (!partProgram) {
    return fail(console, messages::inputNotFound);
  }
  state.outputPath = makeOutputName(typedName);
  FileHandle clFile = createClFile(state.outputPath, partProgram.get());
  if (!clFile) {
    return fail(console, messages::cannotWriteOutput);
  }
  state.input = fileReader(partProgram.get());
  state.output.file = clFile.get();

  writeHeader(state.output);
  flushSink(state.output);  // the header is in the file before the questions
  std::fflush(clFile.get());
  StartPoint start = askStartPoint(console);
  convertFromStart(state, start.x, start.y, start.z);
  std::string_view failure = finishConversion(state);
  if (!closeChecked(clFile) && failure.empty()) {
    failure = messages::cannotWriteOutput;
  }
  if (!failure.empty()) {
    return fail(console, failure);
  }
  sayWithName(console, messages::fileWritten, state.outputPath);
  say(console, messages::pressAnyKey);
  partProgram.reset();
  waitForKey(console);
  return 0;
}
