// Putting play objects into the running stage: the characters and items
// placed in the stage at set-up, and the characters, items and blocks that
// summon commands place at run time. Nothing that would lie outside the
// stage is created, and a dropped object takes no id.
#pragma once
#include <cstddef>
#include <cstdint>

class cGameScene;
class cCharaBase;
class cChara;
class cCharaData;
class cItemData;
class cBlockData;
class cEdShot;

// What a summon reads of its command's summon definition.
struct cSummonSettings {
  int32_t m_bTimed = 0;
  int32_t m_nLifetime = 0;   // tenths of a second
  int32_t m_nBlockMode = 0;  // 0 summon, 1 erase, 2 toggle
  int32_t m_bRefuseHero = 0;
  int32_t m_bRefuseCharas = 0;
  int32_t m_bNoScore = 0;
  int32_t m_nPalette = 0;  // 0 common, 1 stage
  int32_t m_nEntry = 0;
  int32_t m_nSideSource = 0;  // 0 the definition's, 1 the summoner's, 2 m_nSide
  int32_t m_nSide = 0;
  int32_t m_bOppositeFacing = 0;
};
cSummonSettings SummonSettingsOf(const cEdShot& def);

constexpr int32_t kSummonBlockWrite = 0;
constexpr int32_t kSummonBlockErase = 1;
constexpr int32_t kSummonBlockToggle = 2;

// More live characters than this and a summon is refused: a project that
// summons without end must not take the machine's memory.
constexpr size_t kMaxLiveCharas = 4096;
constexpr size_t kMaxLiveItems = 4096;

// A computer character set up at spawn point (cx, cy) with its definition,
// its placement index (-1 summoned) and held item id (-1 none).
void SetupStageChara(cGameScene& scene, cChara& c, int32_t id, int32_t def, const cCharaData& chara,
                     int32_t dropItem, double cx, double cy, int16_t copy);

// The copies of a placed character on its cell; the ids come from the run's counter.
void PlaceStageChara(cGameScene& scene, int32_t def, const cCharaData& chara, int32_t dropItem);
// A placed item on its cell, moved by the definition's dot offsets.
void PlaceStageItem(cGameScene& scene, int32_t def, const cItemData& item);

// Run-time summons at (x, y) in map dots; a summoned character joins the
// list when the walk in progress ends and acts from the next pass.
void SummonChara(cGameScene& scene, double x, double y, int32_t side, int32_t facing, const cEdShot& command,
                 const cCharaData& chara);
void SummonItem(cGameScene& scene, double x, double y, const cEdShot& command, const cItemData& item);
void SummonBlock(cGameScene& scene, double x, double y, const cEdShot& command, const cBlockData& block);

// The one call of a summon formation per placed position: kind 13 a block,
// 14 a character, 15 an item of the definition's palette entry, summoned by
// `summoner` at launch position (x, y).
void EmitSummon(cGameScene& scene, int32_t kind, cCharaBase& summoner, const cEdShot& def, int32_t x,
                int32_t y);
