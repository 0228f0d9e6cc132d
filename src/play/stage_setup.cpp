#include "play/stage_setup.h"

#include <exception>

#include "core/checked.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/random.h"
#include "core/timing.h"
#include "os/clock.h"
#include "os/messages.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "play/display/stage_drawing.h"
#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/objects/item.h"
#include "play/objects/shot.h"
#include "play/placement.h"
#include "play/play_field.h"
#include "play/play_host.h"
#include "play/play_pictures.h"
#include "play/stage_step.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/system_data.h"
#include "scene/cursor.h"
#include "scene/game_manager.h"

const char kStageSetupNoMemory[] = "メモリ不足により、ステージの初期設定に失敗しました！";
const char kStageSetupTooLarge[] = "ステージが破損しているか大きすぎるため、プレイできません！";

namespace {

// Settings of the stage as loaded, without palettes and placements, which
// play never changes.
void RestoreSettings(cStageData& stage, cStageData& copy) {
  stage.CopyValues(copy);
  AssignBackgroundList(stage.m_Backgrounds, copy.m_Backgrounds);
  AssignStageStringList(stage.m_Strings, copy.m_Strings);
  stage.m_OffscreenRules = copy.m_OffscreenRules;
  stage.m_ResultTotals = copy.m_ResultTotals;
}

void SeedRun(cGameScene& scene) {
  cStageRun& run = scene.m_Run;
  if (scene.m_Manager.m_nTitleChoice == 4) {
    run.m_nSeed = static_cast<uint32_t>(g_Replay.m_nSeed);
    g_Replay.m_nDirectionCursor = g_Replay.m_nButtonCursor = 0;
    g_Replay.m_nDirectionUsed = g_Replay.m_nButtonUsed = 0;
  } else {
    run.m_nSeed = scene.m_Host.Time();
    if (g_SystemData.m_bReplayRecording) {
      g_ReplayAltSaveData = g_ReplaySaveData;
      g_ReplayAlt = g_Replay;
      g_ReplaySaveData = g_SaveData;
      g_Replay.Clear();
      g_Replay.m_nSeed = static_cast<int32_t>(run.m_nSeed);
    }
  }
  // Before any object exists, so a replay draws the recorded sequence.
  SeedRandom(run.m_nSeed);
}

// The hero on its placement cell: its class sets it up at the cell's centre,
// then the block position and the definition's spawn offsets for copy 0. A
// restart point moves the definition itself, so later runs of the loaded
// stage start there too.
void InitHero(cPlayer& hero, int32_t id, cCharaData& def, const cSaveData& save) {
  if (save.m_bRestartPoint) def.m_nFacing = save.m_nRestartFacing == 0 ? 1 : 0;  // the definition's 1 is left
  const double cx = (def.m_nCellX + kMapMarginCells) * kCellDots + kCellDots / 2;
  const double cy = (def.m_nCellY + kMapMarginCells) * kCellDots + kCellDots / 2;
  hero.Init(id, def, cx, cy, 0);
  if (save.m_bRestartPoint) {
    def.m_nCellX = static_cast<int16_t>(save.m_nRestartX);
    def.m_nCellY = static_cast<int16_t>(save.m_nRestartY);
  }
  hero.SetBlockPosition(def.m_nCellX, def.m_nCellY);
  const double dx = def.SpawnOffsetX(0, def.m_nFacing);
  const double dy = def.SpawnOffsetY(0, def.m_nFacing);
  hero.m_dX += dx;
  hero.m_dY += dy;
  hero.m_dRight += dx;
  hero.m_dBottom += dy;
  hero.OnMovedX();
  hero.OnMovedY();
  hero.m_Anim.ChangePattern(hero.m_bFloating ? 2 : 0, true);
}

bool AnySide(const cOffscreenRule& r) { return r.m_bLeft || r.m_bRight || r.m_bTop || r.m_bBottom; }

}  // namespace

bool StageMusicWanted(bool bMusic, const cStageData& stage, int32_t playing) {
  const bool same = stage.m_nBgm == playing;
  if (!bMusic) return !same;
  if (stage.m_bKeepBgm && same) return stage.m_nBgm == 0;  // a kept "no music" still stops
  return true;
}

std::vector<int32_t> BuildCharaSubSteps(int32_t b, int32_t n) {
  if (b < 1) b = 1;
  std::vector<int32_t> entries(static_cast<size_t>(b), n > 0 ? 0 : 1);
  if (n <= 0) return entries;
  // A rate of b or more marks every sub-step; a damaged rate would walk
  // billions of steps below one to get there.
  if (n > b) n = b;
  const double step = static_cast<double>(b) / n;
  double pos = 0.0;
  int32_t count = 0;
  while (static_cast<int32_t>(pos) < b) {
    entries[static_cast<size_t>(pos)] = 1;
    ++count;
    pos += step;
  }
  if (count < n) entries.back() = 1;
  return entries;
}

void SetupScrollAxes(cScrollAxis& x, cScrollAxis& y, const cStageData& stage) {
  x.SetStageGeometry(0, stage.m_nWidth);
  x.SetAutoScroll(stage.m_nScrollModeX == 1, stage.m_nAutoScrollSpeedX);
  x.SetLimits(stage.m_nLimitLeft, stage.m_nLimitRight, stage.m_bLimitLeft, stage.m_bLimitRight);
  y.SetStageGeometry(1, stage.m_nHeight);
  y.SetAutoScroll(stage.m_nScrollModeY == 1, stage.m_nAutoScrollSpeedY);
  y.SetLimits(stage.m_nLimitTop, stage.m_nLimitBottom, stage.m_bLimitTop, stage.m_bLimitBottom);
}

bool BuildBlockMap(cBlockMap& map, const cStageData& stage) {
  try {
    if (!map.Resize(stage.m_nWidth, stage.m_nHeight)) return false;
  } catch (const std::exception&) {
    map.Clear();
    return false;
  }
  for (const cBlockData& placed : stage.m_BlockPlacements) {
    // An index outside the map follows the element-access rule (reported,
    // the window closes, cell 0 serves until then).
    cMapCell& cell = map.Write(StageCellIndex(placed.m_nCellX, placed.m_nCellY, map.m_nShift));
    cell.m_Block = placed;
    cell.m_bMet = 0;
  }
  return true;
}

void BindPlayField(cStageRun& run, const cStageData& stage, const cSystemData& system) {
  g_PlayField.m_pScrollX = &run.m_ScrollX;
  g_PlayField.m_pScrollY = &run.m_ScrollY;
  g_PlayField.m_pBlockMap = &g_BlockMap;
  g_PlayField.m_nSubSteps = stage.m_nSubSteps;
  g_PlayField.m_dSubSteps = stage.m_dSubSteps;
  g_PlayField.m_dGravity = stage.m_dGravityPerStep;
  g_PlayField.m_dStageGravity = stage.m_dGravity;
  g_PlayField.m_dMaxSpeed = stage.m_dSpeedLimitPerStep;
  g_PlayField.m_bHitsOnlyOnScreen = stage.m_bCharaContactOption != 0;
  // Projects older than a rule keep the formula they were made with.
  g_PlayField.m_bScrollCarryMode = system.m_bCompat214 != 0;
  g_PlayField.m_bSizeChangeByBox = system.m_bCompat261 != 0;
  g_PlayField.m_bRisingLanding = system.m_bCompat677 != 0;
  g_PlayField.m_bSpanHeightRuleOff = system.m_bCompat733 != 0;
  g_PlayField.m_bColourChange = system.m_bColourChangePalettes != 0;
}

bool SetStage(cGameScene& scene, bool bRestart, bool bMusic) {
  cStageRun& run = scene.m_Run;
  cGameManager& manager = scene.m_Manager;
  cPlayHost& host = scene.m_Host;
  cStageData& stage = g_StageData;
  DebugLogLine("In SetStage");
  // The flows act in this scene from the stage's first trigger on.
  scene.m_Switches = FlowSwitchesOf(g_SystemData);
  scene.ClearCurrent();
  run.m_nFrame = 0;
  run.m_bSetupFailed = 0;

  ClearShots(run);
  run.m_ShotGroups.assign(kGroupCount, {});
  run.m_CharaGroups.assign(kGroupCount, {});
  g_CharaList.Clear();
  g_Players.clear();
  g_ItemList.Clear();

  if (bRestart) {
    // A replay starts again from its file: the stage, the log and the save
    // data as they were recorded. A file that cannot be read again sets
    // nothing up: the scene stays inert until the close.
    if (manager.m_nTitleChoice == 4 &&
        !g_Replay.ReadReplayFile(stage.g_StagePath, stage, g_StageDataCopy, g_SaveData)) {
      DebugLogLine("SetStage: the replay file cannot be read again");
      run.m_bSetupFailed = 1;
      host.PostClose();
      return false;
    }
    RestoreSettings(stage, g_StageDataCopy);
  }

  SeedRun(scene);

  const int32_t hero = stage.FindHeroChara();
  if (stage.m_bCarryIn && !stage.m_CharaPlacements.empty())
    g_SaveData.RestoreCarriedState(0, CheckedAt(stage.m_CharaPlacements, hero));

  if (StageMusicWanted(bMusic, stage, g_SaveData.m_nBgm)) RequestBgm(host, stage.m_nBgm, stage.m_bBgmLoop);
  manager.m_nBgm = 0;

  run.m_nNextCharaId = 0;
  run.m_nNextItemId = 0;

  stage.ApplySpeedLevel(stage.m_nSpeedLevel);
  // The flows' sub-steps are those of the speed level just applied.
  scene.m_nSubSteps = stage.m_nSubSteps;
  BindPlayField(run, stage, g_SystemData);
  // A damaged size would make the row shift and the map size undefined: the
  // stage is refused as a map that cannot be built.
  const bool sized = StageSizeAcceptable(stage.m_nWidth, stage.m_nHeight);
  if (sized) SetupScrollAxes(run.m_ScrollX, run.m_ScrollY, stage);

  if (!BuildBlockMap(g_BlockMap, stage)) {
    if (sized)
      ErrorBox(kStageSetupNoMemory);
    else {
      LogPrintf("stage size %d x %d cannot be played", stage.m_nWidth, stage.m_nHeight);
      ErrorBoxPrintf("%s\n(%d x %d)", kStageSetupTooLarge, stage.m_nWidth, stage.m_nHeight);
    }
    host.PostClose();
    // Nothing below may run on a map that is not there.
    run.m_bSetupFailed = 1;
    return false;
  }

  run.m_nPlayers = 1;
  run.m_bHeroDying = run.m_bHeroFloating = run.m_bHeroFalling = 0;
  run.m_nBlockItemCooldown = 0;
  run.m_pLastItemBlock = nullptr;
  // Characters aim at the hero: their links go with the old run.
  g_CharaList.Clear();
  g_Players.assign(1, cPlayer{});
  g_Players[0].m_pContext = &scene;
  run.m_bHeroPlaced = 0;
  DebugLogLine("A");
  if (!stage.m_CharaPlacements.empty()) {
    cCharaData& def = CheckedAt(stage.m_CharaPlacements, hero);
    InitHero(g_Players[0], run.m_nNextCharaId++, def, g_SaveData);
    run.m_bHeroPlaced = 1;
    if (stage.m_bCarryIn) g_SaveData.RestoreCarriedExtra(0, &g_Players[0].m_nHp, &g_Players[0].m_nSp);
  }
  DebugLogLine("B");

  cPlayer& h = g_Players[0];
  run.m_ScrollX.m_dPosition = h.m_dX - 320 + h.m_nW / 2;
  run.m_ScrollX.Clamp();
  run.m_ScrollY.m_dPosition = h.m_dY - 240 + h.m_nH / 2;
  run.m_ScrollY.Clamp();
  h.UpdateDrawRect();
  if (h.m_CharaData.m_nViewMode != 0)
    SetupSpotlightSurfaces(run, &g_Surfaces[kSlotSpotMask], &g_Surfaces[kSlotSpotStencil]);

  run.m_StageVars.assign(kStageVarCount, 0);
  DebugLogLine("10");

  std::vector<int32_t> itemFlags(stage.m_ItemPlacements.size(), 0);
  DebugLogLine("11");
  for (size_t i = 0; i < stage.m_CharaPlacements.size(); ++i) {
    const cCharaData& chara = stage.m_CharaPlacements[i];
    if (chara.m_nRole == 0) continue;
    int32_t drop = -1;
    if (chara.m_nCarriedItem >= 0) {
      CheckedAt(itemFlags, chara.m_nCarriedItem) = 1;
      drop = run.m_nNextItemId++;
    }
    PlaceStageChara(scene, static_cast<int32_t>(i), chara, drop);
  }
  DebugLogLine("12");
  DebugLogLine("C");
  for (size_t k = 0; k < stage.m_ItemPlacements.size(); ++k)
    if (!itemFlags[k]) PlaceStageItem(scene, static_cast<int32_t>(k), stage.m_ItemPlacements[k]);
  DebugLogLine("D");

  if (!stage.m_CharaPlacements.empty()) {
    const int32_t group = CheckedAt(stage.m_CharaPlacements, hero).m_nSide & (kGroupCount - 1);
    run.m_CharaGroups[static_cast<size_t>(group)].push_back(&g_Players[0]);
  }
  for (cChara& c : g_CharaList) run.m_CharaGroups[static_cast<size_t>(c.m_nGroup)].push_back(&c);

  for (int i = 0; i < 3; ++i)
    run.m_bOffscreenRemove[i] = AnySide(stage.m_OffscreenRules[static_cast<size_t>(i)]);

  run.m_Effects.clear();
  run.m_Transition.ClearTransitionState();
  run.m_ScreenColor.Reset();
  run.m_Pictures.clear();
  ClearPictures();
  run.m_Messages.clear();
  ClearMessageSurfaces();

  run.m_CharaSubSteps = BuildCharaSubSteps(stage.m_nSubSteps, stage.m_nHitTestLevel);
  scene.m_nEndCode = run.m_nBannerCount = run.m_nBannerCount2 = 0;

  if (stage.m_bTimeLimit) {
    run.m_bClockStopped = 0;
    run.m_nTimeLeft = stage.m_nTimeLimit;
  } else {
    run.m_nTimeLeft = kNoTimeLimit;
    run.m_bClockStopped = 1;
  }
  run.m_nElapsedFrames = run.m_nElapsedTime = 0;
  run.m_GroupActive.assign(kActivationGroupCount, 0);
  run.m_nNextStage = run.m_nSubStepIndex = run.m_nSubStepCount = 0;

  g_SaveData.m_nStageScore = 0;
  if (manager.m_nTitleChoice == 4 || (host.FreeStage() && host.LaunchedByEditor())) {
    g_SaveData.m_nTotalScore = 0;
    g_SaveData.m_nTotalTimeLeft = g_SaveData.m_nTotalClearTime = 0;
    g_SaveData.m_nTotalHP = g_SaveData.m_nTotalSP = 0;
  }
  g_SaveData.Snapshot();

  ClearPlayInputHistories();
  g_Cursor.Reset();
  EveryNth(0, 0);

  if (g_ColorDepth.nBits == 8 && lpDDCon) {
    for (int i = 0; i < 256; ++i) g_PaletteSaved[i] = g_Palette[i];
    DDSetPaletteEntries(0, 256, g_PaletteSaved);
  }

  // The presentation paces frames by this rate and divides by it: a stage
  // stored with none runs at 60.
  manager.m_nFps = stage.m_nFps > 0 ? stage.m_nFps : 60;

  // Stage-start trigger 18: the hero, then every character (projects made
  // before the activity refresh came first), or, after a refresh, the
  // characters that have appeared.
  const bool allCharas = g_SystemData.m_bCompat697 != 0;
  if (!allCharas) RefreshActivity(run);
  if (!stage.m_CharaPlacements.empty()) g_Players[0].TriggerFlows(kTriggerStageStart);
  {
    cObjectList<cChara>::cPass pass(g_CharaList);
    for (cChara& c : g_CharaList)
      if (allCharas || c.m_bAppeared) c.TriggerFlows(kTriggerStageStart);
    // cGameScene::ResolveDeath comes with the stage results; a character
    // that leaves here is taken out of its group either way.
    for (cChara& c : g_CharaList)
      if (c.m_bRemoved || c.m_nHp < 1) RemoveChara(run, c);
  }

  RefreshActivity(run);
  run.m_bShowStatus = stage.m_bShowHud;
  if (lpDTCon) SetVirtualBackBuffer(0);
  DebugLogLine("Out SetStage");
  return true;
}
