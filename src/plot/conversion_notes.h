// What the conversion that has just written a CL file knows about it and the
// file itself does not say, for the picture drawn from that file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// How many CL lines each block of the part program gave, in the order of
/// the blocks, so that the picture can name the block of every move. Kept
/// small: runs of equal counts, each as two variable-length numbers (a
/// program of a million blocks takes a few bytes when its blocks give one
/// line each, and at most a few megabytes whatever they give).
struct BlockLines {
  long long preamble = 0;           ///< CL lines before the first block (header, FROM)
  std::vector<unsigned char> runs;  ///< (count, repeats) pairs, written out
  long long runCount = -1;          ///< the run not yet written: its count (-1: none)
  long long runLength = 0;          ///< and how many blocks it holds
};

/// Adds the next block, which gave `lines` CL lines.
void addBlockLines(BlockLines& blocks, long long lines);

/// Walks through `BlockLines` block by block.
struct BlockLinesCursor {
  const BlockLines* blocks = nullptr;
  std::size_t at = 0;    ///< next byte of `runs`
  long long count = 0;   ///< the current run's count
  long long left = 0;    ///< blocks of the current run still to come
  bool lastRun = false;  ///< the pending run has been taken
};

BlockLinesCursor blockLinesCursor(const BlockLines& blocks);

/// The number of CL lines of the next block; false after the last block.
bool nextBlockLines(BlockLinesCursor& cursor, long long& lines);

/// "Инструмент: D 6.00 мм, R 0.50 мм": the tool of --tool, for the title
/// blocks of the picture and the page.
std::string toolText(double diameter, double cornerRadius);

struct ConversionNotes {
  bool known = false;           ///< the picture follows the conversion (--svg); false for --plot
  long long warnings = 0;       ///< warnings about blocks of the part program (shown or not)
  bool outsideXyPlane = false;  ///< circles in the XZ or YZ plane were left out: do not use the file
  std::string partProgram;      ///< the part program, read again for the blocks' texts; empty: not known
  BlockLines blocks;            ///< the CL lines of each block (with `partProgram`)
  std::string tool;             ///< the tool of --tool as the title block says it (`toolText`); empty: none
};
