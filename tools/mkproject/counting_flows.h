// The counting fixture of the project writer (see counting_flows.cpp).
#pragma once
#include <string>

#include "mkproject/make_project.h"

class cCharaData;

namespace mkproject {

// True when `arg` is the fixture's switch (and sets it in options).
bool ParseCountingOption(const std::string& arg, ProjectOptions* options);
// The two counting flows on the placed hero.
void AddCountingFlows(cCharaData& hero);

}  // namespace mkproject
