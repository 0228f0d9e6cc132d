/*
 * Turns character, item and block definitions into live parts of the stage, at set-up or from a
 * summon command. Placed and summoned characters share SetupStageChara and KeepCopy, which shifts
 * a copy by its offsets and drops it when it ends up outside. EmitSummon picks the palette entry
 * and passes it to the summon routine of its kind. Objects go into the global lists and blocks
 * into the play field's map, while the id counters live in the scene's run and advance only for
 * objects that are kept.
 */
#include "play/placement.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "core/checked.h"
#include "core/log.h"
#include "play/block_map.h"
#include "play/game_scene.h"
#include "play/objects/block_collision.h"
#include "play/objects/chara.h"
#include "play/objects/item.h"
#include "play/play_field.h"
#include "play/stage_step.h"
#include "project/command_data.h"
#include "project/common_palette.h"
#include "project/stage_data.h"
#include "project/system_data.h"

namespace {

// Both corners move by the same amount, so the box keeps its size.
void MoveBy(cGameObject& o, double dx, double dy) {
  o.m_dX += dx;
  o.m_dY += dy;
  o.m_dRight += dx;
  o.m_dBottom += dy;
}

// Lifetime of a timed summon: tenths of a second in sub-steps.
int32_t SummonLifetime(int32_t tenths) {
  // A tenth of a second is 6 frames at 60 per second: 25 tenths at 4 sub-steps give 25 * 4 * 6 =
  // 600. The product is taken in 64 bits so that a large stored time cannot overflow before the
  // cap.
  const int64_t t = static_cast<int64_t>(tenths) * g_PlayField.m_nSubSteps * 6;
  // The cap stays one below kUnlimitedLifetime, or a very long timed summon would read as an
  // unlimited one.
  return t > kUnlimitedLifetime - 1 ? kUnlimitedLifetime - 1 : static_cast<int32_t>(t);
}

// The flag belongs to the caller, so characters and items each have their own log line.
bool RoomFor(size_t live, size_t cap, std::atomic<bool>& said, const char* what) {
  if (live < cap) return true;
  LogLineOnce(said, what);
  return false;
}

// Any palette number other than 1 selects the common palette.
template <typename T>
std::vector<T>& SummonPalette(int32_t palette, std::vector<T>& common, std::vector<T>& stage) {
  return palette == 1 ? stage : common;
}

// Copy i moved by its spawn offsets; one outside the stage goes again and
// false is returned.
bool KeepCopy(cStageRun& run, cChara& c, const cCharaData& def, int32_t i) {
  MoveBy(c, def.SpawnOffsetX(i, def.m_nFacing), def.SpawnOffsetY(i, def.m_nFacing));
  // Tested after the offsets, which can carry a copy out, and before the clamps, which change the
  // position being judged.
  if (!c.IsInsideStage(false)) {
    RemoveChara(run, c);
    return false;
  }
  c.ClampX(2);
  c.ClampY(2);
  // Comes last so that the screen rectangle is taken from the clamped position.
  c.UpdateScreenRect();
  return true;
}

}  // namespace

cSummonSettings SummonSettingsOf(const cEdShot& d) {
  cSummonSettings s;
  s.m_bTimed = d.m_nShot39;
  // For a summon this field carries the lifetime in tenths of a second, whatever its name says.
  s.m_nLifetime = d.m_nOffsetY;  // stored member 40
  s.m_nBlockMode = d.m_nShot53;
  s.m_bRefuseHero = d.m_nShot54;
  s.m_bRefuseCharas = d.m_nShot55;
  s.m_bNoScore = d.m_nShot60;
  s.m_nPalette = d.m_nSummonPalette;
  s.m_nEntry = d.m_nSummonEntry;
  s.m_nSideSource = d.m_nShot58;
  s.m_nSide = d.m_nShot23;
  s.m_bOppositeFacing = d.m_nShot59;
  return s;
}

// Expects a character the caller has already added to g_CharaList, and leaves its final position
// and the offsets of its copy to the caller.
void SetupStageChara(cGameScene& scene, cChara& c, int32_t id, int32_t def, const cCharaData& chara,
                     int32_t dropItem, double cx, double cy, int16_t copy) {
  c.m_pContext = &scene;
  c.m_nDef = def;
  // The group lists are by side: objects of one side never hit each other.
  c.m_nGroup = chara.m_nSide & (kGroupCount - 1);
  c.m_nDropItem = dropItem;
  // The item the placement carries is held as the drop item.
  const auto& items = g_StageData.m_ItemPlacements;
  // Lives only until this function returns, so the pointer to it serves the set-up call alone.
  cItem drop;
  const cItem* held = nullptr;
  // Needs both an item id and a valid placement index. A summoned character passes -1 as dropItem
  // and is set up with a null held item.
  if (dropItem >= 0 && chara.m_nCarriedItem >= 0 &&
      static_cast<size_t>(chara.m_nCarriedItem) < items.size()) {
    drop.Init(dropItem, items[static_cast<size_t>(chara.m_nCarriedItem)], true);
    // The item's own placement index, not def, which is the character's.
    drop.m_nDef = chara.m_nCarriedItem;
    held = &drop;
  }
  c.SetupCharaOnStage(id, chara, held, cx, cy, copy);
  // The default for both paths; SummonChara overwrites it for a timed summon.
  c.m_nLifetime = kUnlimitedLifetime;
}

void PlaceStageChara(cGameScene& scene, int32_t def, const cCharaData& chara, int32_t dropItem) {
  cStageRun& run = scene.m_Run;
  const cCharaData copy = chara;
  // Counts the copies beyond the first: 2 gives three characters, while 0 or a negative value
  // gives one.
  const int32_t copies = copy.m_nGroup6Value < 0 ? 0 : copy.m_nGroup6Value;
  // Centre of the cell in stage dots, counted from the outer edge of the margin. With 32-dot cells
  // and a margin of 10, column 3 gives 13 * 32 + 16 = 432.
  const double cx = (copy.m_nCellX + kMapMarginCells) * kCellDots + kCellDots / 2;
  const double cy = (copy.m_nCellY + kMapMarginCells) * kCellDots + kCellDots / 2;
  for (int32_t i = 0; i <= copies; ++i) {
    cChara& c = g_CharaList.Add(std::make_unique<cChara>());
    SetupStageChara(scene, c, run.m_nNextCharaId, def, copy, dropItem, cx, cy, static_cast<int16_t>(i));
    // The cell position has to be set first, as KeepCopy adds the offsets to where the character
    // stands.
    c.SetCharaTilePosition(copy.m_nCellX, copy.m_nCellY);
    if (!KeepCopy(run, c, copy, i)) continue;
    // Reached only by a kept copy. If the next id is 10 and the second of three copies is dropped,
    // the other two get 10 and 11.
    ++run.m_nNextCharaId;
  }
}

void PlaceStageItem(cGameScene& scene, int32_t def, const cItemData& item) {
  cStageRun& run = scene.m_Run;
  auto o = std::make_unique<cItem>();
  o->Init(run.m_nNextItemId, item, false);
  o->m_nDef = def;
  o->SetBlockPosition(item.m_nCellX, item.m_nCellY);
  MoveBy(*o, item.m_nGroup2Value, item.m_nGroup3Value);
  // The item is not in the list yet, so returning here frees it and uses no id.
  if (!o->IsInsideStage(false)) return;
  o->ClampX(2);
  o->ClampY(2);
  o->UpdateScreenRect();
  g_ItemList.Add(std::move(o));
  ++run.m_nNextItemId;
}

void SummonChara(cGameScene& scene, double x, double y, int32_t side, int32_t facing, const cEdShot& command,
                 const cCharaData& chara) {
  static std::atomic<bool> full{false};
  // Pending characters count too: those summoned during a walk are not in the list proper yet and
  // could otherwise pass the cap unnoticed.
  if (!RoomFor(g_CharaList.size() + g_CharaList.PendingCount(), kMaxLiveCharas, full,
               "summons: too many characters, summon refused"))
    return;
  cStageRun& run = scene.m_Run;
  const cSummonSettings s = SummonSettingsOf(command);
  // A copy, so that the facing, side and score set here do not reach the palette entry.
  cCharaData work = chara;
  work.m_nFacing = static_cast<int8_t>(facing);
  work.m_nSide = static_cast<int8_t>(side);
  if (s.m_bNoScore) work.m_nScore = 0;
  const int32_t copies = work.m_nGroup6Value < 0 ? 0 : work.m_nGroup6Value;
  for (int32_t i = 0; i <= copies; ++i) {
    cChara& c = g_CharaList.Add(std::make_unique<cChara>());
    // The spawn point is taken as if (x, y) were stage dots, as stored runs
    // of summoned characters have it.
    SetupStageChara(scene, c, run.m_nNextCharaId, -1, work, -1, 320 + x + 16, 320 + y + 16,
                    static_cast<int16_t>(i));
    // Replaces the position from the set-up with the real one in map dots. The right and bottom
    // edges are inclusive: a box 32 wide at 100 ends at 131.
    c.m_dX = x + c.m_nDrawOffX;
    c.m_dY = y + c.m_nDrawOffY;
    c.m_dRight = c.m_dX + c.m_nW - 1;
    c.m_dBottom = c.m_dY + c.m_nH - 1;
    if (!KeepCopy(run, c, work, i)) continue;
    // Only summoned characters are tested for this, and only once they stand at their final place.
    if (IsCharaBlocked(c)) {
      RemoveChara(run, c);
      continue;
    }
    if (s.m_bTimed) c.m_nLifetime = SummonLifetime(s.m_nLifetime);
    // The list holds a plain pointer, so a copy joins it only after passing every test that could
    // remove it. The mask in SetupStageChara keeps the group within the array.
    run.m_CharaGroups[static_cast<size_t>(c.m_nGroup)].push_back(&c);
    ++run.m_nNextCharaId;
  }
}

void SummonItem(cGameScene& scene, double x, double y, const cEdShot& command, const cItemData& item) {
  static std::atomic<bool> full{false};
  if (!RoomFor(g_ItemList.size() + g_ItemList.PendingCount(), kMaxLiveItems, full,
               "summons: too many items, summon refused"))
    return;
  cStageRun& run = scene.m_Run;
  const cSummonSettings s = SummonSettingsOf(command);
  auto o = std::make_unique<cItem>();
  o->Init(run.m_nNextItemId, item, false);
  // All offsets go in before the far edges are derived, so no later shift of the box is needed.
  o->m_dX = x + o->m_nDrawOffX + item.m_nGroup2Value;
  o->m_dY = y + o->m_nDrawOffY + item.m_nGroup3Value;
  o->m_dRight = o->m_dX + o->m_nW - 1;
  o->m_dBottom = o->m_dY + o->m_nH - 1;
  if (!o->IsInsideStage(false)) return;
  o->ClampX(2);
  o->ClampY(2);
  if (s.m_bTimed) o->m_nLifetime = SummonLifetime(s.m_nLifetime);
  g_ItemList.Add(std::move(o));
  ++run.m_nNextItemId;
}

namespace {

void WriteBlock(cMapCell& cell, const cBlockData& block) {
  cell.m_Block = block;
  // Cleared with the block, so that the mark left by the former block does not pass to the new
  // one.
  cell.m_bMet = 0;
}

// An erased cell receives the first common block, or a default one when that palette is empty.
void EraseBlock(cMapCell& cell) {
  static const cBlockData kEmpty;
  const cBlockData& empty = g_CommonPalette.m_Blocks.empty() ? kEmpty : g_CommonPalette.m_Blocks.front();
  WriteBlock(cell, empty);
}

bool Visible(const cMapCell& cell) { return cell.m_Block.m_nPictureIndex != 0 && CheckBlockConditions(cell); }

}  // namespace

void SummonBlock(cGameScene& scene, double x, double y, const cEdShot& command, const cBlockData& block) {
  cStageRun& run = scene.m_Run;
  cBlockMap& map = g_PlayField.BlockMap();
  if (map.Empty()) return;
  // Takes the cell under the middle of the block: x = 15 gives 31 >> 5 = 0 and x = 16 gives 32 >>
  // 5 = 1. The floor matters left of the map: x = -17 gives -1 and is refused below, where
  // truncation would give column 0.
  const int32_t col = static_cast<int32_t>(std::floor(x + 16.5)) >> 5;
  const int32_t row = static_cast<int32_t>(std::floor(y + 16.5)) >> 5;
  // A formation may reach past the map: such a block is not placed.
  if (col < 0 || row < 0 || col >= map.m_nColumns || row >= map.m_nRows) return;
  const int32_t index = map.Index(col, row);
  // With m_bCompat637 a protected cell refuses every summon; without it, only while its block is
  // visible.
  if (map.At(index).m_Block.m_bProtected) {
    if (g_SystemData.m_bCompat637 || Visible(map.At(index))) return;
  }
  cMapCell& cell = map.Write(index);
  const cSummonSettings s = SummonSettingsOf(command);
  auto& summoned = run.m_SummonedCells;
  switch (s.m_nBlockMode) {
    case kSummonBlockErase:
      EraseBlock(cell);
      break;
    case kSummonBlockToggle:
      // A cell already in the list is left alone, so a second summon on it does not flip it back.
      if (std::find(summoned.begin(), summoned.end(), index) != summoned.end()) break;
      if (Visible(cell))
        EraseBlock(cell);
      else
        WriteBlock(cell, block);
      summoned.push_back(index);
      break;
    case kSummonBlockWrite:
      if (!s.m_bRefuseHero && !s.m_bRefuseCharas) {
        WriteBlock(cell, block);
        scene.CatchObjectsInCell(index, col, row, command);
      } else {
        // The new block must be in the map before the catch, which reads its hit sides from there.
        // The whole cell is kept, so a refusal also brings back m_bMet.
        const cMapCell old = cell;
        WriteBlock(cell, block);
        if (scene.CatchObjectsInCell(index, col, row, command)) {
          cell = old;
          map.Changed(cell);  // written back after the map was read
        }
      }
      break;
    default:
      break;
  }
}

bool cGameScene::CatchObjectsInCell(int32_t index, int32_t column, int32_t row, const cEdShot& command) {
  const cSummonSettings s = SummonSettingsOf(command);
  cBlockMap& map = g_PlayField.BlockMap();
  const cMapCell& cell = map.At(index);
  // The far edges stop 0.1 short: column 2 covers 64 to 95.9, so a box starting at 96 is not
  // caught.
  const cRectD rc{column * 32.0, row * 32.0, column * 32.0 + 32 - 0.1, row * 32.0 + 32 - 0.1};
  auto caught = [&](cCharaBase& c) {
    const cRectD box{c.m_dX, c.m_dY, c.m_dRight, c.m_dBottom};
    // A block that does not hit the object's side catches nothing.
    if (map.HitFor(cell, c.m_nSide) == 0 || !box.Overlaps(rc)) return false;
    c.m_nCountdown = 2;
    return true;
  };
  // caught() stands before the refuse flag on purpose: it sets the countdown, which must happen
  // even when the flag is off. The first refusing object ends the search, and later ones are not
  // visited.
  for (cPlayer& hero : g_Players)
    if (!hero.m_bDead && caught(hero) && s.m_bRefuseHero) return true;
  for (cChara& c : g_CharaList)
    if (!c.m_bDead && c.m_bAppeared && caught(c) && s.m_bRefuseCharas) return true;
  return false;
}

void EmitSummon(cGameScene& scene, int32_t kind, cCharaBase& summoner, const cEdShot& def, int32_t x,
                int32_t y) {
  const cSummonSettings s = SummonSettingsOf(def);
  switch (kind) {
    case 13: {
      auto& list = SummonPalette(s.m_nPalette, g_CommonPalette.m_Blocks, g_StageData.m_BlockPalette);
      if (list.empty()) return;
      SummonBlock(scene, x, y, def, CheckedAt(list, s.m_nEntry));
      break;
    }
    case 14: {
      auto& list = SummonPalette(s.m_nPalette, g_CommonPalette.m_Charas, g_StageData.m_CharaPalette);
      if (list.empty()) return;
      const cCharaData& chara = CheckedAt(list, s.m_nEntry);
      // Facing is handed on as 0 for right and 1 for left, so a summoner facing right with the
      // opposite setting gives 1.
      bool right = summoner.m_bFacingRight != 0;
      if (s.m_bOppositeFacing) right = !right;
      const int32_t side = s.m_nSideSource == 1   ? summoner.m_nSide
                           : s.m_nSideSource == 2 ? s.m_nSide
                                                  : chara.m_nSide;
      SummonChara(scene, x, y, side, right ? 0 : 1, def, chara);
      break;
    }
    case 15: {
      auto& list = SummonPalette(s.m_nPalette, g_CommonPalette.m_Items, g_StageData.m_ItemPalette);
      if (list.empty()) return;
      SummonItem(scene, x, y, def, CheckedAt(list, s.m_nEntry));
      break;
    }
    default:
      break;
  }
}
