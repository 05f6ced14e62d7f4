// A folder on the command line: the part programs in it (and with -r in its
// subfolders), their folders kept under -d, everything else left alone.
#include <gtest/gtest.h>

#include <map>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

/// Every entry below a folder: a file with its bytes, a link by its target,
/// a folder as such.
std::map<std::string, std::string> treeContents(const fs::path& dir) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = entry.path().lexically_relative(dir).generic_string();
    if (entry.is_symlink()) {
      contents[name] = "link to " + fs::read_symlink(entry.path()).generic_string();
    } else if (entry.is_regular_file()) {
      contents[name] = readFileBytes(entry.path());
    } else {
      contents[name] = "folder";
    }
  }
  return contents;
}

const std::string program = "G1X100\r\n";
const std::string clOfProgram =
    "2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      GOTO/1.00,0.00,0.00\r\n      FINI";

/// A tree of part programs in every case of the suffix, with the same name
/// in two folders, and files that are not part programs: a text, a CL file,
/// a hidden program and one in a hidden folder, a name that is only the
/// suffix; on POSIX a link to a program (converted) and one to a folder
/// above (not followed).
fs::path makeTree(const std::string& name) {
  fs::path dir = scratchFolder("folder-" + name);
  for (const char* folder : {"progs/a", "progs/b/c", "progs/.hidden", "out"}) {
    fs::create_directories(dir / folder);
  }
  for (const char* file : {"progs/a/P7.UP", "progs/b/P7.UP", "progs/b/c/x.up", "progs/T.Up", "progs/.Z.UP",
                           "progs/.hidden/H.UP", "progs/.UP", "progs/b/c/P7.UPX"}) {
    writeFileBytes(dir / file, program);
  }
  writeFileBytes(dir / "progs/readme.txt", "not a part program\n");
  writeFileBytes(dir / "progs/a/old_t.dat", "an earlier CL file");
#ifndef _WIN32
  fs::create_symlink("../../progs", dir / "progs/b/up");
  fs::create_symlink("a/P7.UP", dir / "progs/L.UP");
#endif
  return dir;
}

ProgramResult runIn(const fs::path& dir, std::vector<std::string> arguments) {
  ProgramRun run;
  run.workDir = dir;
  run.arguments = std::move(arguments);
  return runProgram(UP2CL_PROGRAM, run);
}

// Each run against a fresh tree: which CL files appear where, in which
// order they are reported, and that nothing else changes; -j gives the same.
TEST(Folders, AFolderGivesThePartProgramsInIt) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> written;  ///< in the order reported
    std::string refused;               ///< the message of a file refused after the first written, or empty
  };
  const std::string collision =
      "progs/b/P7.UP: не переведён: CL-файл out/P7_t.dat уже записан в этом запуске из ";
  const std::vector<Case> cases = {
#ifndef _WIN32
      {"the folder alone", {"progs"}, {"progs/L_t.dat", "progs/T_t.dat"}, ""},
      {"with its subfolders",
       {"-r", "progs/"},
       {"progs/L_t.dat", "progs/T_t.dat", "progs/a/P7_t.dat", "progs/b/P7_t.dat", "progs/b/c/x_t.dat"},
       ""},
      {"its folders kept under -d",
       {"--recursive", "-d", "out", "progs"},
       {"out/L_t.dat", "out/T_t.dat", "out/a/P7_t.dat", "out/b/P7_t.dat", "out/b/c/x_t.dat"},
       ""},
#else
      {"the folder alone", {"progs"}, {"progs/T_t.dat"}, ""},
      {"its folders kept under -d",
       {"--recursive", "-d", "out", "progs"},
       {"out/T_t.dat", "out/a/P7_t.dat", "out/b/P7_t.dat", "out/b/c/x_t.dat"},
       ""},
#endif
      {"a file, and a subfolder",
       {"-d", "out", "progs/a/P7.UP", "progs/b"},
       {"out/P7_t.dat"},
       collision + "progs/a/P7.UP\n"},
      {"folders below the folders given",
       {"-r", "-d", "out", "progs/a", "progs/b"},
       {"out/P7_t.dat", "out/c/x_t.dat"},
       collision + "progs/a/P7.UP\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> serialTree;
    ProgramResult serial;
    for (const char* jobs : {"1", "0", "3"}) {
      SCOPED_TRACE(std::string("-j ") + jobs);
      fs::path dir = makeTree("cases");
      std::map<std::string, std::string> before = treeContents(dir);
      std::vector<std::string> arguments = {"-j", jobs};
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
      ProgramResult result = runIn(dir, arguments);
      std::map<std::string, std::string> after = treeContents(dir);
      if (std::string(jobs) == "1") {
        std::string expected;
        for (const std::string& name : c.written) {
          expected += "Файл " + name + " записан на диск!\n";
          if (name == c.written.front()) expected += c.refused;
          EXPECT_EQ(after[name], clOfProgram) << name;
          after.erase(name);
        }
        // Under -d, the folders kept are made as they are needed, and no others.
        for (const char* folder : {"out/a", "out/b", "out/b/c", "out/c"}) {
          bool wanted = std::find_if(c.written.begin(), c.written.end(), [&](const std::string& name) {
                          return name.rfind(std::string(folder) + "/", 0) == 0;
                        }) != c.written.end();
          EXPECT_EQ(after.erase(folder), wanted ? 1u : 0u) << folder;
        }
        EXPECT_EQ(after, before);  // nothing else written or changed
        EXPECT_EQ(result.status, c.refused.empty() ? 0 : 1);
        expected += "up2cl: переведено файлов: " + std::to_string(c.written.size()) +
                    ", из них с ошибками: 0, с предупреждениями: 0; не переведено: " +
                    (c.refused.empty() ? "0" : "1") + "\n";
        EXPECT_EQ(result.standardError, consoleText(expected));
        serial = result;
        serialTree = treeContents(dir);
      } else {
        EXPECT_EQ(result.status, serial.status);
        EXPECT_EQ(result.standardError, serial.standardError);
        EXPECT_EQ(after, serialTree);
      }
      fs::remove_all(dir);
    }
  }
}

TEST(Folders, AFolderWithoutPartProgramsAndTheOptionsThatNeedOneFile) {
  fs::path dir = scratchFolder("folder-empty");
  fs::create_directories(dir / "empty");
  writeFileBytes(dir / "empty/notes.txt", "x");
  writeFileBytes(dir / "P.UP", program);
  ProgramResult none = runIn(dir, {"empty"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(
      none.standardError,
      consoleText(
          "up2cl: переведено файлов: 0, из них с ошибками: 0, с предупреждениями: 0; не переведено: 0\n"));
  ProgramResult output = runIn(dir, {"-o", "X_t.dat", "empty"});  // a folder may hold any number
  EXPECT_EQ(output.status, 2);
  EXPECT_EQ(output.standardError,
            consoleText("up2cl: --output допустим только с одним файлом\nПодробнее: up2cl --help\n"));
  EXPECT_FALSE(fs::exists(dir / "X_t.dat"));
  fs::remove_all(dir);
}

#ifndef _WIN32
TEST(Folders, AFolderThatCannotBeReadIsNamedAndTheRestConverted) {
  // Root reads every folder: as root the program runs as nobody.
  std::string runner = UP2CL_PROGRAM;
  std::vector<std::string> arguments = {"-r", "progs"};
  if (geteuid() == 0) {
    runner = "/usr/bin/setpriv";
    if (!fs::exists(runner)) GTEST_SKIP() << "runs as root, and there is no setpriv to run as nobody";
    arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", UP2CL_PROGRAM});
  }
  fs::path dir = scratchFolder("folder-closed");
  fs::create_directories(dir / "progs/closed");
  writeFileBytes(dir / "progs/closed/A.UP", program);
  writeFileBytes(dir / "progs/B.UP", program);
  fs::permissions(dir, fs::perms::all);
  fs::permissions(dir / "progs", fs::perms::all);
  fs::permissions(dir / "progs/closed", fs::perms::none);
  ProgramRun run;
  run.workDir = dir;
  run.arguments = arguments;
  ProgramResult result = runProgram(runner, run);
  fs::permissions(dir / "progs/closed", fs::perms::owner_all);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.standardError,
      consoleText(
          "progs/closed: Папка не читается: Permission denied\n"
          "Файл progs/B_t.dat записан на диск!\n"
          "up2cl: переведено файлов: 1, из них с ошибками: 0, с предупреждениями: 0; не переведено: 1\n"));
  EXPECT_FALSE(fs::exists(dir / "progs/closed/A_t.dat"));
  fs::remove_all(dir);
}
#endif

}  // namespace
