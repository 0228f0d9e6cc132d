// The counting fixture (--counting-flows): the hero counts stage variable 1
// up once a tenth of a second, and a second flow, gated by that count,
// counts stage variable 2 once the count has reached 10.
#include "mkproject/counting_flows.h"

#include "project/chara_data.h"
#include "project/command_data.h"
#include "project/command_kinds.h"
#include "project/flow_data.h"

namespace mkproject {

namespace {

// Adds 1 to stage variable `index`, at once (a command with a time would
// count on every tick of it).
cCommandData CountStageVariable(int32_t index) {
  cCommandData command;
  command.m_nCategory = 0;
  command.m_nKind = kCmdStatusOperation;
  command.m_Params.assign(18, 0);
  command.m_Params[0] = 1;      // a variable
  command.m_Params[1] = 1;      // a stage variable
  command.m_Params[2] = index;  // which
  command.m_Params[5] = 1;      // add
  command.m_Params[7] = 1;      // one
  command.m_nTime = 0;
  return command;
}

// A pause of a tenth of a second between two counts.
cCommandData Pause() {
  cCommandData command;
  command.m_nCategory = 0;
  command.m_nKind = kCmdWait;
  command.m_nTime = 1;
  return command;
}

}  // namespace

bool ParseCountingOption(const std::string& arg, ProjectOptions* options) {
  if (arg != "--counting-flows") return false;
  options->countingFlows = true;
  return true;
}

void AddCountingFlows(cCharaData& hero) {
  cFlowData count;
  count.m_nTrigger = 0;  // always
  count.m_Commands = {CountStageVariable(1), Pause()};
  hero.m_Flows.push_back(count);

  cFlowData gated = count;
  gated.m_Commands = {CountStageVariable(2), Pause()};
  cConditionData atTen;
  atTen.m_nKind = 2;  // stage variable 1 >= 10
  atTen.m_nLeftVarIndex = 1;
  atTen.m_nConstant = 10;
  atTen.m_nCompare = 2;
  gated.m_Conditions.push_back(atTen);
  hero.m_Flows.push_back(gated);
}

}  // namespace mkproject
