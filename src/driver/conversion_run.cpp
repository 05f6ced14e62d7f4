#include "driver/conversion_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "blocks/block_interpretation.h"
#include "cl/block_emission.h"
#include "cl/block_messages.h"
#include "cl/block_warnings.h"
#include "cl/cl_statements.h"
#include "driver/messages.h"
#include "driver/output_name.h"
#include "io/console.h"
#include "io/files.h"
#include "io/platform.h"
#include "plot/backplot.h"
#include "plot/html_page.h"
#include "state/converter_state.h"

namespace {

constexpr int exitFailure = 1;

/// Ends the dialogue with `message`. In a console window of its own (a
/// double click on Windows) the window would close with the message unread,
/// so there the program waits for a key first.
int fail(Console& console, std::string_view message) {
  say(console, message);
  if (consoleWindowIsOwn()) {
    say(console, messages::pressAnyKey);
    waitForKey(console);
  }
  flushConsole(console);
  return exitFailure;
}

struct StartPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;  // mm
};

/// Asks for x, y and z. Once an answer is not a number it stays unread, so
/// the prompts after it are written without waiting and leave their
/// coordinates at 0.
StartPoint askStartPoint(Console& console) {
  StartPoint start;
  say(console, messages::startPrompt);
  bool answered = true;
  for (auto [prompt, coordinate] :
       {std::pair{messages::xPrompt, &start.x}, std::pair{messages::yPrompt, &start.y},
        std::pair{messages::zPrompt, &start.z}}) {
    say(console, prompt);
    if (answered) {
      std::optional<float> value = readStartCoordinate(console);
      answered = value.has_value();
      *coordinate = value.value_or(0.0f);
    }
  }
  return start;
}

/// The two files of a dialogue run, or the console text of why they could
/// not be opened.
struct RunFiles {
  FileHandle partProgram;
  OutputFile clFile;
  std::string_view failure;
};

/// Asks for the part program's name, opens it, derives the CL file's name
/// and makes that file (under a temporary name until it is complete), so that
/// a CL file that cannot be made is told before the start point is asked.
void askAndOpenFiles(Console& console, ConverterState& state, RunFiles& files) {
  say(console, messages::namePrompt);
  std::string typedName;
  if (readToken(console, typedName, longestPathName)) {  // a longer name is no file's
    files.partProgram = openPartProgram(typedName);
  }
  if (!files.partProgram) {
    files.failure = messages::inputNotFound;
    return;
  }
  state.outputPath = makeOutputName(typedName);
  if (!createOutputFile(files.clFile, state.outputPath, {identityOfOpenFile(files.partProgram.get())})) {
    files.failure = messages::cannotWriteOutput;
  }
}

/// The `BlockNote` bits of warnings.
constexpr unsigned warningNotes =
    notesWhere([](const MessageKind& kind) { return kind.level == MessageLevel::warning; });

/// The views show what the console said: with warnings not shown (-w) the
/// block's warnings leave `notes`, and `order` (the order its messages were
/// said in) keeps the others, in `kept`.
std::span<const std::uint8_t> withoutWarnings(unsigned& notes, std::span<const std::uint8_t> order,
                                              std::array<std::uint8_t, noteKindCount>& kept) {
  notes &= ~warningNotes;
  std::size_t count = 0;
  for (std::uint8_t index : order) {
    if ((notes & (1u << index)) != 0) {
      kept[count++] = index;
    }
  }
  return std::span<const std::uint8_t>(kept).first(count);
}

/// The block loop: the current block and one block of look-ahead, both
/// where the reader read them (a block's text stays in place while one more
/// block is read). The two slots take turns.
///
/// With a page, each block becomes a record of it: the block's line and
/// text, its move, the CL bytes it gave (copied as the sink hands them on,
/// not held back) and the notes of its messages. The statements before the
/// first block (header and FROM) make the page's first record, on line 0.
/// With a picture, each block's move goes into it once the block is
/// converted. Both show the messages the console said: without warnings
/// (-w), none of the block's warnings.
void convertBlocks(ConverterState& state, HtmlPage* page, MovePicture* picture) {
  std::string handedBytes;  // a page's block bytes already handed to the file
  std::string blockBytes;
  std::array<std::uint8_t, noteKindCount> shownOrder{};
  if (page != nullptr) {
    addHtmlStart(*page, state.prevX, state.prevY, state.prevZ, sinkText(state.output));
    state.output.copy = &handedBytes;
  }
  std::array<Block, 2> buffers;
  std::size_t current = 0;
  bool haveCurrent = readBlock(state.input, buffers[current]);
  bool haveLookAhead = readBlock(state.input, buffers[1 - current]);
  bool viewed = state.move.wanted;        // a plain conversion tests this once a block
  bool checked = state.warnings.checked;  // the dialogue does not even call the checks
  while (haveCurrent) {
    state.blockText = buffers[current].text;
    state.blockLine = buffers[current].line;
    state.blockSplitsLine = buffers[current].splitsLine;
    if (viewed && page != nullptr) {
      handedBytes.clear();
      state.output.copyFrom = state.output.handed + state.output.used;
    }
    if (checked) {
      warnAboutBlockText(state);
    }
    interpretBlock(state, state.blockText);
    emitBlock(state);
    if (checked) {
      warnAboutEmittedBlock(state);
    }
    if (viewed) {
      state.move.notes = state.block.notes;  // the move's notes with the checks' after emission
      std::span<const std::uint8_t> order = std::span(state.block.noteOrder).first(state.block.noteCount);
      if (!state.warnings.shown && (state.move.notes & warningNotes) != 0) {
        order = withoutWarnings(state.move.notes, order, shownOrder);
      }
      if (picture != nullptr) {
        addMoveToPicture(*picture, state.move, state.blockText);
      }
      if (page != nullptr) {
        sinkTextFrom(state.output, state.output.copyFrom, blockBytes);
        addHtmlMove(*page, state.move, state.blockText, blockBytes, state.move.notes, &state.noteValues,
                    order);
      }
    }
    haveCurrent = haveLookAhead;
    if (haveLookAhead) {
      current = 1 - current;
      resetBlockFields(state);
    }
    haveLookAhead = readBlock(state.input, buffers[1 - current]);
    if (state.gcode.refused) {
      break;  // the G-code file is dropped: nothing more to convert
    }
  }
  state.blockLine = 0;  // no block at hand: what is said now is about the whole program
  warnAboutWholeProgram(state);
  state.output.copy = nullptr;
}

}  // namespace

void beginConversion(ConverterState& state, BlockReader input, std::FILE* clStream,
                     std::string_view partProgramName) {
  state.input = std::move(input);
  state.output.file = clStream;
  state.output.synced = clStream != nullptr;  // a CL file is synced before it takes its name
  writeHeader(state, partProgramName);
}

void convertFromStart(ConverterState& state, float x, float y, float z, HtmlPage* page,
                      MovePicture* picture) {
  setStartPoint(state, x, y, z);
  writeFrom(state, static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
  // The views take the numbers as the form writes them.
  int decimals = state.profile == OutputProfile::legacy ? 2 : 4;
  if (picture != nullptr) {
    startMovePicture(*picture, decimals, state.prevX, state.prevY, state.prevZ);
  }
  if (page != nullptr) {
    page->scale = std::pow(10.0, decimals);
    page->decimals = decimals;
  }
  state.move.wanted = picture != nullptr || page != nullptr;
  convertBlocks(state, page, picture);
}

ConversionOutcome finishConversion(ConverterState& state, OutputFile& clFile) {
  if (state.gcode.refused) {
    finishSink(state.output);  // as after a read error: no end of program, a file is dropped
    discardOutputFile(clFile, 0);
    return ConversionOutcome::refused;
  }
  if (state.input.source.readError) {
    finishSink(state.output);  // what was converted still reaches standard output; a file is dropped
    discardOutputFile(clFile, 0);
    return ConversionOutcome::readFailed;
  }
  writeFini(state);
  if (!finishSink(state.output)) {
    discardOutputFile(clFile, state.output.error);
    return ConversionOutcome::writeFailed;
  }
  return commitOutputFile(clFile) ? ConversionOutcome::complete : ConversionOutcome::writeFailed;
}

std::string_view outcomeMessage(ConversionOutcome outcome) {
  switch (outcome) {
    case ConversionOutcome::readFailed: return messages::inputReadError;
    case ConversionOutcome::writeFailed: return messages::cannotWriteOutput;
    case ConversionOutcome::refused: break;  // the block that refused it was reported
    case ConversionOutcome::complete: break;
  }
  return {};
}

std::string convertInMemory(std::string_view partProgram, float x, float y, float z, Console& console) {
  ConverterState state;
  state.console = &console;
  beginConversion(state, memoryReader(partProgram), nullptr, "");
  convertFromStart(state, x, y, z);
  OutputFile noFile;
  finishConversion(state, noFile);
  return takeSinkText(state.output);
}

int runConversion() {
  Console console;
  openConsole(console, stdin, stdout);
  ConverterState state;
  state.console = &console;

  RunFiles files;
  askAndOpenFiles(console, state, files);
  if (!files.failure.empty()) {
    return fail(console, files.failure);
  }
  beginConversion(state, fileReader(files.partProgram.get()), files.clFile.file.get(), "");
  StartPoint start = askStartPoint(console);
  convertFromStart(state, start.x, start.y, start.z);
  ConversionOutcome outcome = finishConversion(state, files.clFile);
  if (outcome != ConversionOutcome::complete) {
    return fail(console, outcomeMessage(outcome));
  }
  sayWithName(console, messages::fileWritten, state.outputPath);
  say(console, messages::pressAnyKey);
  files.partProgram.reset();
  waitForKey(console);
  return 0;
}
