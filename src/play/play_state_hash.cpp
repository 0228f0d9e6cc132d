// The hash of a run's simulation state: what a trace compares frame by frame.
// Each class lists its own state beside its members (HashState); this walks
// the scene, the game thread's random state, the block map, the play objects
// and what play changes of the save data.
#include "core/random.h"
#include "play/block_map.h"
#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/objects/item.h"
#include "play/objects/player.h"
#include "play/objects/shot.h"
#include "play/state_hash.h"
#include "project/save_data.h"
#include "project/stage_data.h"

namespace {

// The stage's objects and what play changes of the save data.
void HashObjects(cStateHash& h) {
  h(g_BlockMap, g_Players);
  h(static_cast<uint64_t>(g_CharaList.size()));
  for (const cChara& c : g_CharaList) h(c);
  h(static_cast<uint64_t>(g_ItemList.size()));
  for (const cItem& i : g_ItemList) h(i);
  h(static_cast<uint64_t>(g_ShotList.size()));
  for (const cShot& s : g_ShotList) h(s);
  h(g_SaveData.m_nLives, g_SaveData.m_nStageScore, g_SaveData.m_nTotalScore, g_SaveData.m_nSubStage,
    g_SaveData.m_bBgmLoop, g_SaveData.m_Variables);
  // The stage's scroll speeds, which the status operation changes.
  h(g_StageData.m_nAutoScrollSpeedX, g_StageData.m_nAutoScrollSpeedY);
}

}  // namespace

uint64_t PlayStateHash(const cGameScene& scene) {
  cStateHash h;
  h(scene, RandomState());
  HashObjects(h);
  return h.Value();
}

uint64_t PlayWorldHash(const cGameScene& scene) {
  cStateHash h;
  scene.m_Run.HashStage(h);
  h(RandomState());
  HashObjects(h);
  return h.Value();
}
