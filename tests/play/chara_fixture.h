// Characters on a small in-memory block map: the 40 x 30 stage of the play
// field fixture, blocks set cell by cell, triggers and sounds recorded.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/objects/block_collision.h"
#include "play/objects/chara_base.h"
#include "play/objects/chara_hooks.h"
#include "play/objects/player.h"
#include "play_fixture.h"
#include "project/database_set.h"
#include "project/stage_data.h"

// A computer character that clamps to the map as the computer characters do.
class TestChara : public cCharaBase {
 public:
  TestChara() { m_nController = 1; }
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
  static std::vector<int>& Triggers() {
    static std::vector<int> triggers;
    return triggers;
  }
  static std::vector<int>& Sounds() {
    static std::vector<int> sounds;
    return sounds;
  }

  void SetUp() override {
    PlayFieldTest::SetUp();
    g_DatabaseSet.SetDefaults();
    g_DatabaseSet.AnimeSets().front().SetDefaults();
    g_StageData.Reset();
    g_Players.clear();
    g_CharaHooks = cCharaHooks{};
    g_CharaHooks.m_pTriggerSeen = [](cCharaBase&, int32_t t) { Triggers().push_back(t); };
    g_CharaHooks.m_pRequestUserSe = [](int32_t s) { Sounds().push_back(s); };
    Triggers().clear();
    Sounds().clear();
    SetGravity(1, 0.4);
  }
  void TearDown() override {
    g_Players.clear();
    g_CharaHooks = cCharaHooks{};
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
    cBlockData& b = m_Map.At(col + kMapMarginCells, row + kMapMarginCells).m_Block;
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
