// up2cl_verify_format: compares formatFixed with the rule's own steps on
// every class of tests/cl/format_check.h, whole (or sampled), on all cores.
//
//   up2cl_verify_format [--threads N] [--sample VALUES] [--broken]
//
// --broken checks the formatter without its 17-digit window instead, which
// must show mismatches. Exit status 0 when no value differs, 1 otherwise.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "format_check.h"

// Parses the options, then runs checkFormatClass on each class in turn and prints a table row per
// class, with any example mismatches under it, before a closing row of totals. An unknown option,
// or one whose value is missing, prints the usage and returns 2 before anything is compared. The
// summed mismatches decide the exit status, so one in any class is enough to fail the run.
int main(int argc, char** argv) {
  unsigned threads = std::thread::hardware_concurrency();
  std::uint64_t sample = 0;
  FormatUnderTest formatter = FormatUnderTest::fast;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      // The increment consumes the value, so the loop doesn't read it as an option. Text that
      // isn't a number parses as 0, which ends up as one thread.
      threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--sample") == 0 && i + 1 < argc) {
      sample = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--broken") == 0) {
      formatter = FormatUnderTest::withoutWindow;
    } else {
      std::fprintf(stderr, "usage: up2cl_verify_format [--threads N] [--sample VALUES] [--broken]\n");
      return 2;
    }
  }
  // hardware_concurrency may return 0 when the count is unknown.
  threads = threads == 0 ? 1 : threads;
  // The string built for the sample note is a temporary that lives until printf returns, so its
  // c_str stays valid.
  std::printf("formatFixed%s against the 17-digit rule, %u threads%s\n",
              formatter == FormatUnderTest::fast ? "" : " WITHOUT ITS WINDOW", threads,
              sample == 0 ? "" : (", " + std::to_string(sample) + " values a class").c_str());
  std::printf("%-34s %15s %12s %9s\n", "values", "compared", "mismatches", "seconds");
  std::uint64_t compared = 0;
  std::uint64_t mismatches = 0;
  auto started = std::chrono::steady_clock::now();
  for (FormatClass values : allFormatClasses) {
    auto classStarted = std::chrono::steady_clock::now();
    FormatTally tally = checkFormatClass(values, formatter, sample, threads);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - classStarted;
    std::printf("%-34s %15llu %12llu %9.1f\n", formatClassName(values),
                static_cast<unsigned long long>(tally.compared),
                static_cast<unsigned long long>(tally.mismatches), took.count());
    for (const std::string& example : tally.examples) {
      std::printf("    %s\n", example.c_str());
    }
    // Shows each finished class at once, even when stdout is a buffered pipe or file.
    std::fflush(stdout);
    compared += tally.compared;
    mismatches += tally.mismatches;
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  std::printf("%-34s %15llu %12llu %9.1f\n", "all", static_cast<unsigned long long>(compared),
              static_cast<unsigned long long>(mismatches), took.count());
  return mismatches == 0 ? 0 : 1;
}
