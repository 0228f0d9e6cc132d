// A stage built in code for set-up and step tests: W x H cells, a hero on
// (2, H - 3), ground on row H - 2, no pictures; the play globals it touches
// are put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include "core/log.h"
#include "core/timing.h"
#include "os/clock.h"
#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/objects/item.h"
#include "play/play_field.h"
#include "play/stage_run.h"
#include "play/stage_setup.h"
#include "play/stage_step.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "support/recording_play_host.h"

class StageRunTest : public ::testing::Test {
 protected:
  RecordingPlayHost host;
  cGameManager manager;
  cGameScene scene{manager, host};
  cStageRun& run = scene.m_Run;
  os::ManualClock clock{1000};

  // One frame of play, drawn unless it ended early; false when it ended early.
  bool StepPlay() {
    if (!StepPlayFrame(scene)) return false;
    scene.DrawFrame(true, false, true, true);
    return true;
  }

  void SetUp() override {
    host.osClock = true;
    os::SetClock(&clock);
    ResetTimingState();
    g_SystemData.m_bReplayRecording = 0;
    g_Replay.Clear();
    g_ReplayAlt.Clear();
    g_SaveData = cSaveData{};
    BuildStage(40, 15);
  }
  void TearDown() override {
    g_PlayField = cPlayField{};
    g_StageData.Reset();
    g_StageDataCopy.Reset();
    g_SystemData.m_bReplayRecording = 0;
    os::SetClock(nullptr);
  }

  static void BuildStage(int32_t w, int32_t h) {
    for (cStageData* s : {&g_StageData, &g_StageDataCopy}) {
      s->Reset();
      s->m_nWidth = w;
      s->m_nHeight = h;
      s->m_nLimitRight = w - 1;
      s->m_nLimitBottom = h - 1;
    }
    cStageData& s = g_StageData;
    cCharaData hero;
    hero.m_nRole = 0;
    hero.m_nPictureIndex = 1;
    hero.m_nCellX = 2;
    hero.m_nCellY = static_cast<int16_t>(h - 3);
    hero.m_nCarriedItem = -1;
    hero.m_nSide = 0;  // the hero's own side: its group list
    s.m_CharaPlacements.push_back(hero);
    for (int16_t x = 0; x < w; ++x) {
      cBlockData b;
      b.m_nPictureIndex = 1;
      b.m_nCellX = x;
      b.m_nCellY = static_cast<int16_t>(h - 2);
      s.m_BlockPlacements.push_back(b);
    }
  }

  // The settings a set-up restores come from the pristine copy.
  static cStageData& Settings() { return g_StageDataCopy; }
};
