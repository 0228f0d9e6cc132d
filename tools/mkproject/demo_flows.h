// Small builders for the commands and flows of the demo stages: every
// command sized to its kind's parameter count, so that what is written is
// what a loaded file would hold.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "project/chara_data.h"
#include "project/command_data.h"
#include "project/flow_data.h"
#include "project/item_data.h"

class cStageData;

namespace mkproject {

// Flow triggers the demo uses.
constexpr int8_t kOnAlways = 0;
constexpr int8_t kOnDeath = 3;
constexpr int8_t kOnStageStart = 18;

// A flow command of `kind`, its parameters zero but for `set` (index, value).
cCommandData FlowCmd(int32_t kind, std::initializer_list<std::pair<size_t, int32_t>> set = {},
                     int16_t tenths = 0);
// An item command of `kind` (item numbering), parameters as above.
cCommandData ItemCmd(int32_t kind, std::initializer_list<std::pair<size_t, int32_t>> set = {});
// A flow command read as the same kind of item command.
cCommandData AsItemCmd(const cCommandData& flowCommand);
cCommandData Pause(int16_t tenths);
// A movement command with a fresh movement definition.
cCommandData MoveCmd(int32_t kind, int16_t tenths, int16_t speed);
// A shot command; `shot` receives the fresh definition.
cCommandData ShotCmd(int32_t kind, cEdShot** shot);
// A window message at the screen's middle for `tenths`, its #C1. and #S1.
// tags read.
cCommandData Say(const std::string& text, int16_t tenths);
cCommandData Code(const std::string& text);
// Variable changes: common (class 0) or stage (class 1) variable `index`
// set to `value`.
cCommandData SetVariable(int32_t varClass, int32_t index, int32_t value);
// Adds to the game's status `status` (0 time, 3 score, 4 lives).
cCommandData AddGameStatus(int32_t status, int32_t amount);
// The flow stops itself for good: what comes before runs once.
cCommandData StopThisFlow();

cFlowData Flow(int8_t trigger, std::vector<cCommandData> commands);
// Runs once from the stage's start: the commands, then the flow stops.
cFlowData Once(std::vector<cCommandData> commands);

// A computer character of the slime's or bird's definition without its
// flows, placed at (x, y).
cCharaData DemoChara(int def, int16_t x, int16_t y);
cCharaData& PlaceChara(cStageData& stage, const cCharaData& chara);
cItemData DemoItem(int def, int16_t picture, int16_t x, int16_t y);
// The placed hero of a stage (role 0 with a picture), or null.
cCharaData* HeroOf(cStageData& stage);

}  // namespace mkproject
