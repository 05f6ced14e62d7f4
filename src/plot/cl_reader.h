// Reading a CL file statement by statement into the steps of its tool path.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "io/chunked_input.h"
#include "plot/path_step.h"

/// Longest line the reader takes; the statements this program writes are far
/// shorter, and a longer line is skipped whole as unreadable.
inline constexpr std::size_t maxClLineLength = 4096;

/// A CL file being read: an open file read in large chunks, or a text in
/// memory. Keeps only the current line and the position of the tool.
struct ClReader {
  ChunkedInput source;
  std::string line;           ///< the current line, without its line end
  bool lineTooLong = false;   ///< the current line was longer than `maxClLineLength`
  long long lineNumber = 0;   ///< number of the current line, from 1 (a file may pass 2^31 lines)
  bool heldLine = false;      ///< `line` followed a circle statement and is still to be read
  std::string circleLine;     ///< the last circle statement, without its indent (an arc's first line)
  Point3 position;            ///< where the tool is
  bool hasPosition = false;   ///< a FROM/ or GOTO/ has been read
  bool rapidNext = false;     ///< RAPID has been read: the next GOTO/ is a rapid move
  bool finished = false;      ///< FINI has been read, or the input has ended
  bool sawStatement = false;  ///< a line has been read as a CL statement (the header included)
  bool inPieces = false;      ///< the text comes in pieces (`feedClPiece`): the end of one ends no file
};

/// A reader over a text in memory.
ClReader memoryClReader(std::string_view text);

/// A reader over an open file (the caller keeps ownership of it).
ClReader fileClReader(std::FILE* file);

/// A reader whose text comes piece by piece, each piece whole lines (a
/// circle statement together with its GOTO/): the statements of one block
/// at a time. Lines are numbered across the pieces.
ClReader pieceClReader();

/// Hands the reader its next piece; `text` must outlive the reading of it.
void feedClPiece(ClReader& reader, std::string_view text);

/// Reads statements up to the next step of the path and returns true with it
/// in `step`, or false once FINI or the end of the input is reached.
///
/// Lines end in LF or CR LF; the last may have no line end. Read are the
/// header "2 3 ##" on line 1, PARTNO/ and UNITS/MM (the apt form's header),
/// FROM/, GOTO/, FEDRAT/ (also FEDRAT/f,MMPM), ARCSLP/ with the GOTO/
/// after it (its end point, TAB-indented as this program writes it),
/// CIRCLE/ with its axis along ±Z and the GOTO/ after it, and FINI, every
/// number in fixed notation (beyond ±`maxClNumber` taken at that limit).
/// Blank lines are passed
/// over. Any other line, a circle statement without a GOTO/
/// after it, lines after FINI and a missing FINI give a step of kind
/// `problem` naming the line (for a missing FINI, the line after the last).
/// The reader goes on after a problem: the rest of the path is still read.
/// A reader in pieces returns false at the end of each piece instead, and
/// reports no missing FINI.
bool readStep(ClReader& reader, PathStep& step);

/// Lines with text that a CL file may begin with before its first statement
/// (the converter's files begin with the header on line 1).
inline constexpr long long clProbeLines = 20;

/// Reads from the start of the input until its first CL statement: true when
/// one is found before `clProbeLines` lines with text that are none (the
/// header, FROM/, GOTO/, FEDRAT/, a circle statement, FINI). A part program
/// or any other text has none there. The reader is used up for this.
bool beginsAsClFile(ClReader& reader);
