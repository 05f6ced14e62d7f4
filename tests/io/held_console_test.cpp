// A console that waits for its turn (files converted at once): its text goes
// out whole and in order, each write ending at the end of a message, and a
// writer with much to say neither waits nor holds it all in memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "io/console.h"

#ifdef __GLIBC__

namespace {

/// A stream that keeps every write it is given, one entry per write.
struct RecordedWrites {
  std::vector<std::string> writes;
  std::FILE* file = nullptr;
};

ssize_t recordWrite(void* cookie, const char* bytes, std::size_t size) {
  static_cast<RecordedWrites*>(cookie)->writes.emplace_back(bytes, size);
  return static_cast<ssize_t>(size);
}

void openRecorder(RecordedWrites& recorder) {
  cookie_io_functions_t functions{};
  functions.write = recordWrite;
  recorder.file = fopencookie(&recorder, "w", functions);
  ASSERT_NE(recorder.file, nullptr);
  std::setvbuf(recorder.file, nullptr, _IONBF, 0);  // as standard error: each write goes out as it is
}

/// Says message `i` as the block messages do: the earlier ones go out first.
/// Its length varies, up to a few KiB.
std::string sayMessage(Console& console, int i) {
  std::string message =
      "P.UP:" + std::to_string(i) + ":\n" + std::string(static_cast<std::size_t>(i * 37 % 3001), 'x') + "\n";
  flushConsole(console);
  say(console, message);
  return message;
}

/// Checks that the writes make up `expected` and that each ends at one of `ends`.
void expectWholeMessages(const RecordedWrites& recorder, const std::string& expected,
                         const std::set<std::size_t>& ends) {
  std::string written;
  for (const std::string& piece : recorder.writes) {
    written += piece;
    ASSERT_TRUE(ends.count(written.size()) != 0) << "a write ends inside a message, at " << written.size();
  }
  EXPECT_EQ(written, expected);
}

// The turn given before, during or after the writer's messages (or never
// while it writes): whoever writes the held text, nothing is lost, nothing
// comes twice, no write ends inside a message, and the writer never holds
// much more than `heldConsoleText` in memory.
TEST(HeldConsole, WritesWholeMessagesInOrderWhenTheTurnComes) {
  struct Case {
    int messages;
    int turnAt;  ///< the message before which the turn is given; -1: once the writer is done
  };
  for (Case c : {Case{3000, 0}, Case{3000, 10}, Case{3000, 900}, Case{3000, -1}, Case{150, -1}}) {
    SCOPED_TRACE(std::to_string(c.messages) + " messages, turn at " + std::to_string(c.turnAt));
    RecordedWrites recorder;
    openRecorder(recorder);
    Console run;
    openConsole(run, stdin, recorder.file);
    ConsoleTurn turn;
    Console writer;
    openConsole(writer, stdin, recorder.file);
    writer.out.file = nullptr;
    writer.turn = &turn;

    std::string expected;
    std::set<std::size_t> ends = {0};
    std::size_t mostHeld = 0;
    for (int i = 0; i < c.messages; ++i) {
      if (i == c.turnAt) giveTurn(turn, run.out.file);
      expected += sayMessage(writer, i);
      ends.insert(expected.size());
      mostHeld = std::max(mostHeld, writer.out.used);
    }
    ASSERT_GT(expected.size(), c.messages > 1000 ? 8 * heldConsoleText : 2 * sinkFlushSize);
    EXPECT_LT(mostHeld, heldConsoleText + 4096);
    writeHeldText(run, turn, writer);  // the writer is done: the rest, as the run writes it
    EXPECT_EQ(writer.turn, nullptr);
    expectWholeMessages(recorder, expected, ends);
    if (c.turnAt == 0) {
      EXPECT_EQ(recorder.writes.size(), 3000u);  // given at once: each message as it comes, as a serial run
    }
    std::fclose(recorder.file);
  }
}

}  // namespace

#else
TEST(HeldConsole, WritesWholeMessagesInOrderWhenTheTurnComes) {
  GTEST_SKIP() << "the writes are recorded through fopencookie, which only glibc has";
}
#endif
