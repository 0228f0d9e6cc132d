// The play-control fixtures (--play-control NAME): one flow on the hero that
// runs once at the start of play and then stops for good.
//   game-wait  a game wait of one second
//   messages   a numbered window shown, changed in place, rebuilt larger, erased
//   clear      the stage cleared to the next stage after half a second
//   warp       the hero warps three blocks to its right after half a second
#include "mkproject/play_control_flows.h"

#include <memory>
#include <vector>

#include "project/chara_data.h"
#include "project/command_data.h"
#include "project/command_kinds.h"
#include "project/flow_data.h"

namespace mkproject {

namespace {

cCommandData Command(uint8_t kind, size_t params, int16_t time = 0) {
  cCommandData command;
  command.m_nCategory = 0;
  command.m_nKind = kind;
  command.m_Params.assign(params, 0);
  command.m_nTime = time;
  return command;
}

cCommandData Wait(int16_t tenths) { return Command(kCmdWait, 0, tenths); }

// A window numbered 5 in the middle of the screen until a later command changes it.
cCommandData Numbered(const std::string& text, bool erase) {
  cCommandData command = Command(kCmdMessage, 18);
  command.m_strCode = text;
  command.m_Params[6] = 1;  // shown until the stage ends
  command.m_Params[12] = 1;
  command.m_Params[13] = 5;
  command.m_Params[14] = 1;  // in the window
  command.m_Params[15] = erase ? 1 : 0;
  return command;
}

// The flow stops itself for good, so it runs once.
cCommandData StopThisFlow() {
  cCommandData command = Command(kCmdFlowControl, 3);
  command.m_Params[0] = 5;
  return command;
}

}  // namespace

bool SetPlayControlFixture(const std::string& name, ProjectOptions* options, std::string* error) {
  if (name != "game-wait" && name != "messages" && name != "clear" && name != "warp") {
    *error = "--play-control takes game-wait, messages, clear or warp";
    return false;
  }
  options->playControl = name;
  return true;
}

void AddPlayControlFlow(cCharaData& hero, const std::string& fixture) {
  cFlowData flow;
  flow.m_nTrigger = 0;  // always
  std::vector<cCommandData>& c = flow.m_Commands;
  if (fixture == "game-wait") {
    cCommandData wait = Command(kCmdGameWait, 1);
    wait.m_Params[0] = 10;
    c = {Wait(2), wait};
  } else if (fixture == "messages") {
    // "はい" and "いえ" measure the same: the second reuses the window.
    c = {Wait(2), Numbered("\x82\xcd\x82\xa2", false),         Wait(3), Numbered("\x82\xa2\x82\xa6", false),
         Wait(3), Numbered("\x82\xa2\x82\xa2\x82\xa6", false), Wait(3), Numbered("", true)};
  } else if (fixture == "clear") {
    c = {Wait(5), Command(kCmdStageClear, 9)};
  } else if (fixture == "warp") {
    cCommandData warp = Command(kCmdWarp, 0);
    warp.m_pMove = std::make_shared<cEdMove>();
    warp.m_pMove->m_nPointMode = 2;  // to coordinates
    warp.m_pMove->m_nPointRef = 0;   // relative
    warp.m_pMove->m_nTargetBlockX = 3;
    warp.m_pMove->m_nTargetBlockY = 0;
    warp.m_pMove->m_nTargetDotX = 0;
    warp.m_pMove->m_nTargetDotY = 0;
    warp.m_pMove->m_bMirrorX = 0;
    warp.m_pMove->m_bMirrorY = 0;
    c = {Wait(5), warp};
  }
  c.push_back(StopThisFlow());
  hero.m_Flows.push_back(flow);
}

}  // namespace mkproject
