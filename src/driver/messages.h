// Every text of the dialogue and of batch runs, once (the block messages are
// in cl/block_texts.h, the backplot's in plot/plot_messages.h). "%s" marks
// where a file name is inserted.
#pragma once

#include <string_view>

namespace messages {

// The dialogue.
inline constexpr std::string_view namePrompt = "\nВВЕДИТЕ ИМЯ ВХОДНОГО ФАЙЛА:\n";
inline constexpr std::string_view startPrompt = "Введите координаты начальной точки:\n";
// The coordinate prompts have no line break, so the value is typed on the same line as its prompt.
inline constexpr std::string_view xPrompt = "x=";
inline constexpr std::string_view yPrompt = "y=";
inline constexpr std::string_view zPrompt = "z=";
// Starts with a line break to stand apart from the dialogue above it; the batch text of the same
// wording has none, because a batch message takes exactly one line.
inline constexpr std::string_view fileWritten = "\nФайл %s записан на диск!\n";
inline constexpr std::string_view pressAnyKey = "Для продолжения нажмите любую клавишу!\n";

// Files.
inline constexpr std::string_view inputNotFound = " Входной файл не найден!\n";
// Names no file, unlike its batch counterpart: the dialogue converts a single part program, so
// there is nothing to tell apart.
inline constexpr std::string_view cannotWriteOutput = "Не может записать выходной файл !\n";
inline constexpr std::string_view inputReadError = " Ошибка чтения входного файла!\n";

// Batch runs. Failures name the file ("%s") they are about; a file that could
// not be written is named with the cause after the text.
inline constexpr std::string_view batchFileFailure = "%s: ";
// Shared by CL files, pictures and pages. It is said only after the file has been written
// successfully, and --quiet suppresses it.
inline constexpr std::string_view batchFileWritten = "Файл %s записан на диск!\n";
// Takes the place of the plain text when a conversion lost arcs outside the XY plane. Both texts
// have one name to insert, so the same call can say either. With --quiet this line is dropped too,
// but the file's result is still `unusable`.
inline constexpr std::string_view batchUnusableFileWritten =
    "Файл %s записан на диск, но использовать его нельзя: дуги в плоскости XZ или YZ не переведены!\n";
// Left open after the colon: a cause follows on the same line and brings the line break. A closed
// standard input, for example, is reported as the open-failure text with "-" inserted, followed
// directly by `causeStandardInputClosed`.
inline constexpr std::string_view batchCannotWrite = "%s: Не может записать выходной файл: ";
inline constexpr std::string_view batchCannotOpenInput = "%s: Входной файл не открывается: ";
// The cause here is the system's own error text, so `replaceFoldersByFiles` adds the line break
// itself.
inline constexpr std::string_view batchCannotReadFolder = "%s: Папка не читается: ";
// The causes end the line that a failure text began, hence their line break and lower-case start.
// This one is given when an output name turns out to be one of the run's inputs, which writing
// would destroy.
inline constexpr std::string_view causeIsAnInput = "это входной файл этого запуска\n";
inline constexpr std::string_view causeNotAFile = "это не обычный файл и не устройство\n";
inline constexpr std::string_view causeStandardOutputClosed = "стандартный вывод закрыт\n";
inline constexpr std::string_view causeStandardInputClosed = "стандартный ввод закрыт\n";
// The names are, in order, the source being refused, the output both want, and the earlier source
// that already wrote it. P.A.UP and P.B.UP in one folder collide this way, since a CL name keeps
// only what stands before the first dot: both give P_t.dat. A conversion's page is checked with
// this text as well.
inline constexpr std::string_view batchCollision =
    "%s: не переведён: CL-файл %s уже записан в этом запуске из %s\n";
// Keeps the three names in the same order as the conversion text, because `writtenBefore` is
// handed either one.
inline constexpr std::string_view batchPlotCollision =
    "%s: не нарисован: файл %s уже записан в этом запуске из %s\n";
// Counts are inserted as text, in this order: converted, of those with errors, of those with
// warnings, not converted. The middle two are parts of the first: five files of which one cannot
// be read and two have warnings give 4, 0, 2 and 1.
inline constexpr std::string_view batchSummary =
    "up2cl: переведено файлов: %s, из них с ошибками: %s, с предупреждениями: %s; не переведено: %s\n";
// Has no error or warning counts because `plotFile` returns only whether the drawing succeeded.
inline constexpr std::string_view batchPlotSummary = "up2cl: нарисовано файлов: %s; не нарисовано: %s\n";

// The command line. Usage errors end with the hint to --help.
inline constexpr std::string_view usageUnknownOption = "up2cl: неизвестный параметр %s\n";
inline constexpr std::string_view usageUnexpectedArgument = "up2cl: параметру %s значение не нужно\n";
inline constexpr std::string_view usageMissingArgument = "up2cl: параметру %s нужно значение\n";
inline constexpr std::string_view usageBadStart =
    "up2cl: неверная начальная точка «%s»: нужны три числа X,Y,Z в мм\n";
inline constexpr std::string_view usageBadOutput = "up2cl: неверное имя выходного файла «%s»\n";
// The accepted words are spelled out in the text, here and in the similar errors below, so a new
// value must be added both to its error and to the help.
inline constexpr std::string_view usageBadArcs =
    "up2cl: неверный вид дуг «%s»: нужен arcslp, circle или lines\n";
// Zero is refused as well: the tolerance is the largest gap between chord and circle, and no
// finite number of chords brings that to zero.
inline constexpr std::string_view usageBadTolerance =
    "up2cl: неверный допуск «%s»: нужно положительное число мм\n";
// Zero is a valid value and stands for the number of cores. The limits are plain text here, so
// they must change together with the check of the option.
inline constexpr std::string_view usageBadJobs =
    "up2cl: неверное число одновременных файлов «%s»: нужно целое от 0 до 4096\n";
inline constexpr std::string_view usageBadCl = "up2cl: неверный вид CL-файла «%s»: нужен legacy или apt\n";
inline constexpr std::string_view usageBadTo = "up2cl: неверный вид вывода «%s»: нужен cl, gcode или up\n";
inline constexpr std::string_view usageBadRapid =
    "up2cl: неверная подача быстрых перемещений «%s»: нужно положительное число мм/мин\n";
// Only the way back to a part program writes rapid moves as G01 blocks, which need a feed; the
// other outputs have no use for this value.
inline constexpr std::string_view usageRapidNeedsUp =
    "up2cl: --rapid задаёт подачу быстрых перемещений при --to up\n";
// One text serves whichever option does not fit --to up; its name is inserted.
inline constexpr std::string_view usageNotWithUp =
    "up2cl: --to up пишет УП из G-кода и CL-файлов: %s с ним не нужен\n";
// The name is checked along with the options, before any file is converted. `convertFile` and
// `startRunPage` rely on this: if opening the encoding fails there, they say nothing and leave the
// default decoding in place.
inline constexpr std::string_view usageBadInputEncoding =
    "up2cl: неизвестная кодировка «%s»: нужно имя iconv, например CP1251 или KOI8-R\n";
inline constexpr std::string_view usageBadEol = "up2cl: неверный конец строки «%s»: нужен crlf или lf\n";
// Both options choose the format of the same output file, so giving them together is an error
// instead of one silently winning.
inline constexpr std::string_view usageClWithGcode =
    "up2cl: --cl задаёт вид CL-файла, а --to gcode пишет G-код\n";
// The legacy form is left out, so its line ends cannot be chosen.
inline constexpr std::string_view usageEolNeedsForm = "up2cl: --eol только с --cl apt или --to gcode\n";
// ARCSLP/ writes each arc as an arc, so a tolerance would change nothing there.
inline constexpr std::string_view usageToleranceNotArcslp =
    "up2cl: --tolerance только с --arcs circle или lines (ARCSLP/ пишет каждую дугу)\n";
inline constexpr std::string_view usageBadFeed =
    "up2cl: неверная подача «%s»: нужно положительное число мм/мин\n";
// R may reach half of D: a diameter of 10 allows 0 to 5, and 5 is a ball end. The conversion takes
// a diameter above zero as the sign that a tool was given, so zero cannot serve as a real
// diameter.
inline constexpr std::string_view usageBadTool =
    "up2cl: неверный инструмент «%s»: нужны диаметр D и радиус скругления R (от 0 до D/2) в мм: D[,R]\n";
// The feed fills gaps in G-code output, where an arc without one is an error and the conversion
// ends as `refused`.
inline constexpr std::string_view usageFeedNeedsGcode = "up2cl: --feed только с --to gcode\n";
// The inserted name is that of the conversion option; with --plot the CL file already exists, so
// such an option could have no effect.
inline constexpr std::string_view usageNotWithPlot =
    "up2cl: %s задаёт перевод УП, а --plot рисует готовый CL-файл\n";
inline constexpr std::string_view usageArcslpNeedsLegacy =
    "up2cl: --arcs arcslp только в CL-файле по умолчанию (--cl legacy)\n";
// Any argument at all makes `main` start a batch run, so options without a file end up here; only
// a bare call opens the dialogue.
inline constexpr std::string_view usageNoFiles = "up2cl: не задан ни один файл УП\n";
// One name cannot hold several results: the second file would replace the first.
inline constexpr std::string_view usageOutputWithManyFiles =
    "up2cl: --output допустим только с одним файлом\n";
// One option gives the whole name and the other only the folder for a derived name, so together
// they would contradict each other.
inline constexpr std::string_view usageOutputWithFolder =
    "up2cl: --output и --output-dir вместе не допустимы\n";
// The folder has to exist beforehand, so a mistyped name is reported instead of quietly collecting
// the results somewhere new.
inline constexpr std::string_view usageBadOutputFolder = "up2cl: нет папки «%s» для --output-dir\n";
// Output names are derived from the part program's name, and standard input has none.
inline constexpr std::string_view usageStdinNeedsOutput =
    "up2cl: для чтения УП из стандартного ввода (-) нужен --output\n";
// A pipe cannot be rewound, so its start could not be looked at and then read again.
inline constexpr std::string_view usagePlotNeedsFile =
    "up2cl: --plot смотрит начало CL-файла и читает его с начала: стандартный ввод (-) не подходит\n";
inline constexpr std::string_view usageSvgNeedsFile =
    "up2cl: --svg называет рисунок по CL-файлу, а у стандартного вывода нет имени\n";
// A picture goes beside its CL file, so for a device such as /dev/null it would land in the device
// folder.
inline constexpr std::string_view usageSvgOfDevice =
    "up2cl: --svg называет рисунок по CL-файлу, а «%s» - устройство\n";
inline constexpr std::string_view usageHtmlOfDevice =
    "up2cl: --html называет страницу по CL-файлу, а «%s» - устройство\n";
// Unlike `drawFile`, which can send an SVG to standard output, `drawPage` writes only to a named
// file.
inline constexpr std::string_view usageHtmlNeedsFile =
    "up2cl: --html пишет страницу в файл, а не в стандартный вывод\n";
// Kept apart from the errors so that each of them stays one line and the hint is worded once.
inline constexpr std::string_view usageHint = "Подробнее: up2cl --help\n";
inline constexpr std::string_view version = "up2cl %s\n";
// Adjacent literals join into one text, so each line needs its own line break. The defaults quoted
// here (start 0,0,0, tolerance 0.01, rapid feed 9900, one job) and the exit statuses 0, 1 and 2
// are plain text: nothing ties them to the option defaults or to the constants in
// driver/exit_status.h, so a change there must be repeated here. The descriptions are aligned in
// one column by spaces.
inline constexpr std::string_view help =
    "Использование: up2cl [ПАРАМЕТРЫ] ФАЙЛ...\n"
    "  или:         up2cl --plot [--html] [-o SVG] CL-ФАЙЛ...\n"
    "  или:         up2cl\n"
    "Переводит управляющие программы (УП) фрезерных станков в CL-файлы APT\n"
    "(FROM/, GOTO/, FEDRAT/, ARCSLP/, FINI). Без параметров спрашивает имя УП\n"
    "и начальную точку в диалоге. С файлами переводит каждый без вопросов;\n"
    "CL-файл получает имя УП до первой точки и окончание _t.dat, пишется\n"
    "в папку УП и появляется под своим именем только целиком.\n"
    "\n"
    "Параметры:\n"
    "  -s, --start X,Y,Z   начальная точка инструмента в мм (по умолчанию 0,0,0)\n"
    "  -o, --output ФАЙЛ   имя CL-файла (только с одним файлом УП);\n"
    "                      - пишет CL-файл в стандартный вывод\n"
    "  -d, --output-dir ПАПКА\n"
    "                      писать CL-файлы и рисунки в эту (существующую) папку,\n"
    "                      с подпапками заданной папки\n"
    "  -r, --recursive     заданная папка даёт и УП своих подпапок\n"
    "  -j, --jobs N        переводить до N файлов одновременно (по умолчанию 1;\n"
    "                      0 - по числу ядер); сообщения и итог те же и в том\n"
    "                      же порядке, что и по одному\n"
    "  -q, --quiet         не сообщать о записанных файлах и не подводить итог,\n"
    "                      если все файлы удались и без ошибок\n"
    "      --strict        файл с ошибками или предупреждениями о кадрах\n"
    "                      считать неудачным\n"
    "  -w, --no-warnings   не предупреждать о кадрах, которые переводятся, как\n"
    "                      записаны, но задуманы, видимо, иначе\n"
    "      --arcs ВИД      как записывать дуги: arcslp (по умолчанию) - ARCSLP/;\n"
    "                      circle - CIRCLE/ и GOTO/ в конечную точку;\n"
    "                      lines - точками GOTO/ вдоль окружности\n"
    "      --tolerance ММ  наибольшее отклонение хорды от окружности при\n"
    "                      --arcs lines; дуга радиуса не больше него\n"
    "                      пишется прямой (по умолчанию 0.01)\n"
    "      --cl ВИД        вид CL-файла: legacy (по умолчанию) или apt - для\n"
    "                      современных CL-читателей (PARTNO/, UNITS/MM, без\n"
    "                      отступов, 4 знака, CIRCLE/ для дуг)\n"
    "      --to gcode      писать G-код (RS274) в ИМЯ_t.ngc вместо CL-файла\n"
    "      --to up         обратно: ФАЙЛы - G-код или CL-файлы; писать из\n"
    "                      каждого УП для стойки (ИМЯ.UP рядом с файлом) и\n"
    "                      сообщить начальную точку для перевода (-s); с -s\n"
    "                      УП начинается из этой точки\n"
    "      --rapid F       при --to up: подача (мм/мин) кадров G01, которыми\n"
    "                      записаны быстрые перемещения (по умолчанию 9900)\n"
    "      --feed ММ/МИН   подача G-кода там, где в УП её нет (до первой\n"
    "                      подачи и после F0); без неё такие прямые - G0,\n"
    "                      а дуга без подачи - ошибка\n"
    "      --tool D[,R]    инструмент: диаметр и радиус скругления в мм;\n"
    "                      CUTTER/D,R при --cl apt, комментарий в G-коде,\n"
    "                      строка на рисунке и на странице\n"
    "      --eol ВИД       конец строки при --cl apt и --to gcode: crlf\n"
    "                      (по умолчанию) или lf\n"
    "      --input-encoding КОДИРОВКА\n"
    "                      кодировка текста УП в сообщениях, на рисунке и на\n"
    "                      странице (по умолчанию UTF-8, а если текст не\n"
    "                      UTF-8 - CP866); файлы не меняются\n"
    "      --plot          ФАЙЛы - CL-файлы: нарисовать каждый как SVG (имя\n"
    "                      CL-файла с .svg вместо .dat, или --output)\n"
    "      --svg           нарисовать и каждый записанный CL-файл как SVG\n"
    "      --html          страница в браузер: путь рядом с текстом УП (имя\n"
    "                      CL-файла с .html вместо .dat); с --plot вместо SVG\n"
    "  -h, --help          показать эту справку\n"
    "  -V, --version       показать версию\n"
    "  --                  конец параметров: дальше только файлы\n"
    "ФАЙЛ - читает УП из стандартного ввода (тогда нужен --output).\n"
    "ФАЙЛ-папка даёт УП в ней: файлы *.UP (в любом регистре, кроме имён\n"
    "с точкой в начале); ссылки на папки не проходятся, другие файлы\n"
    "не трогаются. С --plot папка даёт CL-файлы *_t.dat.\n"
    "\n"
    "Все сообщения идут в стандартный поток ошибок, по строке на сообщение;\n"
    "сообщение о кадре начинается с ФАЙЛ:СТРОКА: (кадр в УП), затем\n"
    "«ошибка:» или «предупреждение:».\n"
    "\n"
    "С несколькими файлами последняя строка - итог: сколько переведено,\n"
    "сколько с ошибками, сколько с предупреждениями и сколько не удалось.\n"
    "\n"
    "Код возврата: 0 - все файлы переведены; 1 - какой-то файл не удалось\n"
    "прочитать или записать (остальные переведены) или его CL-файл\n"
    "использовать нельзя (дуги G18/G19), а с --strict и файл с ошибками\n"
    "или предупреждениями; 2 - ошибка в параметрах.\n";

}  // namespace messages
