// Every text of the backplot, once: the reports on the console and the words
// in the picture. A report is written after "FILE:LINE: " or "FILE: ".
#pragma once

#include <string_view>

namespace plotMessages {

// Reports.
inline constexpr std::string_view unreadableLine = "нераспознанная строка CL-файла";
inline constexpr std::string_view arcWithoutEnd = "после дуги нет строки GOTO/ с её концом";
inline constexpr std::string_view textAfterFini = "строки после FINI не рисуются";
inline constexpr std::string_view missingFini = "нет FINI: CL-файл оборван";
inline constexpr std::string_view readError = "ошибка чтения CL-файла";
inline constexpr std::string_view cannotOpen = "CL-файл не открывается";
inline constexpr std::string_view notClFile = "не CL-файл: в его первых строках нет ни одной инструкции CL";
// The picture takes two passes, one for the summary and one for the drawing, so input that can be
// read only once, such as a pipe, is no use here.
inline constexpr std::string_view cannotReread = "CL-файл нельзя прочесть второй раз";
inline constexpr std::string_view cannotWrite = "не может записать SVG-файл";
/// The moves of a conversion wait in a temporary file for the picture's second pass.
inline constexpr std::string_view cannotSpill = "не может записать временный файл для SVG-файла";
// The layout and colour levels come from the first pass; a second pass that learns something else
// (`sameSummary`, `fitsSummary`) no longer matches them.
inline constexpr std::string_view changedWhileDrawn = "CL-файл изменился, пока его рисовали: рисунок неверен";

// The picture.
inline constexpr std::string_view planView = "План XY";
inline constexpr std::string_view sideView = "Вид сбоку XZ";
inline constexpr std::string_view xAxis = "X, мм";
inline constexpr std::string_view yAxis = "Y, мм";
inline constexpr std::string_view zAxis = "Z, мм";
inline constexpr std::string_view fileLabel = "Файл: ";
inline constexpr std::string_view movesLabel = "Перемещений: ";
// Continues the line of `movesLabel`, hence the leading comma. Arcs are counted among the moves
// too, so 12 moves with 3 arcs read "Перемещений: 12, из них дуг: 3".
inline constexpr std::string_view arcsLabel = ", из них дуг: ";
inline constexpr std::string_view lengthLabel = "Длина пути: ";
inline constexpr std::string_view millimetres = " мм";
inline constexpr std::string_view feedsLabel = "Подачи: ";
inline constexpr std::string_view noFeeds = "нет";
inline constexpr std::string_view levelsLabel = "Уровни Z (цвет пути):";
inline constexpr std::string_view startMark = "начало (FROM/)";
inline constexpr std::string_view endMark = "конец";
inline constexpr std::string_view offCircleMark = "конец дуги не на её окружности: ";
// Equal angles leave the sweep open. Such an arc is drawn in the same style as the off-circle
// pieces, so only these words tell the two cases apart.
inline constexpr std::string_view guessedArcMark = "START = ENDARC, дуга - по её концу: ";
inline constexpr std::string_view problemsLabel = "нераспознанных строк: ";
inline constexpr std::string_view toolLabel = "Инструмент: D ";
// Goes between two numbers and closes the first with its unit: "Инструмент: D 10 мм, R 2".
inline constexpr std::string_view toolCornerLabel = " мм, R ";
inline constexpr std::string_view warningsLabel = "Предупреждений при переводе УП: ";
inline constexpr std::string_view warningsHidden = "не показаны (-w)";
inline constexpr std::string_view unusableFile = "CL-файл использовать нельзя!";
// An arc step holds its centre in X and Y only, with Z running evenly along the sweep, so an arc
// of another plane has no form here.
inline constexpr std::string_view unusableReason = "в УП есть дуги G18/G19 (вне XY): они пропущены";
inline constexpr std::string_view linesLabel = "строки ";  // a title of pieces merged into one
// Not ASCII: in UTF-8 this one character takes three bytes, so `size()` does not give the width of
// a text.
inline constexpr std::string_view lineRangeDash = "–";
inline constexpr std::string_view mergedTextGap = " … ";
// The limit is spelled out in the words, not taken from `maxClNumber`; a change of that constant
// has to be repeated here.
inline constexpr std::string_view clampedLabel = "строк с числами за ±10⁹, нарисованных на ±10⁹: ";

// The page (--html): its words beyond the picture's.
inline constexpr std::string_view cannotWritePage = "не может записать HTML-страницу";
inline constexpr std::string_view sideViewYz = "Вид сбоку YZ";
inline constexpr std::string_view startPointLabel = "Начальная точка: ";
inline constexpr std::string_view messagesLabel = "Сообщений: ";
// Follows the count after `messagesLabel`, hence the leading space.
inline constexpr std::string_view messagesWithoutWarnings = " (предупреждения не показаны: -w)";
inline constexpr std::string_view messagesTitle = "Сообщения";
inline constexpr std::string_view noMessages = "нет";
inline constexpr std::string_view lineLabel = "строка ";
inline constexpr std::string_view clLabel = "CL: ";
inline constexpr std::string_view feedLabel = "подача: ";
inline constexpr std::string_view fitButton = "Вписать";
inline constexpr std::string_view playButton = "▶";
inline constexpr std::string_view pauseButton = "❚❚";
// %1 and %2 are places to be replaced, not printf conversions: block 3 of 40 reads "кадр 3 из 40".
inline constexpr std::string_view blockOf = "кадр %1 из %2";
inline constexpr std::string_view startRow = "(начальная точка)";
inline constexpr std::string_view refusedMark = "кадр не преобразован";
inline constexpr std::string_view offCircleRow = "конец дуги не на её окружности";
inline constexpr std::string_view programTitle = "Программа";
inline constexpr std::string_view clTitle = "CL-файл";
inline constexpr std::string_view viewHint =
    "колесо: масштаб · перетаскивание: сдвиг · щелчок: кадр в тексте";

}  // namespace plotMessages
