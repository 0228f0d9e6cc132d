// Characters in a run of their own for the condition and status-operation
// tests: an acting computer character, a target and the hero in g_Players,
// a stage run with its variables, and builders of conditions and commands.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "flow_fixture.h"
#include "flows/commands/command_routines.h"
#include "flows/conditions.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/stage_run.h"
#include "project/command_data.h"
#include "project/command_kinds.h"
#include "project/flow_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"

namespace kvtest {

class StatusChara : public cCharaBase {};

// A status operation with its 18 parameters, the given ones set.
inline cCommandData StatusOp(std::initializer_list<std::pair<int, int32_t>> params) {
  cCommandData command;
  command.m_nKind = kCmdStatusOperation;
  command.m_Params.assign(18, 0);
  for (auto [i, v] : params) command.m_Params[static_cast<size_t>(i)] = v;
  return command;
}

class StatusTest : public ::testing::Test {
 protected:
  TestContext context;
  cStageRun run;
  StatusChara self;
  StatusChara target;

  void SetUp() override {
    context.m_pRun = &run;
    g_SaveData = cSaveData{};
    g_SaveData.m_Variables.assign(16, 0);
    g_StageData.Reset();
    g_Players.assign(1, cPlayer{});
    g_Players[0].m_pContext = &context;
    g_Players[0].m_nController = 0;
    for (StatusChara* c : {&self, &target}) {
      c->m_pContext = &context;
      c->m_nController = 1;
      c->m_CharaData.m_nHitPoints = 100;
      c->m_nHp = 100;
    }
  }
  void TearDown() override {
    g_Players.clear();
    g_StageData.Reset();
    g_SaveData = cSaveData{};
  }

  static cConditionData Condition(int8_t kind, int16_t index, int32_t constant, int8_t compare) {
    cConditionData c;
    c.m_nKind = kind;
    c.m_nLeftVarIndex = index;
    c.m_nConstant = constant;
    c.m_nCompare = compare;
    return c;
  }
  // A status condition: the left subject's status `item` against a constant.
  static cConditionData StatusIs(int8_t subject, int8_t item, int32_t constant, int8_t compare) {
    cConditionData c = Condition(4, 0, constant, compare);
    c.m_nLeftSubject = subject;
    c.m_nLeftItem = item;
    return c;
  }
  bool Holds(const cConditionData& c) { return EvalCondition(c, &self); }
  void Exec(cCommandData command, cCharaBase* actor = nullptr) {
    ExecStatusOperation(context, actor ? actor : &self, &command);
  }
};

}  // namespace kvtest
