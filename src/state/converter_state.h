// The converter's single state record: modal state, the words of the block at
// hand, tool positions, and the streams of the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/block_reader.h"
#include "io/console.h"
#include "io/text_sink.h"
#include "state/block_move.h"

/// How circular moves are written to the CL file.
enum class ArcOutput {
  arcslp,  ///< ARCSLP/START,…,ENDARC,…,RADIUS,… and a TAB GOTO (the legacy form)
  circle,  ///< CIRCLE/ centre, axis and radius, then a GOTO to the end point
  lines,   ///< GOTO points along the circle within `arcTolerance`
};

/// The form of the output: the statement layouts differ, the tool path does not.
enum class OutputProfile {
  legacy,  ///< the CL file as the dialogue writes it
  apt,     ///< a CL file for today's CL readers: PARTNO/, UNITS/MM, no indentation, four decimals
  gcode,   ///< RS274 G-code for a milling control
};

/// The line end of the apt and G-code forms (the legacy form always ends CR LF).
enum class LineEnd { crlf, lf };

/// What the G-code written so far has set on the control (its F word), the
/// feed the part program has in force, and what the run gives for moves
/// without one.
struct GcodeModal {
  double feed = 0.0;        ///< the last F word written; 0 before the first
  double inForce = 0.0;     ///< the part program's feed in force; 0 before the first, and after a zero feed
  double feedOption = 0.0;  ///< --feed: the feed of moves while none is in force; 0: not given
  bool rapidTold = false;   ///< the console has been told that moves without a feed are rapid
  bool rapidNoted = false;  ///< the rapid moves since a feed was last in force have their comment
  /// An arc met no feed in force and no --feed: the G-code would change the
  /// path there, so the file is not written and the conversion stops.
  bool refused = false;
};

/// The point the output's last statement of motion (FROM included) left the
/// tool at: where a reader of the output starts the next move, which need not
/// be the block's start point (a block refused with its travel moves the
/// start point without a statement).
struct WrittenPoint {
  double x = 0.0, y = 0.0, z = 0.0;
};

/// What the messages of a block said, as bits of `BlockFields::notes`: a
/// page of the run marks these blocks and lists their messages. Each bit is
/// one kind of message; cl/block_messages.h says, in one table, what each
/// kind is and how it reads.
enum BlockNote : unsigned {
  noteInvalidFeed = 1u << 0,    ///< the feed code is invalid and written as the feed
  noteFullCircle = 1u << 1,     ///< a circle without X/Y travel, refused
  noteInvalidNumber = 1u << 2,  ///< a word's number is too large, refused
  notePlaneXz = 1u << 3,        ///< a circle in the XZ plane, not converted
  notePlaneYz = 1u << 4,        ///< a circle in the YZ plane, not converted
  // Warnings of batch runs: converted as written, surely meant otherwise.
  noteArcOffQuadrant = 1u << 5,     ///< an arc that leaves its quadrant
  noteArcOnNoCircle = 1u << 6,      ///< such an arc that no sign choice of I, J reaches either
  noteCommentWithWords = 1u << 7,   ///< a ( … ) comment holding word letters
  noteBlockDelete = 1u << 8,        ///< a block-delete '/' at the start
  noteSplitLine = 1u << 9,          ///< a line longer than a block, split here
  noteFarPosition = 1u << 10,       ///< a position beyond ±100,000 mm
  noteLowerCaseProgram = 1u << 11,  ///< word letters in lower case only (told once, at the end)
  // Arcs that the circle forms write as a straight move (never in ARCSLP).
  noteArcTinyRadius = 1u << 12,      ///< radius not above the tolerance
  noteArcStartOffCircle = 1u << 13,  ///< the point written last lies off the arc's circle
  noteArcEndsMeet = 1u << 14,        ///< start and end point coincide once written
  // Batch warnings of what the rules convert silently.
  noteCircleWithoutTravel = 1u << 15,  ///< a circle with I/J and no axis word: no motion by the rules
  noteDecimalPoint = 1u << 16,         ///< an X, Y, Z, I or J word with a decimal point
  noteNoWords = 1u << 17,              ///< no block holds a word (told once, at the end)
  noteNulBytes = 1u << 18,             ///< the file holds a NUL byte: not text (told once, at the end)
  noteNotText = 1u << 19,              ///< too many bytes are no text (told once, at the end)
  noteFastFeed = 1u << 20,             ///< a feed above 100,000 mm/min
  noteSweepDiffers = 1u << 21,         ///< the ARCSLP's angles describe another sweep than the block's
  noteGcodeRapid = 1u << 22,           ///< G-code: the first move without a feed, written rapid (G0)
};

/// The number of `BlockNote` bits: the kinds of block messages.
inline constexpr std::size_t noteKindCount = 23;

/// Room for the numbers that the block messages of one block name (an arc's
/// radius and end distance, a far position's coordinates, an arc written
/// straight: its radius and tolerance or start distance, ...).
inline constexpr std::size_t maxNoteValues = 20;

/// A number as the point statements last wrote it, with its text when that
/// is short enough to keep (the text of every usual coordinate is).
struct WrittenNumber {
  static constexpr std::size_t textCapacity = 24;
  double value = 0.0;
  int decimals = 0;
  std::array<char, textCapacity> text;
  std::size_t length = 0;  ///< 0: no text kept
};

/// Everything the converter knows while it works through one part program.
/// Positions, increments and offsets are millimetres; word values are in the
/// part program's input units (0.01 mm) as read, rounded to single precision.
struct ConverterState {
  // Modal state, kept from block to block.
  int motionMode = 1;  ///< 1 linear (G1), 2 clockwise (G2), 3 counter-clockwise (G3)
  int plane = 17;      ///< 17 XY, 18 XZ, 19 YZ
  int gNumber = 0;     ///< number of the last G word whose value converted

  /// The words and flags of the block at hand: back to these values before
  /// every block, all at once (`block = {}`), so that no field can be missed.
  struct BlockFields {
    bool xAbsent = false;  ///< the block has no usable X word
    bool yAbsent = false;
    bool zAbsent = false;
    float xWord = 0.0f;          ///< X value as read, input units (a dwell's time)
    bool feedPresent = false;    ///< the block has an F word
    float feedWord = 0.0f;       ///< F value as read: a feed code
    int dwell = 0;               ///< 4 when the block holds G4
    bool invalidNumber = false;  ///< a word's value lies outside single precision: block refused
    unsigned notes = 0;          ///< `BlockNote` bits of the messages the block gave
    /// The bit numbers of `notes` in the order the console said them (the first `noteCount`).
    std::array<std::uint8_t, noteKindCount> noteOrder{};
    std::uint8_t noteCount = 0;
  };
  BlockFields block;

  // The block's source, not reset: the block loop hands over each block's
  // text and line before the block is interpreted. The text views the
  // reader's buffer, where it stays until the block after the next is read.
  std::string_view blockText;    ///< the block as read (line end included), kept for messages
  long long blockLine = 0;       ///< physical line of the part program where the block starts
  bool blockSplitsLine = false;  ///< the reader cut the block's line: its rest follows as the next block

  // Motion of the block, recomputed by every block (mm).
  double dx = 0.0, dy = 0.0;  ///< X and Y increments; 0 for an axis without a usable word
  double iOffset = 0.0;       ///< I in mm, signed; cleared after a circular block
  double jOffset = 0.0;

  /// The move the block's statements mean, written by block emission.
  BlockMove move;

  // Positions (mm).
  double curX = 0.0, curY = 0.0, curZ = 0.0;     ///< at the end of the block at hand
  double prevX = 0.0, prevY = 0.0, prevZ = 0.0;  ///< at its start

  // Run-wide.
  double unitScale = 0.01;                  ///< millimetres per input unit (X, Y, Z, I, J; not F)
  ArcOutput arcOutput = ArcOutput::arcslp;  ///< form of circular moves (a batch option)
  double arcTolerance = 0.01;  ///< mm: chord to circle (lines); largest radius written straight (circle)
  OutputProfile profile = OutputProfile::legacy;  ///< layout of every statement (a batch option)
  LineEnd lineEnd = LineEnd::crlf;                ///< line end of the apt and G-code forms
  GcodeModal gcode;                               ///< G-code: the control's state so far
  WrittenPoint written;                           ///< where the output's last move went
  double toolDiameter = 0.0;                      ///< --tool, mm: CUTTER/ (apt), a comment (G-code); 0: none
  double toolRadius = 0.0;                        ///< --tool, mm: the corner radius
  std::string outputPath;                         ///< name of the CL file, shown in messages
  BlockReader input;                              ///< the part program
  TextSink output;                                ///< the CL file
  /// x, y and z of the last point statement, so that the point statements
  /// copy a coordinate that did not change instead of formatting it again.
  std::array<WrittenNumber, 3> lastPoint;
  Console* console = nullptr;  ///< where block messages go
  std::string messageSource;   ///< when not empty, block messages are preceded by "SOURCE:LINE:"

  /// Blocks that the rules convert as written but that were surely meant
  /// otherwise. `count` is the one count of them: every warning of the
  /// conversion, shown or not. The dialogue checks nothing and costs nothing.
  struct Warnings {
    bool checked = false;         ///< blocks are checked and warnings counted (batch runs)
    bool shown = false;           ///< and written on the console (batch runs without -w)
    long long count = 0;          ///< warnings of this conversion
    bool upperCaseWord = false;   ///< some block so far holds an upper-case word letter
    long long lowerCaseLine = 0;  ///< first line holding a lower-case word letter, 0 while none
    bool farPosition = false;     ///< a position far out has been warned about (once a conversion)
    bool wordSeen = false;        ///< some block so far holds a word (an upper-case letter and a value)
    /// Of the block at hand, set by its interpretation: bit k for the k-th
    /// of X, Y, Z, I, J whose number has a decimal point, and the numbers.
    unsigned pointWords = 0;
    std::array<float, 5> pointValues{};
    long long textBytes = 0;   ///< bytes of the blocks so far, up to about `textSample`
    long long otherBytes = 0;  ///< of them, neither ASCII text nor part of a DOS or UTF-8 letter
    long long otherLine = 0;   ///< first line holding such a byte, 0 while none
  };
  Warnings warnings;
  bool outsideXyPlane = false;  ///< a message that spoils the CL file was given (a circle outside XY)
  long long blockMessages = 0;  ///< block messages and warnings reported so far
  /// The numbers the messages of the block at hand name, each kind's at its
  /// own place (`noteValueOffset`); only those of its `block.notes` bits are
  /// set, the others are left from earlier blocks.
  std::array<double, maxNoteValues> noteValues{};

  /// A message about the whole program, said after its last block: its line,
  /// its kind and its numbers as the console wrote them (',' between them).
  struct ProgramMessage {
    long long line = 0;
    BlockNote note = noteNoWords;
    std::string values;
  };
  /// The messages said once no block is at hand (`blockLine` 0), in the
  /// order said: a page lists them after those of the blocks.
  std::vector<ProgramMessage> programMessages;
};

/// Puts every per-block field back to its reset value. Modal fields,
/// positions, increments and centre offsets are not touched.
void resetBlockFields(ConverterState& state);

/// Makes the start point, as given in single precision, the current and the
/// previous position.
void setStartPoint(ConverterState& state, float x, float y, float z);
