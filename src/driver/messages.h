// Every text the program shows on the console, once. "%s" marks where a file
// name or a block is inserted.
#pragma once

#include <string_view>

namespace messages {

// The dialogue.
inline constexpr std::string_view namePrompt = "\nВВЕДИТЕ ИМЯ ВХОДНОГО ФАЙЛА:\n";
inline constexpr std::string_view startPrompt = "Введите координаты начальной точки:\n";
inline constexpr std::string_view xPrompt = "x=";
inline constexpr std::string_view yPrompt = "y=";
inline constexpr std::string_view zPrompt = "z=";
inline constexpr std::string_view fileWritten = "\nФайл %s записан на диск!\n";
inline constexpr std::string_view pressAnyKey = "Для продолжения нажмите любую клавишу!\n";

// Files.
inline constexpr std::string_view inputNotFound = " Входной файл не найден!\n";
inline constexpr std::string_view cannotWriteOutput = "Не может записать выходной файл !\n";
inline constexpr std::string_view inputReadError = " Ошибка чтения входного файла!\n";

// Problems of single blocks; the conversion goes on.
inline constexpr std::string_view invalidFeed = "Неверно задана подача!\n";
inline constexpr std::string_view fullCircle = "\nОшибка!!! Полная окружность:\n%s";
inline constexpr std::string_view invalidNumber = "\nОшибка!!! Недопустимое число в кадре:\n%s";
inline constexpr std::string_view deleteBlock = "Удалите данный кадр из UP-программы!!!\n";
inline constexpr std::string_view planeXzWarning =
    "WARNING!: в UP есть G18(XZ)-файл %s использовать нельзя!)\n";
inline constexpr std::string_view planeYzWarning =
    "WARNING!: в UP есть G19(YZ)-файл %s использовать нельзя!)\n";

}  // namespace messages
