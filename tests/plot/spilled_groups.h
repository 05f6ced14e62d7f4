// Groups of steps as the picture's tests set them aside for its second pass.
#pragma once

#include <string>
#include <vector>

#include "plot/path_step.h"
#include "plot/step_spill.h"

/// One block's steps and its title, as a test makes them.
struct TestGroup {
  long long line;
  std::string text;
  std::vector<PathStep> steps;
};

/// Sets `groups` aside in `spill` in order, each step with the ends the
/// picture works out for it.
inline void spillGroups(StepSpill& spill, const std::vector<TestGroup>& groups) {
  std::vector<StepEnds> ends;
  for (const TestGroup& g : groups) {
    ends.clear();
    for (const PathStep& step : g.steps) ends.push_back(stepEnds(step));
    spillGroup(spill, g.line, g.text, g.steps.data(), ends.data(), g.steps.size());
  }
}
