// The steps of a picture set aside for its second pass: compact records in
// an unnamed temporary file, written and read back through a buffer of their
// own, so that a million blocks cost a few large writes and reads instead of
// three small ones per block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/files.h"
#include "plot/path_step.h"
#include "plot/svg_drawing.h"

/// Groups of steps (one block, or one line of a CL file) and their texts,
/// set aside in order and read back once in the same order. A step comes
/// back with its kind, points, arc, feed and `clamped` as they were; its
/// `line` and `problem` are not kept (the group's line names it). Memory
/// stays at one buffer whatever the number of steps, and the file frees
/// what was read as the reading goes.
struct StepSpill {
  FileHandle file;                 ///< null when none could be made
  bool failed = false;             ///< the file could not be made, written or read
  std::unique_ptr<char[]> buffer;  ///< bytes not yet written, or read and not yet taken
  std::size_t used = 0;            ///< writing: bytes in `buffer`; reading: bytes read into it
  std::size_t taken = 0;           ///< reading: bytes of `buffer` taken
  Point3 lastTo;                   ///< the end of the last step, for a step that starts there
  std::uint64_t readBytes = 0;     ///< reading: bytes read from the file so far
  std::uint64_t released = 0;      ///< reading: bytes of the file's start freed (`releaseScratchBytes`)
};

/// Makes the temporary file; false (and `failed`) when it cannot be made.
bool openStepSpill(StepSpill& spill);

/// Sets a group aside: its source `line`, `text` (at most 4 GiB of it kept)
/// and `count` steps with their `stepEnds`. A failure is kept in `failed`;
/// later groups are then dropped.
void spillGroup(StepSpill& spill, long long line, std::string_view text, const PathStep* steps,
                const StepEnds* ends, std::size_t count);

/// Ends the writing and goes back to the first group; false (and `failed`)
/// when what was set aside could not all be written, or was read already
/// (whose bytes the file may have freed).
bool rewindStepSpill(StepSpill& spill);

/// Whole groups as the spill holds them, read in one piece so that others
/// can take them apart (`SpilledGroupReader`), each on its own thread.
struct SpilledGroups {
  std::string bytes;
  std::size_t groups = 0;
  Point3 lastTo;  ///< the end of the last step before them
};

/// Reads up to `most` groups into `into` (what it held is dropped): none at
/// the end. False when the spill cannot be read whole (then `failed`);
/// `into` then holds the groups read whole before the fault.
bool readSpilledGroups(StepSpill& spill, SpilledGroups& into, std::size_t most);

/// Where a reader of `SpilledGroups` stands; it reads nothing but them.
struct SpilledGroupReader {
  const char* at;
  const char* end;
  Point3 lastTo;
};

inline SpilledGroupReader readerOf(const SpilledGroups& groups) {
  return {groups.bytes.data(), groups.bytes.data() + groups.bytes.size(), groups.lastTo};
}

/// Takes the next group: its line, its text (within the groups' bytes), its
/// steps into `steps` and each step's `stepEnds` (worked out as the group
/// was set aside) into `ends`, both replacing what they held. False after
/// the last.
bool takeSpilledGroup(SpilledGroupReader& reader, long long& line, std::string_view& text,
                      std::vector<PathStep>& steps, std::vector<StepEnds>& ends);
