// One frame of 1,000 characters standing and walking on a block map: gravity,
// the steps on both axes and the block-map collision of every character.
#include <benchmark/benchmark.h>

#include <vector>

#include "play/block_map.h"
#include "play/objects/block_collision.h"
#include "play/objects/chara_base.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"
#include "project/database_set.h"

namespace {

// Sizes are in cells. Stage cell 0 lies at map index 10 and at pixel 320 (10 cells of 32), hence
// the + 10 and 320 offsets in the setup below.
constexpr int kStageW = 200;
constexpr int kStageH = 30;
constexpr int kGroundRow = 25;

class BenchChara : public cCharaBase {
 public:
  BenchChara() { m_nController = 1; }
  int32_t ClampPosX() override { return ClampX(2); }
  int32_t ClampPosY() override { return ClampY(2); }
};

// Contact flags are cleared first, so the turn at a wall sees only this sub-step's hits. The
// horizontal move is collided before gravity and the vertical step begin; with hits on both sides,
// the left one wins and the walker goes right.
void SubStep(BenchChara& c) {
  c.ClearContactFlags();
  c.SavePosition();
  c.m_dVX = c.m_dMoveVX;
  c.StepX(2);
  CollideMapX(c);
  // Walkers turn at walls.
  if (c.m_bHitLeft || c.m_bHitRight) c.m_dMoveVX = c.m_bHitLeft ? 1.0 : -1.0;
  c.ApplyGravity();
  c.StepY(2);
  CollideMapY(c);
}

void BM_CharasStandAndWalk(benchmark::State& state) {
  const int walkers = static_cast<int>(state.range(0));
  cScrollAxis x;
  cScrollAxis y;
  cBlockMap map;
  x.SetStageGeometry(0, kStageW);
  y.SetStageGeometry(1, kStageH);
  map.Resize(kStageW, kStageH);
  for (int c = 0; c < kStageW; ++c) map.Write(c + 10, kGroundRow + 10).m_Block.m_nHit = 1;
  for (int c = 0; c < kStageW; c += 13) map.Write(c + 10, kGroundRow + 9).m_Block.m_nHit = 1;  // walls
  g_PlayField = cPlayField{};
  g_PlayField.m_pScrollX = &x;
  g_PlayField.m_pScrollY = &y;
  g_PlayField.m_pBlockMap = &map;
  g_PlayField.m_dGravity = 0.4;
  g_PlayField.m_dMaxSpeed = 6.0;
  g_DatabaseSet.SetDefaults();

  std::vector<BenchChara> charas(1000);
  for (int i = 0; i < 1000; ++i) {
    BenchChara& c = charas[static_cast<size_t>(i)];
    c.m_nW = c.m_nBaseW = 16;
    c.m_nH = c.m_nBaseH = 24;
    c.SetForm(0);
    // Characters spread over 198 columns, later rounds shifted by 3 pixels: i = 3 gives 456, i =
    // 201 gives 459.
    c.m_dX = 320 + (i % (kStageW - 2)) * 32 + 40 + (i / kStageW) * 3;
    // 320 + 24 * 32 + 8 = 1096; adding the height of 24 gives 1120, the top of the ground row.
    c.m_dY = 320 + (kGroundRow - 1) * 32 + 8;
    c.m_dMoveVX = i < walkers ? (i % 2 ? 1.0 : -1.0) : 0.0;
    c.ClampX(2);
    c.ClampY(2);
  }
  for (auto _ : state) {
    for (BenchChara& c : charas) SubStep(c);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  // The global holds pointers to the local axes and map, so it is emptied before they go out of
  // scope.
  g_PlayField = cPlayField{};
}
// All standing, half walking, all walking.
BENCHMARK(BM_CharasStandAndWalk)->Arg(0)->Arg(500)->Arg(1000);

}  // namespace
