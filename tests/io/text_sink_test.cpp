#include "io/text_sink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string fileText(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, got);
  }
  return text;
}

// The file gets whole pieces that end on multiples of the piece size, the
// rest waits; held text waits whatever its size; everything arrives in order.
TEST(TextSink, HandsTheFileWholeAlignedPieces) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  TextSink sink;
  sink.file = file;
  std::string expected;
  for (int i = 0; expected.size() < 5 * sinkFlushSize; ++i) {
    std::string statement =
        "GOTO/" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), '.') + "\r\n";
    sink.held = i % 1000 < 300;
    writeSink(sink, statement);
    expected += statement;
    ASSERT_EQ(sink.handed % sinkFlushSize, 0u) << i;
    ASSERT_EQ(sink.handed + sink.used, expected.size()) << i;
    if (!sink.held) {
      ASSERT_LT(sink.used, sinkFlushSize) << i;
    }
  }
  sink.held = false;
  EXPECT_TRUE(finishSink(sink));
  EXPECT_TRUE(sink.used == 0);
  EXPECT_EQ(fileText(file), expected);
  std::fclose(file);
}

// A file synced when complete is sent to the disk while it is written (past
// several steps): the bytes arrive whole and in order and the finish reports
// success.
TEST(TextSink, SendsASyncedFileToTheDiskAsItGrows) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  TextSink sink;
  sink.file = file;
  sink.synced = true;
  std::string expected;
  while (expected.size() < 5 * sinkWriteBackStep) {
    std::string statement = "      GOTO/" + std::to_string(expected.size()) + ",0.00,0.00\r\n";
    writeSink(sink, statement);
    expected += statement;
  }
  EXPECT_GE(sink.toDisk, 4 * sinkWriteBackStep);
  EXPECT_TRUE(finishSink(sink));
  EXPECT_EQ(fileText(file), expected);
  std::fclose(file);
}

}  // namespace
