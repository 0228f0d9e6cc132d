// The play-control fixtures of the project writer (see play_control_flows.cpp).
#pragma once
#include <string>

#include "mkproject/make_project.h"

class cCharaData;

namespace mkproject {

// The value of --play-control; false (with the error) for an unknown name.
bool SetPlayControlFixture(const std::string& name, ProjectOptions* options, std::string* error);
// The fixture's flow on the placed hero.
void AddPlayControlFlow(cCharaData& hero, const std::string& fixture);

}  // namespace mkproject
