// Every text about a single block of the part program, once: on the console
// and on the page. In a console text "%s" marks where a block (or, in the
// plane warnings, the CL file's name; in the batch warnings, a number) is
// inserted; a page text has "%b" for the block, "%f" for the CL file's name
// and "%v" for each number in turn. The conversion goes on after each of them.
// The table of message kinds (block_messages.h) pairs them.
#pragma once

#include <string_view>

namespace blockTexts {

inline constexpr std::string_view invalidFeed = "Неверно задана подача!\n";
inline constexpr std::string_view fullCircle = "\nОшибка!!! Полная окружность:\n%s";
inline constexpr std::string_view invalidNumber = "\nОшибка!!! Недопустимое число в кадре:\n%s";
inline constexpr std::string_view blockSource = "%s:";  // batch runs: "FILE:" and the line
inline constexpr std::string_view deleteBlock = "Удалите данный кадр из UP-программы!!!\n";
// G-code only (batch runs): said once, at the first move made rapid.
inline constexpr std::string_view gcodeRapidWithoutFeed =
    "G-код: перемещения без подачи записаны как ускоренные (G0)\n";
// The errors of batch runs, one line each after "FILE:LINE" and `errorStart`.
// The block (without its line end), the CL file's name or the feed code as
// read and the feed written fill their "%s".
inline constexpr std::string_view errorStart = ": ошибка: ";
namespace batch {
inline constexpr std::string_view invalidFeed = "неверная подача F%s (записана как %s)\n";
inline constexpr std::string_view fullCircle = "полная окружность: %s - удалите кадр из УП\n";
inline constexpr std::string_view invalidNumber = "недопустимое число в кадре: %s - удалите кадр из УП\n";
inline constexpr std::string_view planeXz =
    "дуга в плоскости XZ (G18) не переведена: файл %s использовать нельзя\n";
inline constexpr std::string_view planeYz =
    "дуга в плоскости YZ (G19) не переведена: файл %s использовать нельзя\n";
}  // namespace batch
// G-code only (batch runs): the block of an arc met while no feed is in force
// and --feed gives none; the G-code file is not written.
inline constexpr std::string_view arcWithoutFeed = "дуга без подачи: %s (задайте --feed)\n";
inline constexpr std::string_view planeXzWarning =
    "WARNING!: в UP есть G18(XZ)-файл %s использовать нельзя!)\n";
inline constexpr std::string_view planeYzWarning =
    "WARNING!: в UP есть G19(YZ)-файл %s использовать нельзя!)\n";

// Batch runs only: blocks converted as written that were surely meant
// otherwise. Each is one line after "FILE:LINE" and `warningStart`.
inline constexpr std::string_view warningStart = ": предупреждение: ";
inline constexpr std::string_view arcOffQuadrant =
    "дуга не в одном квадранте: R=%s, конец на расстоянии %s от центра\n";
inline constexpr std::string_view arcOnNoCircle =
    "дуга не в одном квадранте: R=%s, конец на расстоянии %s от центра; ни при каких знаках I, J конец не "
    "на окружности, к нему идёт прямая\n";
inline constexpr std::string_view commentWithWords =
    "в комментарии ( ... ) есть буквы слов (X, Y, Z, I, J, F, G): они читаются как слова кадра\n";
inline constexpr std::string_view blockDelete = "пропуск кадра / не действует: кадр выполняется\n";
inline constexpr std::string_view lowerCaseProgram =
    "в УП нет ни одной заглавной буквы слова (X, Y, Z, I, J, F, G), только строчные: они не читаются, "
    "путь пуст\n";
inline constexpr std::string_view splitLine =
    "строка длиннее кадра (97 знаков и конец строки): её остаток читается как следующий кадр\n";
inline constexpr std::string_view arcTinyRadius = "дуга записана прямой: R=%s не больше допуска %s\n";
inline constexpr std::string_view arcStartOffCircle =
    "дуга записана прямой: её начало на расстоянии %s от центра, R=%s\n";
inline constexpr std::string_view arcEndsMeet =
    "концы дуги совпадают: записана прямой, а не полной окружностью\n";
inline constexpr std::string_view farPosition =
    "координата дальше 100000 мм от нуля: X=%s, Y=%s, Z=%s (далее в этом файле не сообщается)\n";
inline constexpr std::string_view circleWithoutTravel =
    "дуга без слов X и Y (R=%s): по правилам перемещения нет, но большинство УЧПУ здесь обработали бы полную "
    "окружность\n";
inline constexpr std::string_view decimalPoint =
    "число с десятичной точкой в кадре, а единица слов X, Y, Z, I, J - 0.01 мм: первое такое, %s, взято как "
    "%s "
    "мм\n";
inline constexpr std::string_view noWords =
    "в УП нет ни одного слова (файл пуст или из пустых строк): путь пуст\n";
inline constexpr std::string_view nulBytes =
    "в файле есть байт NUL: это, видимо, не текст УП (кадр обрывается на NUL)\n";
inline constexpr std::string_view notText =
    "это, видимо, не текст УП: %s% байтов - не текст ASCII, DOS или UTF-8\n";
inline constexpr std::string_view fastFeed =
    "подача больше 100000 мм/мин: %s мм/мин, код подачи, видимо, неверен\n";
inline constexpr std::string_view sweepDiffers =
    "углы ARCSLP описывают дугу в %s°, а кадр - дугу в %s°: станок пройдёт не ту дугу\n";

// The page's texts of the same messages, one line each (a "\n" parts lines).
namespace page {
// An error says what the batch console says after "FILE:LINE: ".
inline constexpr std::string_view invalidFeed = "ошибка: неверная подача F%v (записана как %v)";
inline constexpr std::string_view fullCircle = "ошибка: полная окружность: %b - удалите кадр из УП";
inline constexpr std::string_view invalidNumber =
    "ошибка: недопустимое число в кадре: %b - удалите кадр из УП";
inline constexpr std::string_view planeXz =
    "ошибка: дуга в плоскости XZ (G18) не переведена: файл %f использовать нельзя";
inline constexpr std::string_view planeYz =
    "ошибка: дуга в плоскости YZ (G19) не переведена: файл %f использовать нельзя";
inline constexpr std::string_view arcOffQuadrant =
    "предупреждение: дуга не в одном квадранте: R=%v, конец на расстоянии %v от центра";
inline constexpr std::string_view arcOnNoCircle =
    "предупреждение: дуга не в одном квадранте: R=%v, конец на расстоянии %v от центра; ни при каких "
    "знаках I, J конец не на окружности, к нему идёт прямая";
inline constexpr std::string_view commentWithWords =
    "предупреждение: в комментарии ( ... ) есть буквы слов (X, Y, Z, I, J, F, G): они читаются как слова "
    "кадра";
inline constexpr std::string_view blockDelete =
    "предупреждение: пропуск кадра / не действует: кадр выполняется";
inline constexpr std::string_view lowerCaseProgram =
    "предупреждение: в УП нет ни одной заглавной буквы слова (X, Y, Z, I, J, F, G), только строчные: они не "
    "читаются, путь пуст";
inline constexpr std::string_view splitLine =
    "предупреждение: строка длиннее кадра (97 знаков и конец строки): её остаток читается как следующий кадр";
inline constexpr std::string_view arcTinyRadius =
    "предупреждение: дуга записана прямой: R=%v не больше допуска %v";
inline constexpr std::string_view arcStartOffCircle =
    "предупреждение: дуга записана прямой: её начало на расстоянии %v от центра, R=%v";
inline constexpr std::string_view arcEndsMeet =
    "предупреждение: концы дуги совпадают: записана прямой, а не полной окружностью";
inline constexpr std::string_view farPosition =
    "предупреждение: координата дальше 100000 мм от нуля: X=%v, Y=%v, Z=%v (далее в этом файле не "
    "сообщается)";
inline constexpr std::string_view circleWithoutTravel =
    "предупреждение: дуга без слов X и Y (R=%v): по правилам перемещения нет, но большинство УЧПУ здесь "
    "обработали бы полную окружность";
inline constexpr std::string_view decimalPoint =
    "предупреждение: число с десятичной точкой в кадре, а единица слов X, Y, Z, I, J - 0.01 мм: первое "
    "такое, "
    "%v, взято как %v мм";
inline constexpr std::string_view noWords =
    "предупреждение: в УП нет ни одного слова (файл пуст или из пустых строк): путь пуст";
inline constexpr std::string_view nulBytes =
    "предупреждение: в файле есть байт NUL: это, видимо, не текст УП (кадр обрывается на NUL)";
inline constexpr std::string_view notText =
    "предупреждение: это, видимо, не текст УП: %v% байтов - не текст ASCII, DOS или UTF-8";
inline constexpr std::string_view fastFeed =
    "предупреждение: подача больше 100000 мм/мин: %v мм/мин, код подачи, видимо, неверен";
inline constexpr std::string_view gcodeRapidWithoutFeed =
    "предупреждение: G-код: перемещения без подачи записаны как ускоренные (G0)";
inline constexpr std::string_view sweepDiffers =
    "предупреждение: углы ARCSLP описывают дугу в %v°, а кадр - дугу в %v°: станок пройдёт не ту дугу";
}  // namespace page

}  // namespace blockTexts
