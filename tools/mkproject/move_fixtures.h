// Characters that show the movement commands on the test stage: a walker
// turning back on a brick ledge, a straight mover going forward and back, a
// flyer homing on the hero. Each is a switch of its own.
#pragma once
#include <string>

class cStageData;

namespace mkproject {

struct MoveFixtures {
  bool ledgeWalker = false;    // --ledge-walker
  bool straightMover = false;  // --straight-mover
  bool homingFlyer = false;    // --homing-flyer
};

extern const char kMoveFixtureUsage[];

// True when `arg` is one of the switches (and sets it).
bool ParseMoveFixtureSwitch(const std::string& arg, MoveFixtures* fixtures);
// The blocks and characters of the switches set, added to the stage.
void AddMoveFixtures(cStageData& stage, const MoveFixtures& fixtures);

}  // namespace mkproject
