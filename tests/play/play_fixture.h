// A stage of 40 x 30 cells bound into the play field for one test: map
// 1920 x 1600 dots, stage 320..1600 x 320..1280, limits the whole stage.
#pragma once
#include <gtest/gtest.h>

#include "play/block_map.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"

class PlayFieldTest : public ::testing::Test {
 protected:
  static constexpr int kStageW = 40;
  static constexpr int kStageH = 30;

  cScrollAxis m_X;
  cScrollAxis m_Y;
  cBlockMap m_Map;

  void SetUp() override {
    g_PlayField = cPlayField{};
    m_X.SetStageGeometry(0, kStageW);
    m_Y.SetStageGeometry(1, kStageH);
    m_X.m_dPosition = 320;
    m_Y.m_dPosition = 320;
    m_Map.Resize(kStageW, kStageH);
    g_PlayField.m_pScrollX = &m_X;
    g_PlayField.m_pScrollY = &m_Y;
    g_PlayField.m_pBlockMap = &m_Map;
    g_PlayField.m_dMaxSpeed = 4.0;
    g_PlayField.m_dGravity = 0.5;
  }
  void TearDown() override { g_PlayField = cPlayField{}; }

  void SetSubSteps(int b) {
    g_PlayField.m_nSubSteps = b;
    g_PlayField.m_dSubSteps = b;
  }
};
