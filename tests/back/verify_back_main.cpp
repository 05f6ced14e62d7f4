// The way back verified on many generated G-code programs (not a test of the
// default run: 10,000 programs take minutes): each is made into a part
// program, converted back into the apt form and compared with the G-code as
// rs274 reads it. Prints the largest departures and every failure; the
// programs that failed are kept. The programs are shared among processes
// (each program run needs a capture folder of its process's own).
//
//   up2cl_verify_back UP2CL [COUNT [FIRST_SEED [PROCESSES]]]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "round_trip.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

struct Totals {
  long long programs = 0, moves = 0, blocks = 0, failures = 0;
  double end = 0, between = 0, centre = 0, circle = 0, path = 0, feed = 0;

  void add(const Totals& other) {
    programs += other.programs, moves += other.moves, blocks += other.blocks, failures += other.failures;
    end = std::max(end, other.end), between = std::max(between, other.between),
    centre = std::max(centre, other.centre);
    circle = std::max(circle, other.circle), path = std::max(path, other.path),
    feed = std::max(feed, other.feed);
  }
};

/// Verifies the seeds first + share, first + share + processes, … below first + count.
Totals verifyShare(const std::string& program, const std::string& rs274, unsigned first, unsigned count,
                   unsigned share, unsigned processes, const fs::path& kept) {
  Totals totals;
  fs::path dir = scratchFolder("verify-back");
  for (unsigned i = share; i < count; i += processes) {
    unsigned seed = first + i;
    std::string name = "V" + std::to_string(seed) + ".ngc";
    writeFileBytes(dir / name, generatedGcode(seed));
    RoundTripFigures figures = roundTrip(program, rs274, dir, name);
    ++totals.programs;
    totals.moves += figures.sourceMoves;
    totals.blocks += figures.blocks;
    totals.end = std::max(totals.end, figures.endError);
    totals.between = std::max(totals.between, figures.betweenError);
    totals.centre = std::max(totals.centre, figures.centreError);
    totals.circle = std::max(totals.circle, figures.circleMisfit);
    totals.path = std::max(totals.path, figures.pathDeviation);
    totals.feed = std::max(totals.feed, figures.feedError);
    if (!figures.failure.empty()) {
      ++totals.failures;
      std::cout << "seed " << seed << ": " << figures.failure << std::endl;
      fs::copy_file(dir / name, kept / name, fs::copy_options::overwrite_existing);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
  }
  fs::remove_all(dir);
  return totals;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: up2cl_verify_back UP2CL [COUNT [FIRST_SEED [PROCESSES]]]\n";
    return 2;
  }
  std::string program = fs::absolute(argv[1]).string();
  unsigned count = argc > 2 ? static_cast<unsigned>(std::stoul(argv[2])) : 10000;
  unsigned first = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1;
  unsigned processes = argc > 4 ? static_cast<unsigned>(std::stoul(argv[4])) : 6;
  std::string rs274 = findInterpreter();
  if (rs274.empty()) {
    std::cerr << "rs274 (Debian linuxcnc-uspace) is not installed\n";
    return 2;
  }
  fs::path kept = keptFilePath("verify-back");
  fs::create_directories(kept);
  std::vector<fs::path> results;
  std::vector<pid_t> children;
  for (unsigned share = 0; share < processes; ++share) {
    results.push_back(kept / ("share-" + std::to_string(share)));
    std::cout.flush();
    pid_t child = fork();
    if (child == 0) {
      Totals totals = verifyShare(program, rs274, first, count, share, processes, kept);
      std::ofstream out(results.back());
      out << totals.programs << ' ' << totals.moves << ' ' << totals.blocks << ' ' << totals.failures << ' '
          << totals.end << ' ' << totals.between << ' ' << totals.centre << ' ' << totals.circle << ' '
          << totals.path << ' ' << totals.feed << '\n';
      out.close();
      std::_Exit(out ? 0 : 1);
    }
    children.push_back(child);
  }
  Totals all;
  for (std::size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    waitpid(children[i], &status, 0);
    std::ifstream in(results[i]);
    Totals share;
    in >> share.programs >> share.moves >> share.blocks >> share.failures >> share.end >> share.between >>
        share.centre >> share.circle >> share.path >> share.feed;
    if (!in) share.failures += 1;  // the share did not report
    all.add(share);
    fs::remove(results[i]);
  }
  std::printf(
      "programs %lld, source moves %lld, blocks %lld, failed %lld\n"
      "largest: end %.6f mm per axis, on the way %.6f mm, centre %.6f mm, off circle %.6f mm, path %.6f mm, "
      "feed %.4f %%\n",
      all.programs, all.moves, all.blocks, all.failures, all.end, all.between, all.centre, all.circle,
      all.path, all.feed * 100);
  if (all.failures != 0) std::printf("failed programs kept in %s\n", kept.string().c_str());
  return all.failures == 0 ? 0 : 1;
}
