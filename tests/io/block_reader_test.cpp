#include "io/block_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ReadBlock {
  std::string text;
  long long line;
  bool splitsLine = false;
  bool operator==(const ReadBlock&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ReadBlock& block) {
  return out << "{" << testing::PrintToString(block.text) << ", line " << block.line
             << (block.splitsLine ? ", split" : "") << "}";
}

std::vector<ReadBlock> readAll(BlockReader reader) {
  std::vector<ReadBlock> blocks;
  Block block;
  while (readBlock(reader, block)) {
    blocks.push_back({std::string(block.text), block.line, block.splitsLine});
  }
  return blocks;
}

std::vector<ReadBlock> readAll(const std::string& bytes) {
  return readAll(memoryReader(bytes));
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<ReadBlock> expected;
};

TEST(ReadBlock, AppliesTheDosTextRules) {
  const std::string ninetySeven(97, 'X');
  const std::string ninetyEight(98, 'Y');
  // clang-format off
  const ReaderCase cases[] = {
      {"empty file", "", {}},
      {"CR LF is one line end", "G1X1\r\nG1X2\r\n", {{"G1X1\n", 1}, {"G1X2\n", 2}}},
      {"LF alone ends a line", "A\nB\n", {{"A\n", 1}, {"B\n", 2}}},
      {"a lone CR is text", "A\rB\r\n", {{"A\rB\n", 1}}},
      {"CR CR LF keeps the first CR", "A\r\r\n", {{"A\r\n", 1}}},
      {"CR at the end of the file", "A\r", {{"A\r", 1}}},
      {"last line without line end", "A\nB", {{"A\n", 1}, {"B", 2}}},
      {"blank lines are blocks", "\n\r\n\n", {{"\n", 1}, {"\n", 2}, {"\n", 3}}},
      {"Ctrl-Z ends the input",
       "A\nB\x1a"
       "C\nD\n",
       {{"A\n", 1}, {"B", 2}}},
      {"Ctrl-Z first",
       "\x1a"
       "A\n",
       {}},
      {"Ctrl-Z between CR and LF", "A\r\x1a\n", {{"A\r", 1}}},
      {"NUL ends the text of its block", std::string("AB\0CD\nE\n", 8), {{"AB", 1}, {"E\n", 2}}},
      {"NUL first", std::string("\0X\n", 3), {{"", 1}}},
      {"97 characters and CR LF make one block",
       ninetySeven + "\r\n" + "N\n",
       {{ninetySeven + "\n", 1}, {"N\n", 2}}},
      {"98 characters: the line end is the next block",
       ninetyEight + "\r\n",
       {{ninetyEight, 1, true}, {"\n", 1}}},
      {"a long line is split on the same line",
       ninetyEight + "ZZ\nN\n",
       {{ninetyEight, 1, true}, {"ZZ\n", 1}, {"N\n", 2}}},
      {"a line split twice is marked at its first piece",
       ninetyEight + ninetyEight + "Z\n" + ninetyEight + "\n",
       {{ninetyEight, 1, true}, {ninetyEight, 1}, {"Z\n", 1}, {ninetyEight, 2, true}, {"\n", 2}}},
      {"98 characters at the end of the input are no split",
       "N\n" + ninetyEight,
       {{"N\n", 1}, {ninetyEight, 2}}},
      {"nor before a Ctrl-Z",
       ninetyEight + "\x1a"
                     "Z\n",
       {{ninetyEight, 1}}},
  };
  // clang-format on
  for (const ReaderCase& c : cases) {
    EXPECT_EQ(readAll(c.bytes), c.expected) << c.name;
  }
}

// Lines are searched eight bytes at a time for the bytes with a rule of
// their own: each such byte, and bytes that merely look like one (ESC,
// DEL, 0x80 and above), at every place of a line and of a word.
TEST(ReadBlock, FindsARuledByteAtAnyPlaceOfALine) {
  struct ByteCase {
    char byte;
    const char* name;
  };
  const ByteCase bytes[] = {{'\0', "NUL"},      {'\t', "TAB"},    {'\r', "lone CR"},
                            {'\x1a', "Ctrl-Z"}, {'\x1b', "ESC"},  {'\x7f', "DEL"},
                            {'\x80', "0x80"},   {'\xff', "0xFF"}, {'\x19', "0x19"}};
  for (const ByteCase& c : bytes) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string before(at, 'X');
      std::string input = before + c.byte + "Y\r\nN2\r\n";
      std::vector<ReadBlock> expected;
      if (c.byte == '\0') {
        expected = {{before, 1}, {"N2\n", 2}};  // the NUL ends the text, the line is read
      } else if (c.byte == '\x1a') {
        if (at > 0) expected = {{before, 1}};  // the input ends
      } else {
        expected = {{before + c.byte + "Y\n", 1}, {"N2\n", 2}};
      }
      EXPECT_EQ(readAll(input), expected) << c.name << " at " << at;
    }
  }
}

TEST(ReadBlock, ReadsAFileAcrossChunkBoundaries) {
  // CR LF pairs that straddle the reader's chunk boundaries must stay one line end.
  std::string bytes;
  std::vector<ReadBlock> expected;
  for (long long line = 1; bytes.size() < 300000; ++line) {
    std::string text =
        "N" + std::to_string(line) + "X" + std::string(static_cast<std::size_t>(line % 7), '1');
    bytes += text + "\r\n";
    expected.push_back({text + "\n", line});
  }
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  BlockReader reader = fileReader(file);
  EXPECT_EQ(readAll(std::move(reader)), expected);
  std::fclose(file);
}

// The conversion reads a block ahead: each block's text views the reader's
// buffers and must stay as it was while the next one is read, also where a
// new chunk comes in, for lines taken whole, lines with a control character
// (put together one by one) and lines cut at the block limit.
TEST(ReadBlock, KeepsEachBlockWhileTheNextIsRead) {
  std::string bytes;
  for (long long line = 1; bytes.size() < 300000; ++line) {
    std::string text =
        "N" + std::to_string(line) + "X" + std::string(static_cast<std::size_t>(line % 7), '1');
    if (line % 5 == 0) {
      text += "\tY2";
    }
    if (line % 11 == 0) {
      text += std::string(120, 'Z');
    }
    bytes += text + (line % 3 == 0 ? "\n" : "\r\n");
  }
  std::vector<ReadBlock> expected = readAll(bytes);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  BlockReader ahead = fileReader(file);
  Block blocks[2];
  ASSERT_TRUE(readBlock(ahead, blocks[0]));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    bool more = readBlock(ahead, blocks[(i + 1) % 2]);
    ASSERT_EQ(more, i + 1 < expected.size());
    ASSERT_EQ(blocks[i % 2].text, expected[i].text) << "block " << i;
  }
  std::fclose(file);
}

}  // namespace
