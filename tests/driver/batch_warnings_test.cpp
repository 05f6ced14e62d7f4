// Whole part programs converted as a batch run converts them: the warnings
// about what the rules convert silently, each on its line, while the CL text
// stays the dialogue's and the dialogue says nothing of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/conversion_run.h"
#include "io/block_reader.h"
#include "io/console.h"
#include "io/files.h"
#include "state/converter_state.h"

namespace {

using namespace std::string_literals;

struct Start {
  float x = 0, y = 0, z = 0;
};

struct BatchConversion {
  std::string cl;
  std::string console;
  long long warnings = 0;
  long long errors = 0;
};

BatchConversion convertAsBatch(const std::string& program, Start start, ArcOutput arcs = ArcOutput::arcslp) {
  Console console;
  ConverterState state;
  state.console = &console;
  state.messageSource = "A.UP";
  state.outputPath = "A_t.dat";
  state.warnings.checked = true;
  state.warnings.shown = true;
  state.arcOutput = arcs;
  beginConversion(state, memoryReader(program), nullptr, "");
  convertFromStart(state, start.x, start.y, start.z);
  OutputFile noFile;
  finishConversion(state, noFile);
  return {takeSinkText(state.output), std::string(sinkText(console.out)), state.warnings.count,
          state.blockMessages};
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::string warning(int line, const std::string& text) {
  return "A.UP:" + std::to_string(line) + ": предупреждение: " + text + "\n";
}

const std::string withoutTravel =
    "дуга без слов X и Y (R=10.00): по правилам перемещения нет, но большинство УЧПУ здесь обработали бы "
    "полную окружность";
const std::string point =
    "число с десятичной точкой в кадре, а единица слов X, Y, Z, I, J - 0.01 мм: первое такое, ";
const std::string noWords = "в УП нет ни одного слова (файл пуст или из пустых строк): путь пуст";
const std::string nul = "в файле есть байт NUL: это, видимо, не текст УП (кадр обрывается на NUL)";

struct Case {
  std::string name;
  std::string program;
  Start start;
  std::string console;  // every message of the batch run
};

TEST(BatchWarnings, TellWhatTheRulesConvertSilentlyAndChangeNothing) {
  const std::vector<Case> cases = {
      // A circle by I or J alone: no motion by the rules (also in another plane), a full circle elsewhere.
      {"circle by I", "N1G1X100\r\nN3G02I1000\r\n", {}, warning(2, withoutTravel)},
      {"circle by J", "G03J-1000\r\n", {}, warning(1, withoutTravel)},
      {"circle in XZ", "G18G02I1000\r\n", {}, warning(1, withoutTravel)},
      {"dwell in circle mode", "G02\r\nG4I1000\r\n", {}, ""},
      {"linear with I", "G1I1000\r\n", {}, ""},
      // A decimal point in a number read in 0.01 mm: the first such word, as written and as taken.
      {"point", "G1X10.5Y-3.25\r\n", {}, warning(1, point + "10.5, взято как 0.105 мм")},
      {"point after digits", "G1Y5.\r\n", {}, warning(1, point + "5, взято как 0.05 мм")},
      {"point first", "G1I.5X1\r\n", {}, warning(1, point + "0.5, взято как 0.005 мм")},
      {"dwell time", "G4X1.5\r\n", {}, ""},
      {"dwell time, then Y", "G4X1.5Y2.5\r\n", {}, warning(1, point + "2.5, взято как 0.025 мм")},
      {"zero", "G1X.Y0.0\r\n", {}, ""},
      {"point after the number", "G1X10-5.3\r\n", {}, ""},
      {"feed code", "F550.5\r\n", {}, ""},
      // No block with a word: empty, blank, comments only; not a program of lower-case words.
      {"empty", "", {}, warning(1, noWords)},
      {"blank lines", "\r\n  \r\n\t\r\n", {}, warning(1, noWords)},
      {"comment only", "%\r\n(DETAL 1)\r\n", {}, warning(1, noWords)},
      {"a number word only", "N10\r\n", {}, ""},
      // Not text: a NUL, or too many bytes of no text; DOS and UTF-8 letters and DOS frames are text.
      {"NUL", "G1X100\r\nAB\0CD\r\nG1X1\r\n"s, {}, warning(2, nul)},
      {"controls",
       "G1X1\r\n\x01\x02\x03\x04G1X1\r\n",
       {},
       warning(2, "это, видимо, не текст УП: 28.57% байтов - не текст ASCII, DOS или UTF-8")},
      {"DOS letters and frames", "(\x8f\xe0\xae\xa3\xe0\xa0\xac\xac\xa0 \xc9\xcd\xcd\xbb)G1X1\r\n", {}, ""},
      {"UTF-8 letters", "(Программа ╔══╗)G1X1\r\n", {}, ""},
      {"controls after the first 64 KiB",
       repeated("G1X1\r\n", 14000) + repeated("\x01\x02\x03\x04\x05\x06\x07\r\n", 1500),
       {},
       ""},
      // A feed decoded above 100,000 mm/min.
      {"fast feed",
       "F1800\r\n",
       {},
       warning(1, "подача больше 100000 мм/мин: 110000.00 мм/мин, код подачи, видимо, неверен")},
      {"fast enough", "F1700\r\nF4999\r\n", {}, ""},
      // An ARCSLP whose angles describe another sweep than the block's move.
      {"sweep",
       "N1G03X-12I5J1000\r\n",
       {-0.05f, 10.0f, 0.0f},
       warning(1, "углы ARCSLP описывают дугу в 359.89°, а кадр - дугу в 0.69°: станок пройдёт не ту дугу")},
      {"quarter circle", "G03X-500Y500I500\r\n", {15.0f, 20.0f, 0.0f}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchConversion batch = convertAsBatch(c.program, c.start);
    EXPECT_EQ(batch.console, c.console);
    EXPECT_EQ(batch.warnings, c.console.empty() ? 0 : 1);
    EXPECT_EQ(batch.errors, 0);
    Console dialogue;
    EXPECT_EQ(convertInMemory(c.program, c.start.x, c.start.y, c.start.z, dialogue), batch.cl);
    EXPECT_EQ(sinkText(dialogue.out), "") << "the dialogue checks nothing";
  }
}

TEST(BatchWarnings, TheSweepIsTheArcslpsOnly) {
  // The forms that write the centre the block meant draw the arc it meant.
  BatchConversion circle = convertAsBatch("N1G03X-12I5J1000\r\n", {-0.05f, 10.0f, 0.0f}, ArcOutput::circle);
  EXPECT_EQ(circle.console.find("углы ARCSLP"), std::string::npos) << circle.console;
}

TEST(BatchErrors, AreOneLineEachAndCounted) {
  BatchConversion batch = convertAsBatch("F250\r\nN2G02X0Y0I500\r\nN3X" + std::string(40, '9') +
                                             "\r\nG18G02X100Z100I100\r\nG19G02Y100Z100J100\r\nF-55.5\r\n",
                                         {});
  EXPECT_EQ(batch.console,
            "A.UP:1: ошибка: неверная подача F250 (записана как 250.0)\n"
            "A.UP:2: ошибка: полная окружность: N2G02X0Y0I500 - удалите кадр из УП\n"
            "A.UP:3: ошибка: недопустимое число в кадре: N3X" +
                std::string(40, '9') +
                " - удалите кадр из УП\n"
                "A.UP:4: ошибка: дуга в плоскости XZ (G18) не переведена: файл A_t.dat использовать нельзя\n"
                "A.UP:5: ошибка: дуга в плоскости YZ (G19) не переведена: файл A_t.dat использовать нельзя\n"
                "A.UP:6: ошибка: неверная подача F-55.5 (записана как -55.5)\n");
  EXPECT_EQ(batch.errors, 6);
  EXPECT_EQ(batch.warnings, 0);
}

}  // namespace
