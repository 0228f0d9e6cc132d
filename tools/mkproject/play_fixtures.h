// The play fixtures of the project writer (see play_fixtures.cpp): small
// flat test stages, each showing one kind of play object at work.
#pragma once
#include <string>
#include <vector>

#include "mkproject/make_project.h"

class cDatabaseSet;
class cStageData;
class cSwordFrameData;

namespace mkproject {

// True when `arg` is a fixture's switch (and sets it in options).
bool ParsePlayFixtureOption(const std::string& arg, ProjectOptions* options);
// The fixture's characters, items and flows on the built test stage.
void ApplyPlayFixture(cStageData& stage, const ProjectOptions& options);
// The sword's two frames, in front of its owner.
void SetSwordFrames(std::vector<cSwordFrameData>& frames);
// The database entries a fixture needs beyond the project's own.
void ApplyPlayFixtureDatabases(cDatabaseSet& set, const ProjectOptions& options);

}  // namespace mkproject
