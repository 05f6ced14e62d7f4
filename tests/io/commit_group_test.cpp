// Outputs committed in a group: none takes its name before the group is
// committed, each is then complete under its name, and one that cannot take
// its name leaves the earlier file (and no temporary file) behind.
#include "io/commit_group.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "io/files.h"

namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t entriesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(CommitGroup, NamesEveryOutputOnlyOnceTheGroupIsCommitted) {
  fs::path dir = fs::temp_directory_path() / ("up2cl-commit-group-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "B_t.dat", std::ios::binary) << "earlier B";
  std::ofstream(dir / "C_t.dat", std::ios::binary) << "earlier C";
  const std::string names[] = {(dir / "A_t.dat").string(), (dir / "B_t.dat").string(),
                               (dir / "C_t.dat").string(), (dir / "sub" / "D_t.dat").string()};
  OutputFile outputs[4];
  CommitGroup group;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(createOutputFile(outputs[i], names[i], {})) << names[i];
    std::string text = "complete " + std::to_string(i);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), outputs[i].file.get()), text.size());
    ASSERT_EQ(std::fflush(outputs[i].file.get()), 0);
    addToGroup(group, outputs[i], text.size());
  }
  EXPECT_EQ(group.bytes, 4u * 10u);
  EXPECT_FALSE(groupDue(group, 5));
  EXPECT_TRUE(groupDue(group, 4));
  // C's name turns into a folder before the commit: C cannot take it.
  fs::remove(dir / "C_t.dat");
  fs::create_directories(dir / "C_t.dat" / "inside");
  EXPECT_FALSE(fs::exists(dir / "A_t.dat"));
  EXPECT_EQ(contentOf(dir / "B_t.dat"), "earlier B");

  startGroupData(group);
  EXPECT_FALSE(fs::exists(dir / "A_t.dat"));  // on its way to the disk, not yet named
  bool named[4];
  for (int i = 0; i < 4; ++i) named[i] = takeName(outputs[i]);
  syncGroupFolders(group);
  EXPECT_TRUE(group.outputs.empty());

  EXPECT_TRUE(named[0] && named[1] && !named[2] && named[3]);
  EXPECT_EQ(contentOf(dir / "A_t.dat"), "complete 0");
  EXPECT_EQ(contentOf(dir / "B_t.dat"), "complete 1");
  EXPECT_TRUE(fs::is_directory(dir / "C_t.dat" / "inside"));
  EXPECT_EQ(outputs[2].failure, OutputFailure::system);
  EXPECT_NE(outputs[2].systemError, 0);
  EXPECT_EQ(contentOf(dir / "sub" / "D_t.dat"), "complete 3");
  EXPECT_EQ(entriesIn(dir), 4u);  // A, B, the folder C_t.dat, sub: no temporary file left
  EXPECT_EQ(entriesIn(dir / "sub"), 1u);
  fs::remove_all(dir);
}

TEST(CommitGroup, IsDueByFilesBytesOrAge) {
  CommitGroup group;
  EXPECT_TRUE(groupDue(group, 10));  // nothing to wait for
  OutputFile one;
  OutputFile two;
  addToGroup(group, one, 100);
  EXPECT_FALSE(groupDue(group, 10));
  addToGroup(group, two, groupBytes);
  EXPECT_TRUE(groupDue(group, 10));
  group.bytes = 100;
  EXPECT_FALSE(groupDue(group, 10));
  EXPECT_TRUE(groupDue(group, 2));
  group.opened -= groupAge;
  EXPECT_TRUE(groupDue(group, 10));
  group = CommitGroup();
}

}  // namespace
