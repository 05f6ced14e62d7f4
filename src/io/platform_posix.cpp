#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "io/console.h"
#include "io/path_name.h"
#include "io/platform.h"

namespace {

/// Codesets that need no conversion: UTF-8 itself, and plain ASCII (the C
/// locale), where the Russian texts cannot be shown in any other way and
/// today's terminals expect UTF-8.
bool writesUtf8Unchanged(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
         codeset.empty();
}

iconv_t iconvOf(const Console& console) {
  return static_cast<iconv_t>(console.iconvHandle);
}

void appendConverted(Console& console, std::string_view text) {
  iconv_t cd = iconvOf(console);
  char* inPtr = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    appendSink(console.out, std::string_view(buffer, static_cast<std::size_t>(outPtr - buffer)));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A character the console cannot show: a question mark in its place.
      appendSink(console.out, "?");
      do {
        ++inPtr;
        --inLeft;
      } while (inLeft > 0 && (static_cast<unsigned char>(*inPtr) & 0xC0) == 0x80);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

/// The terminal's settings from before the key wait, and whether the wait
/// has changed them. A signal handler can reach nothing but a global, and
/// the handler below must restore them.
struct SavedTerminal {
  int fd = -1;
  struct termios settings {};
  std::atomic<bool> held{false};
};
SavedTerminal savedTerminal;

void restoreTerminal() {
  tcsetattr(savedTerminal.fd, TCSANOW, &savedTerminal.settings);
}

/// The next byte of a key's sequence if it arrives within 100 ms (over a
/// slow link the terminal's bytes of one key may come apart), or -1.
int nextKeyByte(int fd) {
  pollfd ready{fd, POLLIN, 0};
  unsigned char byte = 0;
  if (poll(&ready, 1, 100) == 1 && read(fd, &byte, 1) == 1) {
    return byte;
  }
  return -1;
}

/// Reads the rest of the key whose first byte was `first`, so that none of
/// it reaches the shell after us: an escape sequence (ESC [ parameters and a
/// final byte, ESC [ [ x on the Linux console, ESC O x), or the continuation
/// bytes of a UTF-8 character. Whatever else is waiting is dropped too.
void discardRestOfKey(int fd, unsigned char first) {
  if (first == 0x1B) {
    int c = nextKeyByte(fd);
    if (c == '[') {
      c = nextKeyByte(fd);
      if (c == '[') {
        c = nextKeyByte(fd);
      }
      for (int n = 0; n < 32 && c >= 0 && !(c >= 0x40 && c <= 0x7E); ++n) {
        c = nextKeyByte(fd);
      }
    } else if (c == 'O') {
      nextKeyByte(fd);
    }
  } else if (first >= 0xC0) {
    int continuation = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : 1;
    for (int n = 0; n < continuation && nextKeyByte(fd) >= 0; ++n) {
    }
  }
  tcflush(fd, TCIFLUSH);
}

/// The signals whose default action ends the program and that a handler
/// can catch: each one removes the run's temporary files and restores the
/// terminal before the program ends by it. SIGABRT is among them because
/// std::terminate (an exception no one catches, on any thread) ends the
/// program by abort.
constexpr int endingSignals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP, SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGPIPE, SIGABRT};

/// The start of the name of every temporary file; the maker's process id,
/// '-' and six letters or digits follow.
constexpr std::string_view temporaryPrefix = ".up2cl-";

// The temporary files being written (one for each file converted at once),
// for the signal handlers. Each slot keeps its name in place, so that a
// handler neither allocates nor reads memory that another thread may free:
// unlink, nanosleep and lock-free atomics are async-signal-safe. A slot is
// reserved before mkstemp writes the name into it and is recorded once the
// file exists; a handler that finds a slot between the two waits for it.
enum SlotState : int { slotFree, slotCreating, slotRecorded, slotRemoving };

struct PendingSlot {
  std::atomic<int> state{slotFree};
  std::atomic<pthread_t> owner{};  ///< the thread that made the file: only it changes the name
  std::atomic<int> lockFd{-1};     ///< holds the file's lock until it is renamed or removed
};

// The slots are scanned whole (a free one, the one to forget, every one in
// a handler): they lie together, a few pages. Each name has a page of its
// own, kept apart and zero-initialised, so that only the names written
// ever become resident.
std::array<PendingSlot, maxPendingTemporaries> pendingSlots;
std::array<std::array<char, PATH_MAX>, maxPendingTemporaries> pendingNames;

char* nameOf(const PendingSlot& slot) {
  return pendingNames[static_cast<std::size_t>(&slot - pendingSlots.data())].data();
}
std::atomic<bool> runEnding{false};  ///< a handler is removing the files: no new one is made

void removePendingTemporaries() {
  runEnding.store(true);
  const timespec pause{0, 1'000'000};
  for (PendingSlot& slot : pendingSlots) {
    int state = slot.state.load();
    for (int wait = 0; state == slotCreating && wait < 1000; ++wait) {
      nanosleep(&pause, nullptr);  // another thread is between mkstemp and its record
      state = slot.state.load();
    }
    if (state == slotRecorded && slot.state.compare_exchange_strong(state, slotRemoving)) {
      unlink(nameOf(slot));
    }
  }
}

/// Removes the temporary files, gives the terminal back as it was before
/// the key wait, then lets the signal take its default action, so that the
/// exit status still shows the signal.
void endRunOnSignal(int signalNumber) {
  removePendingTemporaries();
  if (savedTerminal.held.load()) {
    restoreTerminal();
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);  // delivered once the handler returns (it is blocked until then)
}

/// Installs `endRunOnSignal` on every ending signal, once; a signal the
/// program was started with ignored (nohup, or SIGPIPE ignored by the
/// caller) stays ignored.
void installEndingHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = endRunOnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : endingSignals) {
      sigaddset(&action.sa_mask, signalNumber);  // one handler at a time on a thread
    }
    for (int signalNumber : endingSignals) {
      struct sigaction previous {};
      sigaction(signalNumber, nullptr, &previous);
      if (previous.sa_handler != SIG_IGN) {
        sigaction(signalNumber, &action, nullptr);
      }
    }
  });
}

/// A free slot, now this thread's, or null when every slot is taken or a
/// handler is removing the files. The caller has the ending signals blocked.
PendingSlot* reserveSlot() {
  for (PendingSlot& slot : pendingSlots) {
    int expected = slotFree;
    if (slot.state.compare_exchange_strong(expected, slotCreating)) {
      slot.owner.store(pthread_self());
      if (runEnding.load()) {  // read after the reservation: a handler either waits for it or ran before
        slot.state.store(slotFree);
        return nullptr;
      }
      return &slot;
    }
  }
  return nullptr;
}

/// Forgets the record of a temporary file that is renamed or removed, and
/// lets go of its lock.
void forgetTemporary(const std::string& name) {
  for (PendingSlot& slot : pendingSlots) {
    if (slot.state.load() == slotRecorded && pthread_equal(slot.owner.load(), pthread_self()) != 0 &&
        name == nameOf(slot)) {
      int lockFd = slot.lockFd.exchange(-1);
      int expected = slotRecorded;
      slot.state.compare_exchange_strong(expected, slotFree);  // a handler removing it keeps it
      if (lockFd >= 0) {
        close(lockFd);
      }
      return;
    }
  }
}

/// True when `name` is a temporary file of this program: the prefix, the
/// maker's process id (put in `maker`), '-' and six letters or digits.
bool isTemporaryName(std::string_view name, pid_t& maker) {
  if (!name.starts_with(temporaryPrefix)) {
    return false;
  }
  name.remove_prefix(temporaryPrefix.size());
  std::size_t dash = name.find('-');
  if (dash == 0 || dash > 9 || dash == std::string_view::npos || name.size() != dash + 7) {
    return false;
  }
  long long id = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') {
      return false;
    }
    id = id * 10 + (c - '0');
  }
  for (char c : name.substr(dash + 1)) {
    bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letterOrDigit) {
      return false;
    }
  }
  maker = static_cast<pid_t>(id);
  return id > 0;
}

/// True unless no process of that id lives on this system (a process of
/// another user lives too).
bool processLives(pid_t id) {
  return kill(id, 0) == 0 || errno != ESRCH;
}

/// Removes the temporary file `name` of the folder `folderFd` when no run
/// holds its lock: its run was killed before it could remove it.
void removeIfAbandoned(int folderFd, const char* name) {
  int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return;  // gone already, or not ours to read
  }
  struct stat opened {};
  struct stat named {};
  // Locked here, it is still the file under that name (not one put there
  // since) when it is removed; the lock goes with the descriptor.
  if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino) {
    unlinkat(folderFd, name, 0);
  }
  close(fd);
}

// The folders whose abandoned temporaries have been removed, sorted. A
// sorted vector, not a set: a plain conversion then runs no tree code of
// the C++ library, whose pages would add to its resident memory.
std::mutex scannedFoldersLock;
std::vector<std::string> scannedFolders;

/// Once in a run for each folder it writes to: removes the temporary files
/// that runs killed beyond any handler (SIGKILL, a power cut) left there.
/// A file is left alone while its lock is held (its run is converting, also
/// one stopped or on another machine) and while a process of its maker's id
/// lives (between making the file and locking it).
void removeAbandonedTemporaries(const std::string& folder) {
  {
    std::lock_guard<std::mutex> hold(scannedFoldersLock);
    auto place = std::lower_bound(scannedFolders.begin(), scannedFolders.end(), folder);
    if (place != scannedFolders.end() && *place == folder) {
      return;
    }
    scannedFolders.insert(place, folder);
  }
  int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    return;
  }
  DIR* entries = fdopendir(folderFd);
  if (entries == nullptr) {
    close(folderFd);
    return;
  }
  pid_t self = getpid();
  while (const dirent* entry = readdir(entries)) {
    pid_t maker = 0;
    if (isTemporaryName(entry->d_name, maker) && maker != self && !processLives(maker)) {
      removeIfAbandoned(folderFd, entry->d_name);
    }
  }
  closedir(entries);  // closes folderFd too
}

FileIdentity identityOf(const struct stat& info) {
  FileIdentity identity;
  identity.regular = S_ISREG(info.st_mode);
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.number = static_cast<std::uint64_t>(info.st_ino);
  return identity;
}

/// The folder part of a path with its final '/', or "" for the current folder.
std::string folderOf(const std::string& path) {
  return std::string(folderPart(path));
}

}  // namespace

void setUpConsoleEncoding(Console& console) {
  bool terminal = console.out.file != nullptr && isatty(fileno(console.out.file)) != 0;
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && !writesUtf8Unchanged(codeset)) {
    iconv_t cd = iconv_open(codeset, "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      console.iconvHandle = cd;
    }
  }
  if (terminal) {
    console.controls = console.iconvHandle == nullptr ? ControlEcho::visibleUtf8 : ControlEcho::visible;
  }
}

void releaseConsoleEncoding(Console& console) {
  if (console.iconvHandle != nullptr) {
    iconv_close(iconvOf(console));
    console.iconvHandle = nullptr;
  }
}

void appendTextForConsole(Console& console, std::string_view utf8Text) {
  if (console.iconvHandle == nullptr) {
    appendSink(console.out, utf8Text);
  } else {
    appendConverted(console, utf8Text);
  }
}

void appendNameForConsole(Console& console, std::string_view name) {
  appendSink(console.out, name);  // typed or given in the console's own encoding
}

void appendProgramBytesForConsole(Console& console, std::string_view bytes) {
  appendSink(console.out, bytes);
}

void writeConsolePending(Console& console) {
  flushSink(console.out);
  errno = 0;
  if (console.out.file != nullptr && std::fflush(console.out.file) != 0 && !console.out.failed) {
    console.out.failed = true;  // what the stream's buffer held is lost
    console.out.error = errno;
  }
}

int readTypedByte(Console& console) {
  int c = std::getc(console.in);
  return c == EOF ? -1 : c;
}

bool consoleWindowIsOwn() {
  return false;
}

void waitForKeyPress(Console& console) {
  int fd = fileno(console.in);
  struct termios settings {};
  if (isatty(fd) == 0 || tcgetattr(fd, &settings) != 0) {
    return;
  }
  installEndingHandlers();
  savedTerminal.fd = fd;
  savedTerminal.settings = settings;
  struct termios raw = settings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);  // Ctrl-C is a key like any other
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  savedTerminal.held.store(true);  // before the change: a signal from here on restores the settings
  if (tcsetattr(fd, TCSANOW, &raw) == 0) {
    unsigned char key = 0;
    if (read(fd, &key, 1) == 1) {
      discardRestOfKey(fd, key);
    }
    restoreTerminal();
  }
  savedTerminal.held.store(false);
}

std::FILE* openNamedFile(const std::string& name, const char* mode) {
  return std::fopen(name.c_str(), mode);
}

bool isDirectory(std::FILE* file) {
  struct stat info {};
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isDirectoryName(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FileIdentity identityOfName(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 ? identityOf(info) : FileIdentity{};
}

FileIdentity identityOfOpenFile(std::FILE* file) {
  struct stat info {};
  return file != nullptr && fstat(fileno(file), &info) == 0 ? identityOf(info) : FileIdentity{};
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.regular && b.regular && a.device == b.device && a.number == b.number;
}

OutputName inspectOutputName(const std::string& name) {
  OutputName result;
  struct stat link {};
  if (lstat(name.c_str(), &link) != 0) {
    if (errno != ENOENT) {
      result = {OutputNameKind::refused, errno};
    }
    return result;  // absent: made anew
  }
  struct stat target {};
  if (stat(name.c_str(), &target) != 0) {
    // A link to nothing yet: opening it makes its target, as before.
    return {S_ISLNK(link.st_mode) ? OutputNameKind::writeThrough : OutputNameKind::refused, errno};
  }
  if (S_ISDIR(target.st_mode)) {
    return {OutputNameKind::refused, EISDIR};
  }
  if (!S_ISREG(target.st_mode) && !S_ISCHR(target.st_mode) && !S_ISBLK(target.st_mode)) {
    return {OutputNameKind::notAFile, 0};  // a FIFO would wait for a reader forever
  }
  if (S_ISLNK(link.st_mode) || !S_ISREG(target.st_mode)) {
    return {OutputNameKind::writeThrough, 0, !S_ISREG(target.st_mode)};
  }
  // The same test as opening the file for writing, without truncating it.
  int fd = open(name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return {OutputNameKind::refused, errno};
  }
  close(fd);
  return {OutputNameKind::regularFile, 0};
}

std::FILE* createTemporaryBeside(const std::string& finalName, std::string& temporaryName, int& error) {
  installEndingHandlers();
  std::string folder = folderOf(finalName);
  removeAbandonedTemporaries(folder);
  std::string pattern = folder + std::string(temporaryPrefix) + std::to_string(getpid()) + "-XXXXXX";
  if (pattern.size() >= PATH_MAX) {
    error = ENAMETOOLONG;
    return nullptr;
  }
  // No signal on this thread between making the file and recording it: it
  // would stay behind (a handler on another thread waits for the record).
  sigset_t blocked;
  sigset_t previousMask;
  sigemptyset(&blocked);
  for (int signalNumber : endingSignals) {
    sigaddset(&blocked, signalNumber);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
  PendingSlot* slot = reserveSlot();
  int fd = -1;
  error = runEnding.load() ? EINTR : EMFILE;
  if (slot != nullptr) {
    std::memcpy(nameOf(*slot), pattern.c_str(), pattern.size() + 1);
    fd = mkostemp(nameOf(*slot), O_CLOEXEC);
    error = errno;
    if (fd >= 0) {
      pattern = nameOf(*slot);
      // Locked while this run lives, so that a later run never takes it for
      // one left by a killed run. The lock belongs to the open file, which a
      // second descriptor keeps open until the file is renamed or removed
      // (the stream is closed before that). A file system without locks
      // leaves it unlocked: it is then told by its maker's process id.
      (void)flock(fd, LOCK_EX | LOCK_NB);
      slot->lockFd.store(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    }
    slot->state.store(fd >= 0 ? slotRecorded : slotFree);
  }
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  if (fd < 0) {
    return nullptr;
  }
  temporaryName = pattern;
  struct stat previous {};
  if (stat(finalName.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) {
    if (fchown(fd, previous.st_uid, previous.st_gid) != 0) {
      // Not the owner's to give (a file of another user): the group at most.
      (void)!fchown(fd, static_cast<uid_t>(-1), previous.st_gid);
    }
    fchmod(fd, previous.st_mode & 07777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, static_cast<mode_t>(0666 & ~mask));
  }
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = errno;
    close(fd);
    removeTemporary(temporaryName);
  }
  return file;
}

void startWritingToDisk(std::FILE* file, std::uint64_t offset, std::uint64_t length) {
#ifdef __linux__
  // Only a request: an error (a pipe, a file system without it) changes nothing.
  (void)sync_file_range(fileno(file), static_cast<off_t>(offset), static_cast<off_t>(length),
                        SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
  (void)offset;
  (void)length;
#endif
}

bool syncToDisk(std::FILE* file, int& error) {
  if (fsync(fileno(file)) != 0 && errno != EINVAL) {  // EINVAL: a file system without syncing
    error = errno;
    return false;
  }
  return true;
}

bool replaceWithTemporary(const std::string& temporaryName, const std::string& finalName, int& error,
                          bool syncFolder) {
  if (std::rename(temporaryName.c_str(), finalName.c_str()) != 0) {
    error = errno;
    removeTemporary(temporaryName);
    return false;
  }
  forgetTemporary(temporaryName);
  if (!syncFolder) {
    return true;
  }
  // The new name itself reaches the disk with the folder.
  std::string folder = folderOf(finalName);
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  return true;
}

void removeTemporary(const std::string& temporaryName) {
  unlink(temporaryName.c_str());
  forgetTemporary(temporaryName);
}

std::string systemErrorText(int error) {
  return std::strerror(error);
}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void useBinaryMode(std::FILE*) {}  // POSIX streams never translate

StandardDescriptors openClosedStandardDescriptors() {
  StandardDescriptors found;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    found.inputWasClosed = found.inputWasClosed || fd == STDIN_FILENO;
    found.outputWasClosed = found.outputWasClosed || fd == STDOUT_FILENO;
    // The lowest free descriptor is this one, since the ones below are open.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) {
        close(opened);
      }
      found.opened = false;
      return found;
    }
  }
  return found;
}

std::FILE* openScratchFile() {
  return std::tmpfile();
}

void releaseScratchBytes(std::FILE* file, std::uint64_t offset, std::uint64_t length) {
#if defined(__linux__) && defined(FALLOC_FL_PUNCH_HOLE)
  // Only a request: a file system without holes keeps the bytes till the close.
  (void)fallocate(fileno(file), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                  static_cast<off_t>(length));
#else
  (void)file;
  (void)offset;
  (void)length;
#endif
}
