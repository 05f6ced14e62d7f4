#include "cl/block_messages.h"

#include <charconv>
#include <string>

#include "cl/block_texts.h"
#include "cl/number_format.h"
#include "io/console.h"
#include "state/converter_state.h"

namespace {

/// "SOURCE:LINE" of a batch run, at the start of a message. The message
/// before it goes out first, so that every message reaches the console in one
/// write and runs in parallel on one stream never tear each other's lines.
void saySource(ConverterState& state, long long line) {
  flushConsole(*state.console);
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, line);
  sayWithName(*state.console, blockTexts::blockSource, state.messageSource);
  say(*state.console, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

}  // namespace

void beginBlockMessage(ConverterState& state) {
  ++state.blockMessages;
  if (state.messageSource.empty()) {
    return;
  }
  saySource(state, state.blockLine);
  say(*state.console, ":\n");
}

std::string_view warningText(BlockNote note) {
  switch (note) {
    case noteArcOffQuadrant: return blockTexts::arcOffQuadrant;
    case noteArcOnNoCircle: return blockTexts::arcOnNoCircle;
    case noteCommentWithWords: return blockTexts::commentWithWords;
    case noteBlockDelete: return blockTexts::blockDelete;
    case noteSplitLine: return blockTexts::splitLine;
    case noteFarPosition: return blockTexts::farPosition;
    case noteLowerCaseProgram: return blockTexts::lowerCaseProgram;
    case noteArcTinyRadius: return blockTexts::arcTinyRadius;
    case noteArcStartOffCircle: return blockTexts::arcStartOffCircle;
    case noteArcEndsMeet: return blockTexts::arcEndsMeet;
    default: return {};
  }
}

void warnAboutLine(ConverterState& state, long long line, BlockNote note,
                   std::initializer_list<double> values) {
  if (!state.warnings.checked) {
    return;
  }
  ++state.warnings.count;
  if (line == state.blockLine) {
    state.block.notes |= note;
  }
  std::string_view text = warningText(note);
  if (!state.warnings.shown) {
    return;
  }
  std::string filled;
  const double* value = values.begin();
  for (std::size_t slot; (slot = text.find("%s")) != std::string_view::npos && value != values.end();) {
    filled.append(text.substr(0, slot));
    appendFixed(filled, *value++, 2);
    text.remove_prefix(slot + 2);
  }
  filled.append(text);
  saySource(state, line);
  say(*state.console, blockTexts::warningStart);
  say(*state.console, filled);
}

void warnAboutBlock(ConverterState& state, BlockNote note, std::initializer_list<double> values) {
  warnAboutLine(state, state.blockLine, note, values);
}

void reportRefusedBlock(ConverterState& state, std::string_view reason) {
  beginBlockMessage(state);
  sayWithBlock(*state.console, reason, state.blockText);
  say(*state.console, blockTexts::deleteBlock);
}

void reportBlockError(ConverterState& state, std::string_view text) {
  ++state.blockMessages;
  std::string_view block = state.blockText;
  while (!block.empty() && (block.back() == '\n' || block.back() == '\r')) {
    block.remove_suffix(1);
  }
  saySource(state, state.blockLine);
  say(*state.console, blockTexts::errorStart);
  sayWithBlock(*state.console, text, block);
}
