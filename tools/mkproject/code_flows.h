// The code fixture of the project writer (see code_flows.cpp).
#pragma once
#include <string>

#include "mkproject/make_project.h"

class cCharaData;

namespace mkproject {

// True when `arg` is the fixture's switch (and sets it in options).
bool ParseCodeOption(const std::string& arg, ProjectOptions* options);
// The code, sound and music flows on the placed hero.
void AddCodeFlows(cCharaData& hero);

}  // namespace mkproject
