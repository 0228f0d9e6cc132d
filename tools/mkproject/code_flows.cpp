// The code fixture (--code-flows): at the stage's start the hero runs a code
// text that sets common variable 1 to 5, plays user sound 1 and switches
// the stage music to entry 1; then, once a tenth of a second, a code text
// counts common variable 1 on, and a status operation sets common variable
// 2 to a random number from 100 to its upper bound, which an arrangement
// raises by common variable 1 before every run (the change stays).
#include "mkproject/code_flows.h"

#include "project/chara_data.h"
#include "project/command_data.h"
#include "project/command_kinds.h"
#include "project/flow_data.h"

namespace mkproject {

namespace {

constexpr int32_t kStageStartTrigger = 18;

cCommandData Command(int32_t kind, std::vector<int32_t> params) {
  cCommandData command;
  command.m_nCategory = 0;
  command.m_nKind = static_cast<uint8_t>(kind);
  command.m_Params = std::move(params);
  command.m_nTime = 0;
  command.m_bNoWait = 1;
  command.m_nSoundOption = 0;
  return command;
}

cCommandData Code(const std::string& text) {
  cCommandData command = Command(kCmdRunCode, {});
  command.m_strCode = text;
  return command;
}

}  // namespace

bool ParseCodeOption(const std::string& arg, ProjectOptions* options) {
  if (arg != "--code-flows") return false;
  options->codeFlows = true;
  return true;
}

void AddCodeFlows(cCharaData& hero) {
  cFlowData start;
  start.m_nTrigger = kStageStartTrigger;
  start.m_Commands = {Code("C1 = ( 2 + 3 )"), Command(kCmdPlaySound, {1}), Command(kCmdPlayBgm, {1, 1})};
  hero.m_Flows.push_back(start);

  cFlowData count;
  count.m_nTrigger = 0;  // always
  cCommandData setTwo = Command(kCmdStatusOperation, std::vector<int32_t>(18, 0));
  setTwo.m_Params[0] = 1;    // a variable
  setTwo.m_Params[2] = 2;    // common variable 2
  setTwo.m_Params[6] = 1;    // set to a random number
  setTwo.m_Params[8] = 100;  // from
  setTwo.m_Params[9] = 100;  // to, raised by the arrangement (its descriptor 1)
  cCommandData wait = Command(kCmdWait, {});
  wait.m_nTime = 1;
  wait.m_bNoWait = 0;
  count.m_Commands = {Code("C1 = C1 + 1"), Command(kCmdArrange, {kCmdStatusOperation, 1, 1, 0, 1}), setTwo,
                      wait};
  hero.m_Flows.push_back(count);
}

}  // namespace mkproject
