// Several files at once (-j): the same console text, status and files as one
// file after another, whatever the timing.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

/// Every entry of a folder: a file with its bytes, anything else by its kind.
std::map<std::string, std::string> folderContents(const fs::path& dir) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(entry.path(), dir).generic_string();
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

/// A folder of part programs with every kind of message: the golden cases'
/// programs (invalid feeds, full circles, refused blocks, warnings of each
/// kind, Cyrillic names), and besides them CL files that collide, a CL file
/// that cannot be written and names that do not exist.
struct Folder {
  fs::path dir;
  std::vector<std::string> files;  ///< the arguments, in order
};

Folder folderOfPrograms(const std::string& name) {
  Folder folder{scratchFolder("jobs-" + name), {}};
  std::set<std::string> taken;
  for (const fs::directory_entry& goldenCase : fs::directory_iterator(UP2CL_GOLDEN_DIR)) {
    if (!fs::exists(goldenCase.path() / "input")) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(goldenCase.path() / "input")) {
      std::string fileName = file.path().filename().string();
      if (!file.is_regular_file() || fileName.find("_t.") != std::string::npos) continue;
      if (!taken.insert(fileName).second || fs::file_size(file.path()) > 1'000'000) continue;
      fs::copy_file(file.path(), folder.dir / fileName);
      folder.files.push_back(fileName);
    }
  }
  const std::string move = "G1X100\r\n";
  std::string longer;  // so long that P7.002 would be done first if it were converted at the same time
  for (int i = 0; i < 100000; ++i) longer += "X1\r\n";
  writeFileBytes(folder.dir / "P7.001", longer);  // P7.001 writes P7_t.dat ...
  writeFileBytes(folder.dir / "P7.002", move);    // ... so P7.002 may not,
  writeFileBytes(folder.dir / "Q.002", move);     // but Q.002 may: Q.001 does not exist
  // More than a MiB of messages each: a file holds some in memory and sets
  // the rest aside in a temporary file until its turn, and the file whose
  // turn it is writes its messages itself.
  std::string invalidFeeds;
  for (int i = 0; i < 30000; ++i) invalidFeeds += "X1F100\r\n";
  writeFileBytes(folder.dir / "F1.UP", invalidFeeds);
  writeFileBytes(folder.dir / "F2.UP", invalidFeeds + move);
  writeFileBytes(folder.dir / "W.UP", move);  // W_t.dat is a folder: cannot be written
  fs::create_directories(folder.dir / "W_t.dat");
  std::vector<std::string> more = {"P7.001", "P7.002", "F1.UP", "F2.UP",   "NOPE.UP",
                                   "Q.001",  "Q.002",  "W.UP",  "./P7.001"};
#ifndef _WIN32
  writeFileBytes(folder.dir / "FULL.UP", move);  // FULL_t.dat leads to a full disk
  fs::create_symlink("/dev/full", folder.dir / "FULL_t.dat");
  more.insert(more.begin() + 3, "FULL.UP");
#endif
  // The extra cases among the programs, so that they overlap with conversions.
  for (std::size_t i = 0; i < more.size(); ++i) {
    folder.files.insert(
        folder.files.begin() + static_cast<std::ptrdiff_t>(std::min(folder.files.size(), 3 * i)), more[i]);
  }
  return folder;
}

ProgramResult runWithJobs(const Folder& folder, const std::string& jobs,
                          const std::vector<std::string>& options) {
  ProgramRun run;
  run.workDir = folder.dir;
  run.arguments = {"-j", jobs};
  run.arguments.insert(run.arguments.end(), options.begin(), options.end());
  run.arguments.insert(run.arguments.end(), folder.files.begin(), folder.files.end());
  return runProgram(UP2CL_PROGRAM, run);
}

TEST(Jobs, ManyFilesAtOnceGiveWhatOneAfterAnotherGives) {
  const std::vector<std::vector<std::string>> optionSets = {{}, {"--strict", "-w"}, {"--cl", "apt", "-q"}};
  for (const std::vector<std::string>& options : optionSets) {
    Folder serial = folderOfPrograms("serial");
    ASSERT_GE(serial.files.size(), 20u);
    ProgramResult expected = runWithJobs(serial, "1", options);
    EXPECT_EQ(expected.status, 1);
    if (options.empty()) {
      for (const char* text :
           {"P7.002: не переведён: CL-файл P7_t.dat уже записан в этом запуске из P7.001\n",
            "Файл Q_t.dat записан на диск!\n", "NOPE.UP: Входной файл не найден!\n",
            "W_t.dat: Не может записать выходной файл: ", "up2cl: переведено файлов: "}) {
        EXPECT_NE(expected.standardError.find(consoleText(text)), std::string::npos) << text;
      }
    }
    for (const char* jobs : {"8", "0", "3", "8"}) {
      SCOPED_TRACE(std::string("-j ") + jobs);
      Folder parallel = folderOfPrograms("parallel");
      ProgramResult result = runWithJobs(parallel, jobs, options);
      EXPECT_EQ(result.status, expected.status);
      EXPECT_EQ(result.standardOutput, expected.standardOutput);
      EXPECT_EQ(result.standardError, expected.standardError);
      EXPECT_EQ(folderContents(parallel.dir), folderContents(serial.dir));
      fs::remove_all(parallel.dir);
    }
    fs::remove_all(serial.dir);
  }
}

// A part program that an earlier file of the same run writes (absent when
// the run starts, also under -d or through a link) is converted as one file
// after another converts it: once that file is done, whatever the timing.
TEST(Jobs, AnInputThatAnEarlierFileWritesIsReadOnceItIsWritten) {
  std::string longer;  // long enough that a later file would start before it is done
  for (int i = 0; i < 200000; ++i) longer += "X1\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {"its CL file", {"A.UP", "A_t.dat"}},
      {"a chain", {"A.UP", "A_t.dat", "A_t_t.dat", "B.UP"}},
      {"under -d", {"-d", "out", "A.UP", "out/A_t.dat"}},
      {"later among others", {"B.UP", "A.UP", "B.UP", "A_t.dat", "C.UP"}},
#ifndef _WIN32
      {"through a link", {"A.UP", "L.UP"}},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, ProgramResult> results;
    std::map<std::string, std::map<std::string, std::string>> folders;
    for (const char* jobs : {"1", "4"}) {
      fs::path dir = scratchFolder(std::string("jobs-made-") + jobs);
      writeFileBytes(dir / "A.UP", longer);
      writeFileBytes(dir / "B.UP", "G1X100\r\n");
      writeFileBytes(dir / "C.UP", "G1Y100\r\n");
      fs::create_directories(dir / "out");
#ifndef _WIN32
      fs::create_symlink("A_t.dat", dir / "L.UP");
#endif
      ProgramRun run;
      run.workDir = dir;
      run.arguments = {"-j", jobs};
      run.arguments.insert(run.arguments.end(), c.arguments.begin(), c.arguments.end());
      results[jobs] = runProgram(UP2CL_PROGRAM, run);
      folders[jobs] = folderContents(dir);
      fs::remove_all(dir);
    }
    EXPECT_EQ(results["1"].standardError.find(consoleText("Входной файл не найден")), std::string::npos);
    EXPECT_EQ(results["4"].status, results["1"].status);
    EXPECT_EQ(results["4"].standardError, results["1"].standardError);
    EXPECT_EQ(folders["4"], folders["1"]);
  }
}

TEST(Jobs, ALongOptionAndBadCounts) {
  Folder folder = folderOfPrograms("usage");
  ProgramRun run;
  run.workDir = folder.dir;
  run.arguments = {"--jobs=4", "P7.001", "Q.002"};
  ProgramResult good = runProgram(UP2CL_PROGRAM, run);
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.standardError, consoleText("Файл P7_t.dat записан на диск!\nФайл Q_t.dat записан на диск!\n"
                                            "up2cl: переведено файлов: 2, из них с ошибками: 0, с "
                                            "предупреждениями: 0; не переведено: 0\n"));
  for (const char* count : {"-1", "x", "", "2x", "+2", "99999999999"}) {
    run.arguments = {"-j", count, "P7.001"};
    ProgramResult result = runProgram(UP2CL_PROGRAM, run);
    EXPECT_EQ(result.status, 2) << count;
    EXPECT_EQ(result.standardError,
              consoleText(std::string("up2cl: неверное число одновременных файлов «") + count +
                          "»: нужно целое от 0 до 4096\nПодробнее: up2cl --help\n"));
  }
  fs::remove_all(folder.dir);
}

}  // namespace
