// Every console text about a single block of the part program, once. "%s"
// marks where a block (or, in the plane warnings, the CL file's name; in the
// batch warnings, a number) is inserted. The conversion goes on after each of
// them.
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
// G-code only (batch runs): the block of an arc met while no feed is in force
// and --feed gives none; the G-code file is not written.
inline constexpr std::string_view errorStart = ": ошибка: ";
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
inline constexpr std::string_view arcTinyRadius = "дуга R=%s не больше допуска %s: записана прямой\n";
inline constexpr std::string_view arcStartOffCircle =
    "дуга R=%s начинается на расстоянии %s от центра: записана прямой\n";
inline constexpr std::string_view arcEndsMeet =
    "концы дуги совпадают: записана прямой, а не полной окружностью\n";
inline constexpr std::string_view farPosition =
    "координата дальше 100000 мм от нуля: X=%s, Y=%s, Z=%s (далее в этом файле не сообщается)\n";

}  // namespace blockTexts
