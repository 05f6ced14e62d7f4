/*
 * Turns the errors and warnings met in a block into console lines and into the strings the page is
 * built from. A note's single bit gives its row in `messageKinds`, and that row decides the texts,
 * the filling of their slots and the number formats. `reportBlockError` and `warnAboutLine` leave
 * note bits, their order and raw numbers in the shared `ConverterState`. The page functions format
 * such data later through the same `appendValue` as the warnings' console lines, so both show the
 * same digits.
 */
#include "cl/block_messages.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <string>
#include <utility>

#include "cl/block_texts.h"
#include "cl/number_format.h"
#include "io/console.h"
#include "state/converter_state.h"

namespace {

constexpr int feedDecimals = 1;  // as FEDRAT/ writes it

/// "SOURCE:LINE" of a batch run, at the start of a message. The message
/// before it goes out first, so that every message reaches the console in one
/// write and runs in parallel on one stream never tear each other's lines.
void saySource(ConverterState& state, long long line) {
  flushConsole(*state.console);
  // A 64-bit line number takes at most 20 characters, so `to_chars` cannot run out of room and its
  // error code needs no check.
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, line);
  sayWithName(*state.console, blockTexts::blockSource, state.messageSource);
  say(*state.console, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

/// The block without its line end, for a message of one line.
std::string_view withoutLineEnd(std::string_view block) {
  while (!block.empty() && (block.back() == '\n' || block.back() == '\r')) {
    block.remove_suffix(1);
  }
  return block;
}

/// An error's batch text, its "%s" filled as its kind says.
void sayBatchError(ConverterState& state, const MessageKind& kind) {
  Console& console = *state.console;
  switch (kind.batchFill) {
    case ConsoleFill::block: sayWithBlock(console, kind.batch, withoutLineEnd(state.blockText)); break;
    case ConsoleFill::clFileName: sayWithName(console, kind.batch, state.outputPath); break;
    case ConsoleFill::feedCode: {
      // An invalid code is written as the feed itself: the code as read, then as written.
      char digits[64];
      auto code =
          std::to_chars(digits, digits + sizeof digits, state.block.feedWord, std::chars_format::fixed);
      // The table's static_assert guarantees exactly two "%s" here, so neither `find` can miss. A
      // feed word of 5 fills them as "F5" and then "5.0".
      std::string filled(kind.batch.substr(0, kind.batch.find("%s")));
      filled.append(digits, code.ptr);
      std::string_view rest = kind.batch.substr(kind.batch.find("%s") + 2);
      std::size_t slot = rest.find("%s");
      filled.append(rest.substr(0, slot));
      appendFixed(filled, static_cast<double>(state.block.feedWord), feedDecimals);
      filled.append(rest.substr(slot + 2));
      say(console, filled);
      break;
    }
    case ConsoleFill::nothing:
    case ConsoleFill::numbers: say(console, kind.batch); break;
  }
}

/// A message's number as its kind shows it.
void appendValue(std::string& text, double value, int decimals) {
  if (decimals != shortestNumbers) {
    appendFixed(text, value, decimals);
    return;
  }
  char digits[64];
  // Narrowing to float first matters: 0.1 read in single precision and widened to double would
  // otherwise print as 0.10000000149011612 instead of 0.1. Fixed notation of any finite float fits
  // in the 64 characters.
  auto result =
      std::to_chars(digits, digits + sizeof digits, static_cast<float>(value), std::chars_format::fixed);
  text.append(digits, result.ptr);
}

/// The decimals of the `i`th number of `kind`: an invalid feed's code as
/// read, then the feed as FEDRAT/ writes it.
int valueDecimals(const MessageKind& kind, std::size_t i) {
  if (kind.batchFill == ConsoleFill::feedCode) {
    return i == 0 ? shortestNumbers : feedDecimals;
  }
  return kind.decimals;
}

// `note` must have exactly one bit set: 4 gives index 2, while 0 would give the width of the type,
// past the end of the table.
std::size_t indexOf(BlockNote note) {
  return static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(note)));
}

/// Marks the block at hand with `note`, in the order its messages are said.
void markBlock(ConverterState& state, BlockNote note) {
  ConverterState::BlockFields& block = state.block;
  // A note repeated in one block keeps its first place in the order.
  if ((block.notes & note) == 0 && block.noteCount < block.noteOrder.size()) {
    block.noteOrder[block.noteCount++] = static_cast<std::uint8_t>(indexOf(note));
  }
  block.notes |= note;
}

}  // namespace

const MessageKind& messageKind(BlockNote note) {
  return messageKinds[indexOf(note)];
}

void reportBlockError(ConverterState& state, BlockNote note) {
  const MessageKind& kind = messageKind(note);
  markBlock(state, note);
  // Once set, the flag stays set: a later error that spoils nothing must not clear it.
  state.outsideXyPlane = state.outsideXyPlane || kind.spoilsClFile;
  ++state.blockMessages;
  // Both slots get the same number; `valueDecimals` makes them differ later, the first as read and
  // the second with one decimal.
  if (kind.batchFill == ConsoleFill::feedCode) {
    std::size_t at = noteValueOffset(indexOf(note));
    state.noteValues[at] = static_cast<double>(state.block.feedWord);
    state.noteValues[at + 1] = static_cast<double>(state.block.feedWord);
  }
  Console& console = *state.console;
  if (!state.messageSource.empty()) {
    saySource(state, state.blockLine);
    say(console, blockTexts::errorStart);
    sayBatchError(state, kind);
    return;
  }
  switch (kind.fill) {
    // The block keeps its line end here, unlike in a batch line: these texts end at the slot, with
    // no newline of their own before `consoleNext`.
    case ConsoleFill::block: sayWithBlock(console, kind.console, state.blockText); break;
    case ConsoleFill::clFileName: sayWithName(console, kind.console, state.outputPath); break;
    case ConsoleFill::nothing:
    case ConsoleFill::numbers:
    case ConsoleFill::feedCode: say(console, kind.console); break;
  }
  if (!kind.consoleNext.empty()) {
    say(console, kind.consoleNext);
  }
}

void warnAboutLine(ConverterState& state, long long line, BlockNote note,
                   std::initializer_list<double> values) {
  if (!state.warnings.checked) {
    return;
  }
  ++state.warnings.count;
  std::size_t index = indexOf(note);
  if (line == state.blockLine) {
    markBlock(state, note);
    // Each kind owns a fixed range of slots. `noteArcOffQuadrant` uses 2 and 3, right after the
    // invalid feed's two, so different notes on one block never overwrite each other's numbers.
    std::size_t at = noteValueOffset(index);
    for (std::size_t i = 0; i < values.size() && i < noteValueCount(index); ++i) {
      state.noteValues[at + i] = values.begin()[i];
    }
  }
  // With no block to hold raw numbers, they are formatted at once. This comes before the `shown`
  // test, so a silent run keeps the message too.
  if (state.blockLine == 0) {
    ConverterState::ProgramMessage said{line, note, {}};
    for (double value : values) {
      if (!said.values.empty()) said.values.push_back(',');
      appendValue(said.values, value, messageKinds[index].decimals);
    }
    state.programMessages.push_back(std::move(said));
  }
  if (!state.warnings.shown) {
    return;
  }
  std::string_view text = messageKinds[index].console;
  std::string filled;
  const double* value = values.begin();
  // Filled text is cut off before the next search, so only the template is scanned. In "%s%
  // байтов" the value 12.5 gives "12.50% байтов", the second percent sign staying literal.
  for (std::size_t slot; (slot = text.find("%s")) != std::string_view::npos && value != values.end();) {
    filled.append(text.substr(0, slot));
    appendValue(filled, *value++, messageKinds[index].decimals);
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

std::string pageMessageText(std::size_t index, std::string_view clName) {
  std::string_view text = messageKinds[index].page;
  std::string result;
  std::size_t slot = text.find("%f");
  if (slot != std::string_view::npos) {
    result.append(text.substr(0, slot)).append(clName).append(text.substr(slot + 2));
  } else {
    result.append(text);
  }
  return result;
}

std::string pageMessageValues(unsigned notes, const std::array<double, maxNoteValues>& values,
                              std::span<const std::uint8_t> order) {
  std::string text;
  // The order changes only the sequence of output, not where numbers are read. For {10, 5} the far
  // position's slots 6 to 8 come first, then slots 2 and 3 of the arc.
  for (std::size_t at = 0; at < (order.empty() ? messageKinds.size() : order.size()); ++at) {
    std::size_t index = order.empty() ? at : order[at];
    if ((notes & messageKinds[index].note) == 0) {
      continue;
    }
    for (std::size_t i = 0; i < noteValueCount(index); ++i) {
      if (!text.empty()) text.push_back(',');
      appendValue(text, values[noteValueOffset(index) + i], valueDecimals(messageKinds[index], i));
    }
  }
  return text;
}

std::string pageMessageOrder(std::span<const std::uint8_t> order) {
  std::string text;
  // An empty or one-element order counts as sorted and gives an empty string; {10, 5} gives
  // "10.5".
  if (std::ranges::is_sorted(order)) {
    return text;
  }
  for (std::uint8_t index : order) {
    if (!text.empty()) text.push_back('.');
    text.append(std::to_string(index));
  }
  return text;
}

void reportOutputRefused(ConverterState& state, std::string_view text) {
  // Counted together with the block errors, but no note bit is set.
  ++state.blockMessages;
  std::string_view block = state.blockText;
  while (!block.empty() && (block.back() == '\n' || block.back() == '\r')) {
    block.remove_suffix(1);
  }
  saySource(state, state.blockLine);
  say(*state.console, blockTexts::errorStart);
  sayWithBlock(*state.console, text, block);
}
