// Characters that show contacts on the test stage: a floating platform that
// carries the hero up into a brick ceiling, and a slime that carries a coin
// for whoever defeats it. Each is a switch of its own.
#pragma once
#include <string>

class cStageData;

namespace mkproject {

struct ContactFixtures {
  bool crushingPlatform = false;  // --crushing-platform
  bool coinCarrier = false;       // --coin-carrier
};

extern const char kContactFixtureUsage[];

// Stage variable and score the carried coin adds to, when it is applied.
constexpr int kCarriedCoinVariable = 3;
constexpr int kCarriedCoinVariableStep = 5;
constexpr int kCarriedCoinScore = 50;

// True when `arg` is one of the switches (and sets it).
bool ParseContactFixtureSwitch(const std::string& arg, ContactFixtures* fixtures);
// The blocks, characters and items of the switches set, added to the stage
// once its own placements are in.
void AddContactFixtures(cStageData& stage, const ContactFixtures& fixtures);

}  // namespace mkproject
