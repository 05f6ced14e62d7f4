// Messages about single blocks of the part program: one table of every kind
// (its note bit, its level, its console and page texts), and the functions
// that tell them. The console, the picture's title block and the page take
// what they say from the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "cl/block_texts.h"
#include "state/converter_state.h"

/// How bad a message is.
enum class MessageLevel {
  error,    ///< the block is refused, or the CL file must not be used
  warning,  ///< converted as written, but surely meant otherwise (batch runs only)
};

/// What fills the "%s" of a console text.
enum class ConsoleFill {
  nothing,     ///< the text has no slot
  block,       ///< the block as read
  clFileName,  ///< the CL file's name
  numbers,     ///< the message's numbers in turn, with two decimals
  feedCode,    ///< the feed code as read (shortest), then the feed written (one decimal)
};

/// One kind of block message.
struct MessageKind {
  BlockNote note;
  MessageLevel level;
  bool leavesBlockOut;           ///< the block gives no move (the page marks where it stands)
  bool spoilsClFile;             ///< the CL file must not be used (the picture says so)
  ConsoleFill fill;              ///< what the console text's "%s" stands for
  std::string_view console;      ///< its console text
  std::string_view consoleNext;  ///< a second console text after it, or empty
  std::string_view page;         ///< its page text: "%b" the block, "%f" the CL file, "%v" each number
  /// An error's one line in batch runs (after "FILE:LINE: ошибка: "), its
  /// "%s" filled as `batchFill` says; a warning's one line is `console`.
  std::string_view batch = {};
  ConsoleFill batchFill = ConsoleFill::nothing;
  /// Decimals of its numbers, on the console and on the page; `shortestNumbers`:
  /// each as the shortest text of its single-precision value (a word as written).
  int decimals = 2;
};

/// `MessageKind::decimals` of numbers shown as short as their single-precision value allows.
inline constexpr int shortestNumbers = -1;

/// The console text of a kind that says only one.
inline constexpr std::string_view noSecondText;

/// Every kind of block message, in the order of their `BlockNote` bits.
// clang-format off
inline constexpr std::array<MessageKind, noteKindCount> messageKinds{{
    // note                level                 leavesBlockOut spoilsClFile fill
    {noteInvalidFeed,      MessageLevel::error,   false, false, ConsoleFill::nothing,
     blockTexts::invalidFeed, noSecondText, blockTexts::page::invalidFeed,
     blockTexts::batch::invalidFeed, ConsoleFill::feedCode},
    {noteFullCircle,       MessageLevel::error,   true,  false, ConsoleFill::block,
     blockTexts::fullCircle, blockTexts::deleteBlock, blockTexts::page::fullCircle,
     blockTexts::batch::fullCircle, ConsoleFill::block},
    {noteInvalidNumber,    MessageLevel::error,   true,  false, ConsoleFill::block,
     blockTexts::invalidNumber, blockTexts::deleteBlock, blockTexts::page::invalidNumber,
     blockTexts::batch::invalidNumber, ConsoleFill::block},
    {notePlaneXz,          MessageLevel::error,   true,  true,  ConsoleFill::clFileName,
     blockTexts::planeXzWarning, noSecondText, blockTexts::page::planeXz,
     blockTexts::batch::planeXz, ConsoleFill::clFileName},
    {notePlaneYz,          MessageLevel::error,   true,  true,  ConsoleFill::clFileName,
     blockTexts::planeYzWarning, noSecondText, blockTexts::page::planeYz,
     blockTexts::batch::planeYz, ConsoleFill::clFileName},
    {noteArcOffQuadrant,   MessageLevel::warning, false, false, ConsoleFill::numbers,
     blockTexts::arcOffQuadrant, noSecondText, blockTexts::page::arcOffQuadrant},
    {noteArcOnNoCircle,    MessageLevel::warning, false, false, ConsoleFill::numbers,
     blockTexts::arcOnNoCircle, noSecondText, blockTexts::page::arcOnNoCircle},
    {noteCommentWithWords, MessageLevel::warning, false, false, ConsoleFill::nothing,
     blockTexts::commentWithWords, noSecondText, blockTexts::page::commentWithWords},
    {noteBlockDelete,      MessageLevel::warning, false, false, ConsoleFill::nothing,
     blockTexts::blockDelete, noSecondText, blockTexts::page::blockDelete},
    {noteSplitLine,        MessageLevel::warning, false, false, ConsoleFill::nothing,
     blockTexts::splitLine, noSecondText, blockTexts::page::splitLine},
    {noteFarPosition,      MessageLevel::warning, false, false, ConsoleFill::numbers,
     blockTexts::farPosition, noSecondText, blockTexts::page::farPosition},
    {noteLowerCaseProgram, MessageLevel::warning, false, false, ConsoleFill::nothing,
     blockTexts::lowerCaseProgram, noSecondText, blockTexts::page::lowerCaseProgram},
    {noteArcTinyRadius,    MessageLevel::warning, false, false, ConsoleFill::numbers,
     blockTexts::arcTinyRadius, noSecondText, blockTexts::page::arcTinyRadius},
    {noteArcStartOffCircle, MessageLevel::warning, false, false, ConsoleFill::numbers,
     blockTexts::arcStartOffCircle, noSecondText, blockTexts::page::arcStartOffCircle},
    {noteArcEndsMeet,      MessageLevel::warning, false, false, ConsoleFill::nothing,
     blockTexts::arcEndsMeet, noSecondText, blockTexts::page::arcEndsMeet},
    {noteCircleWithoutTravel, MessageLevel::warning, false, false, ConsoleFill::numbers,
     blockTexts::circleWithoutTravel, noSecondText, blockTexts::page::circleWithoutTravel},
    {noteDecimalPoint,     MessageLevel::warning, false, false, ConsoleFill::numbers,
     blockTexts::decimalPoint, noSecondText, blockTexts::page::decimalPoint,
     {}, ConsoleFill::nothing, shortestNumbers},
    {noteNoWords,          MessageLevel::warning, false, false, ConsoleFill::nothing,
     blockTexts::noWords, noSecondText, blockTexts::page::noWords},
    {noteNulBytes,         MessageLevel::warning, false, false, ConsoleFill::nothing,
     blockTexts::nulBytes, noSecondText, blockTexts::page::nulBytes},
    {noteNotText,          MessageLevel::warning, false, false, ConsoleFill::numbers,
     blockTexts::notText, noSecondText, blockTexts::page::notText},
    {noteFastFeed,         MessageLevel::warning, false, false, ConsoleFill::numbers,
     blockTexts::fastFeed, noSecondText, blockTexts::page::fastFeed},
    {noteSweepDiffers,     MessageLevel::warning, false, false, ConsoleFill::numbers,
     blockTexts::sweepDiffers, noSecondText, blockTexts::page::sweepDiffers},
    {noteGcodeRapid,       MessageLevel::warning, false, false, ConsoleFill::nothing,
     blockTexts::gcodeRapidWithoutFeed, noSecondText, blockTexts::page::gcodeRapidWithoutFeed},
}};
// clang-format on

/// How often `slot` stands in `text`.
constexpr std::size_t slotCount(std::string_view text, std::string_view slot) {
  std::size_t count = 0;
  for (std::size_t at = text.find(slot); at != std::string_view::npos;
       at = text.find(slot, at + slot.size())) {
    ++count;
  }
  return count;
}

/// The numbers a message of kind `index` names.
constexpr std::size_t noteValueCount(std::size_t index) {
  return slotCount(messageKinds[index].page, "%v");
}

/// Where the numbers of kind `index` lie in `ConverterState::noteValues`.
constexpr std::size_t noteValueOffset(std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < index; ++i) offset += noteValueCount(i);
  return offset;
}

/// Every kind is complete: its bit in order, its texts, the block and the CL
/// file's name where the console names them and as many numbers on the page
/// as on the console (an invalid feed names its code and the feed written);
/// a warning converts its block. A kind without a page
/// text does not build.
constexpr bool messageKindsComplete() {
  for (std::size_t i = 0; i < messageKinds.size(); ++i) {
    const MessageKind& kind = messageKinds[i];
    std::size_t consoleNumbers = kind.fill == ConsoleFill::numbers         ? slotCount(kind.console, "%s")
                                 : kind.batchFill == ConsoleFill::feedCode ? 2u
                                                                           : 0u;
    if (kind.note != 1u << i || kind.console.empty() || kind.page.empty() ||
        consoleNumbers != noteValueCount(i) ||
        (kind.fill == ConsoleFill::block) != (slotCount(kind.page, "%b") == 1) ||
        (kind.fill == ConsoleFill::clFileName) != (slotCount(kind.page, "%f") == 1) ||
        (kind.level == MessageLevel::warning && (kind.leavesBlockOut || kind.spoilsClFile)) ||
        (kind.level == MessageLevel::error) != !kind.batch.empty() ||
        slotCount(kind.batch, "%s") != (kind.batchFill == ConsoleFill::feedCode  ? 2u
                                        : kind.batchFill == ConsoleFill::nothing ? 0u
                                                                                 : 1u)) {
      return false;
    }
  }
  return noteValueOffset(messageKinds.size()) <= maxNoteValues;
}
static_assert(messageKindsComplete(), "every message kind needs its bit, its console and its page text");

/// The kind of `note` (one bit).
const MessageKind& messageKind(BlockNote note);

/// The `BlockNote` bits of the kinds for which `test` holds.
template <typename Test>
constexpr unsigned notesWhere(Test test) {
  unsigned notes = 0;
  for (const MessageKind& kind : messageKinds) {
    if (test(kind)) notes |= kind.note;
  }
  return notes;
}

/// Tells the error `note` about the block at hand: marks the block with it,
/// counts it in `state.blockMessages`, notes a spoilt CL file in
/// `state.outsideXyPlane`, keeps an invalid feed's code and feed for the
/// page in `state.noteValues` and writes it. The dialogue writes its console
/// texts, the block or the CL file's name filled in as its kind says; a
/// batch run writes one line, "SOURCE:LINE: ошибка: " and its batch text,
/// after the earlier messages have gone out (each message reaches the
/// console in one write).
void reportBlockError(ConverterState& state, BlockNote note);

/// When warnings are checked (batch runs), counts one in `state.warnings`,
/// marks the block at hand with `note` (a warning) and keeps its `values`
/// when `line` is its line, and, when warnings are shown, writes it as one
/// line: "SOURCE:LINE: предупреждение: " and its console text, whose "%s"
/// slots take `values` in turn, each with its kind's decimals. With no block
/// at hand (`state.blockLine` 0: after the last one) the warning is kept in
/// `state.programMessages` instead of marking a block. Nothing else: the
/// block is converted as it would be without the warning. This is the one
/// place that counts warnings.
void warnAboutLine(ConverterState& state, long long line, BlockNote note,
                   std::initializer_list<double> values = {});

/// `warnAboutLine` for the line where the block at hand starts.
void warnAboutBlock(ConverterState& state, BlockNote note, std::initializer_list<double> values = {});

/// The page text of kind `index` with the CL file's name `clName` in its
/// "%f" slot; "%b" and "%v" are left for the page to fill.
std::string pageMessageText(std::size_t index, std::string_view clName);

/// The numbers of the messages of `notes` for the page, in the order of
/// `order` (bit numbers as the console said them: `BlockFields::noteOrder`)
/// or, when it is empty, of their bits, each as the batch console writes it
/// and separated by ','; empty when none of them names a number.
std::string pageMessageValues(unsigned notes, const std::array<double, maxNoteValues>& values,
                              std::span<const std::uint8_t> order = {});

/// `order` (see `pageMessageValues`) for the page, its bit numbers separated
/// by '.'; empty when it is the order of the bits, which the page takes then.
std::string pageMessageOrder(std::span<const std::uint8_t> order);

/// Reports the block at hand as the reason a batch run's output is not
/// written: "SOURCE:LINE: ошибка: " and `text`, whose "%s" stands for the
/// block as read without its line end. No kind of the table: the output is
/// refused, not the block, and no page or picture is made of that output.
void reportOutputRefused(ConverterState& state, std::string_view text);
