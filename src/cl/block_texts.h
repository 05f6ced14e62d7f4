// Every console text about a single block of the part program, once. "%s"
// marks where a block (or, in the plane warnings, the CL file's name) is
// inserted. The conversion goes on after each of them.
#pragma once

#include <string_view>

namespace blockTexts {

inline constexpr std::string_view invalidFeed = "Неверно задана подача!\n";
inline constexpr std::string_view fullCircle = "\nОшибка!!! Полная окружность:\n%s";
inline constexpr std::string_view invalidNumber = "\nОшибка!!! Недопустимое число в кадре:\n%s";
inline constexpr std::string_view blockSource = "%s:";  // batch runs: "FILE:" and the line
inline constexpr std::string_view deleteBlock = "Удалите данный кадр из UP-программы!!!\n";
inline constexpr std::string_view planeXzWarning =
    "WARNING!: в UP есть G18(XZ)-файл %s использовать нельзя!)\n";
inline constexpr std::string_view planeYzWarning =
    "WARNING!: в UP есть G19(YZ)-файл %s использовать нельзя!)\n";

}  // namespace blockTexts
