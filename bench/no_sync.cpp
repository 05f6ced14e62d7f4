// libup2cl_bench_no_sync: loaded before the C library (LD_PRELOAD), it makes
// every request to sync a file, a folder or a file system return at once,
// so that bench/run can time a run without any sync against the same run
// with them. Linux only; nothing of it is part of the program.
#include <sys/types.h>

extern "C" {

int fsync(int) {
  return 0;
}

int fdatasync(int) {
  return 0;
}

int syncfs(int) {
  return 0;
}

void sync() {}

int sync_file_range(int, off64_t, off64_t, unsigned int) {
  return 0;
}
}
