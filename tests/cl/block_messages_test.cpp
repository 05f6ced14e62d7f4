// The table of block message kinds: what the page says of each kind is what
// the console says, and the README lists every warning.
#include "cl/block_messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "io/console.h"
#include "io/text_sink.h"

namespace {

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return std::string(text);
}

/// The page text a kind's batch console line gives: after "ошибка: " or
/// "предупреждение: " (an error's batch text, a warning's console text),
/// without its line end, its "%s" slots as the page's marks.
std::string pageTextOfConsole(const MessageKind& kind) {
  bool error = kind.level == MessageLevel::error;
  ConsoleFill fill = error ? kind.batchFill : kind.fill;
  std::string_view mark = fill == ConsoleFill::block ? "%b" : fill == ConsoleFill::clFileName ? "%f" : "%v";
  std::string text = trimmed(error ? kind.batch : kind.console);
  for (std::size_t slot; (slot = text.find("%s")) != std::string::npos;) text.replace(slot, 2, mark);
  // without the ": " after the line
  text.insert(0, (error ? blockTexts::errorStart : blockTexts::warningStart).substr(2));
  return text;
}

TEST(MessageKinds, ThePageSaysWhatTheConsoleSays) {
  for (const MessageKind& kind : messageKinds) {
    EXPECT_EQ(std::string(kind.page), pageTextOfConsole(kind)) << kind.note;
  }
}

TEST(MessageKinds, ErrorsAreTheKindsThatRefuseABlockOrTheFile) {
  unsigned errors = notesWhere([](const MessageKind& kind) { return kind.level == MessageLevel::error; });
  EXPECT_EQ(errors, noteInvalidFeed | noteFullCircle | noteInvalidNumber | notePlaneXz | notePlaneYz);
  EXPECT_EQ(notesWhere([](const MessageKind& kind) { return kind.leavesBlockOut; }),
            noteFullCircle | noteInvalidNumber | notePlaneXz | notePlaneYz);
  EXPECT_EQ(notesWhere([](const MessageKind& kind) { return kind.spoilsClFile; }), notePlaneXz | notePlaneYz);
}

TEST(MessageKinds, TheReadmeListsEveryWarning) {
  std::ifstream file(UP2CL_README);
  std::stringstream readme;
  readme << file.rdbuf();
  for (const MessageKind& kind : messageKinds) {
    if (kind.level != MessageLevel::warning) continue;
    std::string_view start = kind.console;
    std::size_t characters = 0, at = 0;
    for (; at < start.size() && characters < 20; ++at) {
      characters += (static_cast<unsigned char>(start[at]) & 0xC0) != 0x80 ? 1 : 0;
    }
    while (at < start.size() && (static_cast<unsigned char>(start[at]) & 0xC0) == 0x80) ++at;
    EXPECT_NE(readme.str().find("| `" + std::string(start.substr(0, at))), std::string::npos)
        << start << " is not in the README's table of warnings";
  }
}

TEST(MessageKinds, TheNumbersOfABlocksMessagesGoToThePageInTheOrderTheConsoleSaidThem) {
  std::array<double, maxNoteValues> values{};
  ConverterState state;
  state.warnings.checked = true;
  state.blockLine = 7;
  warnAboutBlock(state, noteFarPosition, {200021.0, 0.0, -1.5});
  warnAboutBlock(state, noteArcOffQuadrant, {10.0, 30.004});
  values = state.noteValues;
  EXPECT_EQ(state.block.notes, noteFarPosition | noteArcOffQuadrant);
  std::span<const std::uint8_t> said = std::span(state.block.noteOrder).first(state.block.noteCount);
  EXPECT_EQ(pageMessageValues(state.block.notes, values, said), "200021.00,0.00,-1.50,10.00,30.00");
  EXPECT_EQ(pageMessageOrder(said), "10.5");
  // Without the order (or in the order of the bits) the page takes the bits' order.
  EXPECT_EQ(pageMessageValues(state.block.notes, values), "10.00,30.00,200021.00,0.00,-1.50");
  warnAboutBlock(state, noteFarPosition, {1.0, 2.0, 3.0});  // said again: no second place
  EXPECT_EQ(state.block.noteCount, 2);
  EXPECT_EQ(pageMessageOrder(std::span(state.block.noteOrder).first(1)), "");
  EXPECT_EQ(pageMessageValues(noteBlockDelete | noteCommentWithWords, values), "");
}

TEST(MessageKinds, AnInvalidFeedNamesItsCodeAndTheFeedAsTheBatchConsoleDoes) {
  Console console;
  ConverterState state;
  state.console = &console;
  state.messageSource = "P.UP";
  state.blockLine = 3;
  state.block.feedWord = 250.0f;
  reportBlockError(state, noteInvalidFeed);
  flushConsole(console);
  EXPECT_EQ(sinkText(console.out), "P.UP:3: ошибка: неверная подача F250 (записана как 250.0)\n");
  EXPECT_EQ(pageMessageValues(state.block.notes, state.noteValues), "250,250.0");
}

}  // namespace
