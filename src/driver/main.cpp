// up2cl: converts part programs of older milling controls into APT-style CL files.

#include <clocale>
#include <csignal>
#include <string>
#include <vector>

#include "driver/batch_run.h"
#include "driver/conversion_run.h"
#include "io/platform.h"

int main(int argc, char** argv) {
  StandardDescriptors descriptors = openClosedStandardDescriptors();
  if (!descriptors.opened) {
    return 1;  // a file opened now could become a console stream
  }
  // Texts follow the console's encoding; numbers never follow the locale.
  std::setlocale(LC_CTYPE, "");
#ifdef SIGXFSZ
  // Past a file-size limit a write must fail and be reported, not kill us.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  std::vector<std::string> arguments = programArguments(argc, argv);
  if (arguments.size() > 1) {
    return runBatch(arguments, descriptors);
  }
  return runConversion();
}
