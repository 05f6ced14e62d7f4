// The statements of each output form where they hold text of the part
// program or its name.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cl/cl_statements.h"
#include "state/converter_state.h"

namespace {

std::string header(OutputProfile profile, std::string_view partProgram) {
  ConverterState state;
  state.profile = profile;
  writeHeader(state, partProgram);
  return takeSinkText(state.output);
}

// PARTNO/ names the part as the CL file is named: the file's own name by the
// platform's folder rule, up to its first '.'.
TEST(AptForm, PartNameIsTheFileNameUpToItsFirstDot) {
  struct Case {
    std::string_view partProgram, partName;
  };
  const Case cases[] = {
      {"DETAL1.UP", "DETAL1"},      {"progs.v2/DETAL1.UP", "DETAL1"}, {".hidden.UP", ".hidden"}, {"P7", "P7"},
#ifdef _WIN32
      {"OLD\\DETAL1.UP", "DETAL1"},
#else
      {"OLD\\DETAL1.UP", "OLD\\DETAL1"},  // the file OLD\DETAL1.UP gives OLD\DETAL1_t.dat
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(header(OutputProfile::apt, c.partProgram),
              "PARTNO/" + std::string(c.partName) + "\r\nUNITS/MM\r\n")
        << c.partProgram;
  }
}

}  // namespace
