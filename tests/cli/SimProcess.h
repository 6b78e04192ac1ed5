#pragma once
// quorvan-sim as the end-to-end tests run it: the binary of this build, in
// the plain locale unless a test gives another environment.

#include <string>
#include <utility>
#include <vector>

#include "tests/cli/ChildProcess.h"

namespace quorvan::testing {

inline const std::string kSim = QUORVAN_SIM_PATH;
// The locale must not pick the decimal mark unless a test asks it to.
inline const std::vector<std::string> kPlainLocale = {"LC_ALL=C"};

inline TProcessOutcome Sim(std::vector<std::string> arguments, std::vector<std::string> environment = kPlainLocale) {
  return RunProcess(kSim, TProcessSetup{std::move(arguments), std::move(environment), std::nullopt});
}

}  // namespace quorvan::testing
