// Characters on a small in-memory block map: the 40 x 30 stage of the play
// field fixture, blocks set cell by cell, triggers and sounds recorded.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/objects/block_collision.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/play_context.h"
#include "play/play_host.h"
#include "play_fixture.h"
#include "project/database_set.h"
#include "project/stage_data.h"

// The context the characters of these tests play in: the triggers fired on
// them and the user sounds they ask for are kept.
class CharaTestContext : public cPlayContext {
 public:
  class RecordingHost : public cPlayHost {
   public:
    void PostClose() override {}
    void RequestSe(int32_t n) override {
      sounds.push_back(n - 16);
    }  // user sounds follow the 16 system sounds
    void RequestMusic(int32_t, int32_t) override {}
    std::vector<int> sounds;
  };
  cPlayHost& Host() override { return m_Host; }
  void OnTrigger(cCharaBase&, int32_t trigger) override { triggers.push_back(trigger); }
  RecordingHost m_Host;
  std::vector<int> triggers;
};
inline CharaTestContext& CharaContext() {
  static CharaTestContext context;
  return context;
}

// A computer character that clamps to the map as the computer characters do.
class TestChara : public cCharaBase {
 public:
  TestChara() {
    m_nController = 1;
    m_pContext = &CharaContext();
  }
  int32_t ClampPosX() override { return ClampX(2); }
  int32_t ClampPosY() override { return ClampY(2); }
};

// One sub-step of the hero as the play step runs it without block
// characters; the death's name, or empty.
inline std::string HeroSubStep(cPlayer& hero) {
  hero.ClearContactFlags();
  hero.SavePosition();
  if (hero.RunFlows(false)) return "flows";
  hero.MoveX();
  if (CollideMapX(hero) == kCollideDies) return "Dead 1";
  hero.ApplyGravity();
  if (hero.MoveY() == 7) return "Dead 2";
  if (CollideMapY(hero) == kCollideDies) return "Dead 4";
  hero.DecayExternalSpeedX();
  hero.DecayExternalSpeedY();
  return "";
}

// A frame of b sub-steps; the first death ends it.
inline std::string HeroFrame(cPlayer& hero) {
  for (int32_t i = 1; i <= g_PlayField.m_nSubSteps; ++i) {
    g_PlayField.m_nSubStepIndex = i;
    const std::string death = HeroSubStep(hero);
    if (!death.empty()) return death;
  }
  return "";
}

class CharaTest : public PlayFieldTest {
 protected:
  static std::vector<int>& Triggers() { return CharaContext().triggers; }
  static std::vector<int>& Sounds() { return CharaContext().m_Host.sounds; }

  void SetUp() override {
    PlayFieldTest::SetUp();
    g_DatabaseSet.SetDefaults();
    g_DatabaseSet.AnimeSets().front().SetDefaults();
    g_StageData.Reset();
    g_Players.clear();
    Triggers().clear();
    Sounds().clear();
    SetGravity(1, 0.4);
  }
  void TearDown() override {
    g_Players.clear();
    PlayFieldTest::TearDown();
  }

  // Stage gravity G per frame with b sub-steps.
  void SetGravity(int b, double G) {
    SetSubSteps(b);
    g_PlayField.m_dStageGravity = G;
    g_PlayField.m_dGravity = G / (static_cast<double>(b) * b);
    g_PlayField.m_dMaxSpeed = 60.0 / b;
  }

  // A block in stage cell (col, row).
  cBlockData& Block(int col, int row, int hit = 1) {
    cBlockData& b = m_Map.Write(col + kMapMarginCells, row + kMapMarginCells).m_Block;
    b.m_nHit = static_cast<int8_t>(hit);
    b.m_nPictureIndex = 1;
    return b;
  }
  void Row(int row, int fromCol, int toCol, int hit = 1) {
    for (int c = fromCol; c <= toCol; ++c) Block(c, row, hit);
  }
  static int MapCell(int col, int row) { return col + kMapMarginCells + ((row + kMapMarginCells) << 6); }

  // Map dots of stage cell (col, row).
  static double CellX(int col) { return (col + kMapMarginCells) * 32.0; }
  static double CellY(int row) { return (row + kMapMarginCells) * 32.0; }

  // A box of w x h at (x, y), its edges and cells kept.
  // The hero of a role-0 definition standing at stage cell (col, row).
  cPlayer& AddHero(int col, int row, int form = 0) {
    g_Players.resize(1);
    cCharaData d;
    d.m_nRole = 0;
    d.m_nPictureIndex = 1;
    d.m_nSide = 0;
    d.m_nFlying = static_cast<int8_t>(form);
    cPlayer& hero = g_Players.front();
    hero.m_pContext = &CharaContext();
    hero.Init(1, d, CellX(col), CellY(row), 0);
    hero.SetBlockPosition(col, row);
    return hero;
  }

  static void Place(cCharaBase& c, double x, double y, int w, int h) {
    c.m_nW = c.m_nBaseW = w;
    c.m_nH = c.m_nBaseH = h;
    c.m_dX = x;
    c.m_dY = y;
    c.ClampX(7);
    c.ClampY(7);
  }
};
