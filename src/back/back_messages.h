// The console texts of the way back: part programs written from G-code and
// CL files. "%s" marks where a name, a word or a number is inserted.
#pragma once

#include <string_view>

namespace backTexts {

// Why a line of the source is refused (after "FILE:LINE: не переведено: WORD: ").
inline constexpr std::string_view unknownWord = "такого слова нет в переводимом подмножестве G-кода";
// Also given for a CL statement with the wrong count of numbers, such as a CIRCLE/ without exactly
// seven.
inline constexpr std::string_view badNumber = "неверное число";
// The limit is spelled out in the text, while the CL reader compares with its own constant: change
// both together.
inline constexpr std::string_view farCoordinate = "координата дальше 100000 мм от нуля";
inline constexpr std::string_view twiceInLine = "слово дважды в одной строке";
inline constexpr std::string_view tooManyWords = "больше 64 слов в одной строке";
inline constexpr std::string_view noMotion = "перемещение без G0, G1, G2 или G3";
inline constexpr std::string_view arcWithoutCentre = "дуге нужны I, J, K или R";
inline constexpr std::string_view arcOffPlane = "смещение центра не в плоскости дуги";
inline constexpr std::string_view arcRadiusTooSmall = "радиус R меньше половины хорды";
inline constexpr std::string_view fullCircleWithR = "полная окружность через R";
inline constexpr std::string_view dwellWithoutTime = "G4 без P";
inline constexpr std::string_view badTurns = "число оборотов P должно быть целым от 1";
inline constexpr std::string_view unclosedComment = "незакрытый комментарий";
// Besides whole statements such as CYCLE/, this covers a GOTO/ whose tool axis is not +Z and a
// CIRCLE/ whose axis is slanted to the planes.
inline constexpr std::string_view cannotMove = "оператор перемещения, который нельзя перевести";
// The CL reader gives this when anything but GOTO/ follows a circle; blank and comment lines
// between them are allowed.
inline constexpr std::string_view circleWithoutEnd = "после CIRCLE/ или ARCSLP/ нужен GOTO/ в конец дуги";

// Has no line break, because the word and the reason are to follow on the same line.
inline constexpr std::string_view refusedLine = "%s: не переведено: ";
inline constexpr std::string_view notConverted = "%s: файл не переведён, УП не записана\n";

// Warnings, after "FILE:LINE: предупреждение: ".
inline constexpr std::string_view warning = "%s: предупреждение: ";
inline constexpr std::string_view passedOver = "не переносится в УП: %s\n";
inline constexpr std::string_view statementPassedOver = "не перемещает инструмент, пропущено: %s\n";
// The first insert is the number of I, J pairs, the second the distance between centres in mm; the
// order is fixed by the sentence.
inline constexpr std::string_view ambiguousArc =
    "дуга ARCSLP/ неоднозначна: её текст дают %s пар I, J (центры до %s мм друг от друга); взята ближайшая\n";
inline constexpr std::string_view arcNotReproduced =
    "дугу ARCSLP/ не удалось повторить кадром УП: записана по её центру\n";
inline constexpr std::string_view feedNotReproduced = "подачу %s не даёт ни один код: взят ближайший\n";
// Three inserts in order: the feed asked for, the digits after F, and the feed that code gives.
inline constexpr std::string_view feedRounded = "подача %s мм/мин записана кодом F%s (%s мм/мин)\n";
inline constexpr std::string_view feedClamped = "подача %s мм/мин больше наибольшей (9900), записана F799\n";
inline constexpr std::string_view helix =
    "винтовая дуга: Z поделён между кадрами дуги по углу; перемещает ли стойка Z в круговом кадре, "
    "неизвестно\n";
// The 0.002 mm repeats `straightArcTolerance` of arc_split.h as plain text, so it must be edited
// when that value changes.
inline constexpr std::string_view otherPlane =
    "дуга в плоскости %s записана прямыми кадрами (в пределах 0.002 мм)\n";
// The second insert is the time in hundredths of a second: 1.5 s would read G04X150.
inline constexpr std::string_view dwellUnit = "выдержка %s с записана как G04X%s (X в сотых долях секунды)\n";
inline constexpr std::string_view inches = "дюймовая программа: размеры переведены в мм\n";

// Files.
inline constexpr std::string_view cannotOpen = "%s: Входной файл не открывается: ";
inline constexpr std::string_view notFound = "%s: Входной файл не найден!\n";
inline constexpr std::string_view readFailed = "%s: Ошибка чтения входного файла: ";
inline constexpr std::string_view cannotWrite = "%s: Не может записать выходной файл: ";
// Ends the line itself, so it can complete a text that stops after its colon, as `cannotWrite`
// does.
inline constexpr std::string_view causeIsAnInput = "это входной файл этого запуска\n";
inline constexpr std::string_view causeNotAFile = "это не обычный файл и не устройство\n";
inline constexpr std::string_view written = "Файл %s записан на диск!\n";

// The start point of the part program written, for the converter's -s.
inline constexpr std::string_view startPoint = "%s: начальная точка для перевода УП: -s ";

}  // namespace backTexts
