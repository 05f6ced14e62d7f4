// The one rule for a path's folder part and the file's own name.
#include "io/path_name.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(PathName, SplitsAtTheLastFolderEndOfThePlatform) {
  struct Case {
    std::string_view path, folder, name;
  };
  const Case cases[] = {
      {"DETAL1.UP", "", "DETAL1.UP"},
      {"progs/DETAL1.UP", "progs/", "DETAL1.UP"},
      {"/data/progs.v2/A.UP", "/data/progs.v2/", "A.UP"},
      {"progs/", "progs/", ""},
      {"", "", ""},
#ifdef _WIN32
      {"OLD\\DETAL1.UP", "OLD\\", "DETAL1.UP"},
      {"C:A.UP", "C:", "A.UP"},
      {"a/b\\C.UP", "a/b\\", "C.UP"},
#else
      // '\' is a character of POSIX names: the file is called OLD\DETAL1.UP.
      {"OLD\\DETAL1.UP", "", "OLD\\DETAL1.UP"},
      {"a/b\\C.UP", "a/", "b\\C.UP"},
      {"C:A.UP", "", "C:A.UP"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(fileNamePart(c.path), c.name) << c.path;
  }
}

}  // namespace
