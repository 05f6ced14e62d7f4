// A whole conversion: the dialogue, the files and the block loop.
#pragma once

#include <string>
#include <string_view>

#include "io/block_reader.h"
#include "io/files.h"

struct ConverterState;
struct Console;
struct HtmlPage;
struct MovePicture;

/// The interactive run on the standard streams: asks for the part program and
/// the start point, converts every block, names the CL file written and waits
/// for a key. Returns the exit status: 0 when the CL file was written
/// completely, 1 when a file could not be opened, read or written.
int runConversion();

/// Starts a conversion, the same way for every run: `state` reads `input`
/// and writes to `clStream` (null: the CL text stays in memory), and the
/// header is written. `partProgramName` is the name the part program was
/// given by (the apt form's PARTNO/ and the G-code's first comment); the
/// legacy form does not use it.
void beginConversion(ConverterState& state, BlockReader input, std::FILE* clStream,
                     std::string_view partProgramName);

/// Writes the FROM statement of the start point and converts every block of
/// `state.input`, one block of look-ahead, into `state.output`; the header
/// must already be written. `FINI` is not written yet. With a `page`, every
/// block also becomes a record of it (the page is not finished here); with
/// a `picture`, the start point and every block's move go into it as the
/// block is converted (the picture is drawn afterwards, `drawMovePicture`).
void convertFromStart(ConverterState& state, float x, float y, float z, HtmlPage* page = nullptr,
                      MovePicture* picture = nullptr);

/// How a conversion ended.
enum class ConversionOutcome {
  complete,     ///< FINI written, and all of the CL file reached its file
  readFailed,   ///< the part program could not be read to its end (no FINI)
  writeFailed,  ///< some of the CL file could not be written
  refused,      ///< the output would change the path (G-code: an arc without a feed); not written
};

/// Closes a conversion that `beginConversion` started: writes FINI unless
/// reading the part program failed, hands everything to the sink's file and
/// commits `clFile` under its name; on a failure the CL file is discarded and
/// an earlier file of its name stays as it was. `clFile` may hold no file (a
/// CL file on standard output or in memory).
ConversionOutcome finishConversion(ConverterState& state, OutputFile& clFile);

/// The console text of an outcome that is not `complete`; empty for
/// `refused`, whose block was reported.
std::string_view outcomeMessage(ConversionOutcome outcome);

/// Converts a part program held in memory, with the start point in mm, and
/// returns the whole CL text; block messages go to `console`.
std::string convertInMemory(std::string_view partProgram, float x, float y, float z, Console& console);
