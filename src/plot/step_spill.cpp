#include "plot/step_spill.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "io/platform.h"
#include "plot/packed_bytes.h"

namespace {

constexpr std::size_t bufferSize = std::size_t{1} << 16;

// A step's first byte: its kind and these flags.
constexpr unsigned kindBits = 0x07;
constexpr unsigned clampedFlag = 0x08;
constexpr unsigned guessedFlag = 0x10;
constexpr unsigned fromLastFlag = 0x20;  ///< `from` is the previous step's `to`: not written
constexpr unsigned beginOffFlag = 0x40;  ///< an arc's `StepEnds::beginOff`
constexpr unsigned endOffFlag = 0x80;    ///< and `endOff`

/// A group's first bytes.
struct GroupHeader {
  std::int64_t line;
  std::uint32_t steps;
  std::uint32_t textLength;
};

void flushWritten(StepSpill& spill) {
  if (!spill.failed && spill.used != 0 &&
      std::fwrite(spill.buffer.get(), 1, spill.used, spill.file.get()) != spill.used) {
    spill.failed = true;
  }
  spill.used = 0;
}

/// Bytes that do not fit what is left of the buffer: it is written first,
/// and bytes larger than all of it go to the file directly.
void putSlowly(StepSpill& spill, const void* data, std::size_t size) {
  flushWritten(spill);
  if (size > bufferSize) {
    if (!spill.failed && std::fwrite(data, 1, size, spill.file.get()) != size) spill.failed = true;
    return;
  }
  std::memcpy(spill.buffer.get() + spill.used, data, size);
  spill.used += size;
}

/// The usual case inline: the bytes fit the buffer.
inline void put(StepSpill& spill, const void* data, std::size_t size) {
  if (spill.used + size <= bufferSize) {
    std::memcpy(spill.buffer.get() + spill.used, data, size);
    spill.used += size;
  } else {
    putSlowly(spill, data, size);
  }
}

void putPoint(StepSpill& spill, const Point3& p) {
  put(spill, &p, sizeof p);
}

void putNumber(StepSpill& spill, double value) {
  put(spill, &value, sizeof value);
}

/// Bytes read between two releases of what was read: seldom enough that
/// the requests cost nothing beside the reading, often enough that the
/// file's pages are freed as the reading goes (by the thread that reads,
/// not all at once when the file is closed).
constexpr std::uint64_t releaseStep = std::uint64_t{4} << 20;

/// Reads the next bytes of the file into the buffer, all of it taken;
/// false at the end (or a fault).
bool readBuffer(StepSpill& spill) {
  spill.used = std::fread(spill.buffer.get(), 1, bufferSize, spill.file.get());
  spill.taken = 0;
  spill.readBytes += spill.used;
  if (spill.readBytes - spill.released >= releaseStep) {
    // In the buffer now, or taken.
    releaseScratchBytes(spill.file.get(), spill.released, spill.readBytes - spill.released);
    spill.released = spill.readBytes;
  }
  return spill.used != 0;
}

/// Takes `size` bytes; false when the file ends first.
bool takeSlowly(StepSpill& spill, void* data, std::size_t size) {
  char* to = static_cast<char*>(data);
  while (size > 0) {
    if (spill.taken == spill.used && !readBuffer(spill)) {
      return false;
    }
    std::size_t piece = std::min(size, spill.used - spill.taken);
    std::memcpy(to, spill.buffer.get() + spill.taken, piece);
    spill.taken += piece;
    to += piece;
    size -= piece;
  }
  return true;
}

/// The usual case inline: the bytes are in the buffer.
inline bool take(StepSpill& spill, void* data, std::size_t size) {
  if (spill.used - spill.taken >= size) {
    std::memcpy(data, spill.buffer.get() + spill.taken, size);
    spill.taken += size;
    return true;
  }
  return takeSlowly(spill, data, size);
}

/// Whether the file has no byte left (at a group's start: the end).
bool atEnd(StepSpill& spill) {
  return spill.taken == spill.used && !readBuffer(spill);
}

constexpr std::size_t pointBytes = 3 * sizeof(double);
/// An arc's five numbers and its two ends (`StepEnds`) after its points.
constexpr std::size_t arcBytes = 5 * sizeof(double) + 2 * pointBytes;

/// The bytes that follow a step's tag; false for a tag of no kind.
bool stepSize(unsigned tag, std::size_t& size) {
  std::size_t from = (tag & fromLastFlag) != 0 ? 0 : pointBytes;
  switch (static_cast<StepKind>(tag & kindBits)) {
    case StepKind::start: size = pointBytes; return true;
    case StepKind::line: size = from + pointBytes; return true;
    case StepKind::arc: size = from + pointBytes + arcBytes; return true;
    case StepKind::feed: size = sizeof(double); return true;
    case StepKind::problem: size = 0; return true;
  }
  return false;
}

/// Where a step's end point lies after its tag, for the kinds that have one.
bool endOffset(unsigned tag, std::size_t& offset) {
  auto kind = static_cast<StepKind>(tag & kindBits);
  if (kind == StepKind::start) {
    offset = 0;
    return true;
  }
  if (kind == StepKind::line || kind == StepKind::arc) {
    offset = (tag & fromLastFlag) != 0 ? 0 : pointBytes;
    return true;
  }
  return false;
}

/// Takes apart a step whose bytes were read whole (`readSpilledGroups`).
void takeStep(const char*& at, PathStep& step, StepEnds& ends, Point3& lastTo) {
  auto tag = static_cast<unsigned char>(*at++);
  // Field by field: a whole new PathStep copied in costs a stall per step.
  step.kind = static_cast<StepKind>(tag & kindBits);
  step.clamped = (tag & clampedFlag) != 0;
  if (step.kind != StepKind::arc) ends = StepEnds{};
  step.line = 0;
  step.problem = {};
  step.feed = 0.0;
  if (step.kind != StepKind::arc) step.arc = ArcShape{};
  if (step.kind != StepKind::line && step.kind != StepKind::arc) step.from = Point3{};
  if (step.kind == StepKind::feed || step.kind == StepKind::problem) step.to = Point3{};
  switch (step.kind) {
    case StepKind::start:
      takeBytes(at, step.to);
      lastTo = step.to;
      break;
    case StepKind::line:
    case StepKind::arc:
      if ((tag & fromLastFlag) != 0) {
        step.from = lastTo;
      } else {
        takeBytes(at, step.from);
      }
      takeBytes(at, step.to);
      if (step.kind == StepKind::arc) {
        ArcShape& arc = step.arc;
        arc.sweepGuessed = (tag & guessedFlag) != 0;
        takeBytes(at, arc.centreX);
        takeBytes(at, arc.centreY);
        takeBytes(at, arc.radius);
        takeBytes(at, arc.startAngle);
        takeBytes(at, arc.sweep);
        takeBytes(at, ends.begin);
        takeBytes(at, ends.end);
        ends.beginOff = (tag & beginOffFlag) != 0;
        ends.endOff = (tag & endOffFlag) != 0;
      }
      lastTo = step.to;
      break;
    case StepKind::feed: takeBytes(at, step.feed); break;
    case StepKind::problem: break;
  }
}

/// The size of the group that begins at `at` when all of it lies before
/// `end`, and in `lastEnd` where its last end point lies (if it has one);
/// 0 when it reaches past `end` or has a step of no kind (`lastEnd` as it
/// was).
std::size_t wholeGroupSize(const char* at, const char* end, const char*& lastEnd) {
  const char* start = at;
  const char* last = lastEnd;
  GroupHeader header;
  if (static_cast<std::size_t>(end - at) < sizeof header) return 0;
  std::memcpy(&header, at, sizeof header);
  at += sizeof header;
  for (std::uint32_t k = 0; k < header.steps; ++k) {
    std::size_t size = 0;
    if (at == end || !stepSize(static_cast<unsigned char>(*at), size) ||
        static_cast<std::size_t>(end - at) - 1 < size) {
      return 0;
    }
    std::size_t offset = 0;
    if (endOffset(static_cast<unsigned char>(*at), offset)) last = at + 1 + offset;
    at += 1 + size;
  }
  if (static_cast<std::size_t>(end - at) < header.textLength) return 0;
  lastEnd = last;
  return static_cast<std::size_t>(at - start) + header.textLength;
}

/// Takes the whole groups that lie in the buffer (up to `most` in `into`)
/// in one piece: a group is found in place instead of copied piece by
/// piece. False when the buffer begins with none (a group reaching past
/// it, or a fault, is left to be taken piece by piece).
bool takeWholeGroups(StepSpill& spill, SpilledGroups& into, std::size_t most) {
  const char* begin = spill.buffer.get() + spill.taken;
  const char* end = spill.buffer.get() + spill.used;
  const char* at = begin;
  const char* lastEnd = nullptr;
  while (into.groups < most) {
    std::size_t size = wholeGroupSize(at, end, lastEnd);
    if (size == 0) break;
    at += size;
    ++into.groups;
  }
  if (at == begin) return false;
  into.bytes.append(begin, at);
  spill.taken += static_cast<std::size_t>(at - begin);
  if (lastEnd != nullptr) std::memcpy(&spill.lastTo, lastEnd, sizeof spill.lastTo);
  return true;
}

/// Takes `size` more bytes of the spill onto the end of `bytes`.
bool takeOnto(StepSpill& spill, std::string& bytes, std::size_t size) {
  std::size_t start = bytes.size();
  bytes.resize(start + size);
  return take(spill, bytes.data() + start, size);
}

void putStep(StepSpill& spill, const PathStep& step, const StepEnds& ends) {
  unsigned tag = static_cast<unsigned>(step.kind) | (step.clamped ? clampedFlag : 0u);
  bool moves = step.kind == StepKind::line || step.kind == StepKind::arc;
  bool fromLast = moves && sameBits(step.from, spill.lastTo);
  if (fromLast) tag |= fromLastFlag;
  if (step.kind == StepKind::arc && step.arc.sweepGuessed) tag |= guessedFlag;
  if (ends.beginOff) tag |= beginOffFlag;
  if (ends.endOff) tag |= endOffFlag;
  auto byte = static_cast<unsigned char>(tag);
  put(spill, &byte, 1);
  switch (step.kind) {
    case StepKind::start:
      putPoint(spill, step.to);
      spill.lastTo = step.to;
      break;
    case StepKind::line:
    case StepKind::arc:
      if (!fromLast) putPoint(spill, step.from);
      putPoint(spill, step.to);
      if (step.kind == StepKind::arc) {
        putNumber(spill, step.arc.centreX);
        putNumber(spill, step.arc.centreY);
        putNumber(spill, step.arc.radius);
        putNumber(spill, step.arc.startAngle);
        putNumber(spill, step.arc.sweep);
        putPoint(spill, ends.begin);
        putPoint(spill, ends.end);
      }
      spill.lastTo = step.to;
      break;
    case StepKind::feed: putNumber(spill, step.feed); break;
    case StepKind::problem: break;
  }
}

}  // namespace

bool openStepSpill(StepSpill& spill) {
  spill.file.reset(openScratchFile());
  spill.buffer = std::make_unique<char[]>(bufferSize);
  spill.used = spill.taken = 0;
  spill.lastTo = {};
  spill.failed = !spill.file;
  return !spill.failed;
}

void spillGroup(StepSpill& spill, long long line, std::string_view text, const PathStep* steps,
                const StepEnds* ends, std::size_t count) {
  if (spill.failed) return;
  GroupHeader header{line, static_cast<std::uint32_t>(count),
                     static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX))};
  put(spill, &header, sizeof header);
  for (std::size_t i = 0; i < count; ++i) putStep(spill, steps[i], ends[i]);
  if (header.textLength != 0) {
    put(spill, text.data(), header.textLength);  // an empty view may have no data at all
  }
}

bool rewindStepSpill(StepSpill& spill) {
  if (spill.readBytes != 0) {
    spill.failed = true;  // read once already: what was read may be freed
  }
  if (!spill.failed) flushWritten(spill);
  if (spill.failed || std::fflush(spill.file.get()) != 0 || std::fseek(spill.file.get(), 0, SEEK_SET) != 0) {
    spill.failed = true;
    return false;
  }
  spill.used = spill.taken = 0;
  spill.lastTo = {};
  spill.readBytes = spill.released = 0;
  return true;
}

bool readSpilledGroups(StepSpill& spill, SpilledGroups& into, std::size_t most) {
  into.bytes.clear();
  into.groups = 0;
  into.lastTo = spill.lastTo;
  while (into.groups < most && !spill.failed && !atEnd(spill)) {
    if (takeWholeGroups(spill, into, most)) {
      continue;
    }
    // A group that reaches past the buffer, piece by piece.
    std::size_t groupStart = into.bytes.size();
    GroupHeader header;
    bool whole = take(spill, &header, sizeof header);
    if (whole) {
      into.bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    }
    for (std::uint32_t k = 0; whole && k < header.steps; ++k) {
      unsigned char tag = 0;
      std::size_t size = 0;
      whole = take(spill, &tag, 1) && stepSize(tag, size);
      if (whole) {
        into.bytes.push_back(static_cast<char>(tag));
        std::size_t payload = into.bytes.size();
        whole = takeOnto(spill, into.bytes, size);
        std::size_t offset = 0;
        if (whole && endOffset(tag, offset)) {
          std::memcpy(&spill.lastTo, into.bytes.data() + payload + offset, sizeof spill.lastTo);
        }
      }
    }
    whole = whole && takeOnto(spill, into.bytes, header.textLength);
    if (!whole) {
      into.bytes.resize(groupStart);  // only the groups read whole
      spill.failed = true;
      break;
    }
    ++into.groups;
  }
  if (std::ferror(spill.file.get()) != 0) {
    spill.failed = true;
  }
  return !spill.failed;
}

bool takeSpilledGroup(SpilledGroupReader& reader, long long& line, std::string_view& text,
                      std::vector<PathStep>& steps, std::vector<StepEnds>& ends) {
  if (reader.at == reader.end) {
    return false;
  }
  // Where the bytes stand and the last end, held apart from the reader:
  // the steps' bytes written below would otherwise make the compiler read
  // them again after every store.
  const char* at = reader.at;
  Point3 lastTo = reader.lastTo;
  GroupHeader header;
  std::memcpy(&header, at, sizeof header);
  at += sizeof header;
  line = header.line;
  if (steps.size() != header.steps) steps.resize(header.steps);  // most groups: as many as the last
  if (ends.size() != header.steps) ends.resize(header.steps);
  for (std::uint32_t k = 0; k < header.steps; ++k) {
    takeStep(at, steps[k], ends[k], lastTo);
  }
  text = std::string_view(at, header.textLength);
  reader.at = at + header.textLength;
  reader.lastTo = lastTo;
  return true;
}
