#include "mkproject/project_records.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "core/data_record.h"
#include "mkproject/demo_stages.h"
#include "mkproject/project_art.h"
#include "mkproject/project_music.h"
#include "mkproject/project_sounds.h"
#include "os/file_system.h"
#include "os/text_convert.h"
#include "project/command_kinds.h"
#include "project/common_palette.h"
#include "project/database_set.h"
#include "project/system_data.h"
#include "project/world_map_data.h"

namespace mkproject {

bool PatchWord(const std::string& path, int64_t offset, uint32_t value) {
  FILE* f = os::OpenFile(path, "r+b");
  if (!f) return false;
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  bool ok = std::fseek(f, static_cast<long>(offset), offset < 0 ? SEEK_END : SEEK_SET) == 0 &&
            std::fwrite(bytes, 1, 4, f) == 4;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool CutFile(const std::string& path, int64_t keep) {
  std::error_code ec;
  const std::string real = os::ResolvePath(path);
  const auto size = std::filesystem::file_size(real, ec);
  if (ec) return false;
  if (keep >= 0 && static_cast<uint64_t>(keep) < size)
    std::filesystem::resize_file(real, static_cast<uint64_t>(keep), ec);
  return !ec;
}

bool Utf8ToStored(const std::string& utf8, std::string* stored) { return os::Utf8ToCp932(utf8, stored); }

void SetProjectDatabases(cDatabaseSet& set) {
  set.SetDefaults();
  // The play scene loads the dedicated pictures from entry 1, every sword
  // type's two pictures and the effect strips from entry 1; the entries
  // name pictures that the project carries.
  set.CharaExcs()[1].m_sName = "とり";
  set.CharaExcs()[1].m_sPicture = kCharaExcPicture;
  set.SwordTypes()[0].m_sName = "つるぎ";
  set.SwordTypes()[0].m_sPicture = kSwordPicture1;
  set.SwordTypes()[0].m_sPicture2 = kSwordPicture2;
  set.Effects()[1].m_sName = "はじける";
  set.Effects()[1].m_sPicture = kEffectPicture;
  // Entry n of the Sound database plays as sound 16 + n.
  set.Sounds()[1].m_sName = "ジャンプ";
  set.Sounds()[1].m_sFile = kJumpSound;
  set.Sounds().push_back(cSoundData());
  set.Sounds()[kSoundCoin].m_sName = "コイン";
  set.Sounds()[kSoundCoin].m_sFile = kCoinSound;
  set.Bgms().resize(kSongEntry + 1);
  set.Bgms()[kSongEntry].m_sName = "うた";
  set.Bgms()[kSongEntry].m_sFile = kSongFile;
  // Entry 0 of the effect lists means no effect; the loader makes it so.
  set.CharaEffects()[0].m_nKind = 0;
  set.ScrEffects()[0].m_nKind = 0;
}

void SetProjectSettings(cSystemData& system, const ProjectOptions& options) {
  system.SetDefaults();
  system.m_strTitle = options.title.empty() ? std::string("ちいさな冒険") : options.title;
  const std::vector<NamedSound> sounds = MakeSystemSounds();
  for (size_t i = 0; i < system.m_SoundFiles.size() && i < sounds.size(); ++i)
    system.m_SoundFiles[i] = sounds[i].path;
  // The challenge list names the stages "c01-1" on; the small map's
  // project has one listed.
  system.m_nChallengeCount = options.smallMap ? 1 : kDemoChallengeCount;
  system.m_MenuBgm[0] = kSongEntry;  // the title's
  // The labels of the option items in item order (the defaults start at the
  // music, item 1).
  static const char* const kOptionLabels[] = {"パレット",         "BGM",   "SE", "ランキング登録",
                                              "ランキング登録名", "もどる"};
  for (size_t i = 0; i < system.m_OptionMenu.size() && i < std::size(kOptionLabels); ++i)
    system.m_OptionMenu[i].m_strLabel = kOptionLabels[i];
  system.m_bKeepDroppedFlows = options.keepDroppedFlows ? 1 : 0;
  if (options.pauseShowsStage) system.m_bPauseHidesStage = 0;
}

void MakeBlockDef(cBlockData& block, int def) {
  block.Reset();
  block.m_nPictureKind = 0;
  switch (def) {
    case kBlockDefGround:
      block.m_Name = "じめん";
      block.m_nPictureIndex = kChipGround;
      break;
    case kBlockDefDirt:
      block.m_Name = "つち";
      block.m_nPictureIndex = kChipDirt;
      break;
    case kBlockDefBrick:
      block.m_Name = "レンガ";
      block.m_nPictureIndex = kChipBrick;
      break;
    case kBlockDefBonus:
      block.m_Name = "はてな";
      block.m_nPictureIndex = kChipBonus;
      break;
    case kBlockDefSpikes:
      block.m_Name = "トゲ";
      block.m_nPictureIndex = kChipSpikes;
      block.m_nHit = 2;  // deadly to the hero
      break;
    case kBlockDefCloud:
      block.m_Name = "くも";
      block.m_nPictureIndex = kChipCloud;
      break;
    default:
      break;
  }
}

namespace {

// Key-condition entries: direction histories 0..9 (0 neutral, 1 left,
// 2 right, 3 up, 4 down, 5 up-left, 6 down-left, 7 up-right, 8 down-right,
// 9 any), then from entry 10 "no button" and buttons 1..8 (button 1 is the Z key).
constexpr int kKeyLeft = 1, kKeyRight = 2, kKeyUpLeft = 5, kKeyDownLeft = 6, kKeyUpRight = 7,
              kKeyDownRight = 8;
constexpr int kKeyButton1 = 11;

}  // namespace

cFlowData WhileHeld(std::initializer_list<int> keys) {
  cFlowData flow;
  flow.m_nTrigger = 0;   // always
  flow.m_bKeyLevel = 1;  // passes for as long as the keys are down
  cKeyConditionData key;
  key.Reset();
  key.m_nMode = 1;  // one or more
  key.m_bOnPress = 1;
  for (int k : keys) key.m_KeyStates[static_cast<size_t>(k)] = 1;
  flow.m_KeyConditions.push_back(key);
  return flow;
}

void AddHeroFlows(cCharaData& hero) {
  const int kButton2 = kKeyButton1 + 1;
  const struct {
    std::initializer_list<int> keys;
    int8_t direction;  // 2 left, 3 right
  } walks[] = {{{kKeyLeft, kKeyUpLeft, kKeyDownLeft}, 2}, {{kKeyRight, kKeyUpRight, kKeyDownRight}, 3}};
  // A tenth of a second of walking at a time, at once at full speed; let go,
  // the hero slides to a stop by its friction.
  auto walk = [](int8_t direction, int16_t topSpeed) {
    cCommandData move;
    move.m_nCategory = 0;
    move.m_nKind = kCmdStraightMove;
    move.m_nTime = 1;
    NewMoveDefinition(move.m_pMove);
    move.m_pMove->m_nPointMode = 0;  // by direction
    move.m_pMove->m_nDirection = direction;
    move.m_pMove->m_bInertia = 1;
    move.m_pMove->m_nSpeed = 32000;  // the acceleration: the top speed in one sub-step
    move.m_pMove->m_nMaxSpeed = topSpeed;
    move.m_pMove->m_bLockY = 1;  // gravity keeps the vertical
    return move;
  };
  for (const auto& w : walks) {
    cFlowData flow = WhileHeld(w.keys);
    flow.m_Commands.push_back(walk(w.direction, kHeroWalkSpeed));
    hero.m_Flows.push_back(flow);
  }
  cFlowData jump = WhileHeld({kKeyButton1});
  cCommandData command;
  command.m_nCategory = 0;
  command.m_nKind = kCmdJump;
  command.m_Params = {1, 0, kHeroJumpHeight, 0, 0};  // held by the key
  command.m_nSound = kSoundJump;
  jump.m_Commands.push_back(command);
  hero.m_Flows.push_back(jump);
  // Running: a direction with button 2. These come after the walks, so that
  // their higher top speed is the one that holds.
  for (const auto& w : walks) {
    for (int key : w.keys) {
      cFlowData flow = WhileHeld({key, kButton2});
      flow.m_KeyConditions.back().m_nMode = 0;  // the direction and the button
      flow.m_Commands.push_back(walk(w.direction, kHeroRunSpeed));
      hero.m_Flows.push_back(flow);
    }
  }
}

void MakeCharaDef(cCharaData& chara, int def) {
  chara.Reset();
  chara.m_nPictureKind = 1;
  switch (def) {
    case kCharaDefHero:
      chara.m_Name = "主人公";
      chara.m_nRole = 0;
      chara.m_nSide = 0;
      chara.m_nPictureIndex = kCharaHero;
      chara.m_nHitPoints = 3;
      chara.m_nAttack = 1;
      chara.m_bFixedFacing = 0;  // walking turns it
      AddHeroFlows(chara);
      break;
    case kCharaDefSlime:
      chara.m_Name = "スライム";
      chara.m_nPictureIndex = kCharaSlime;
      chara.m_nHitPoints = 1;
      chara.m_nAttack = 1;
      chara.m_nScore = 100;
      {
        // Walks, turning back at walls and gaps, one second a step of the
        // flow, for as long as it lives.
        cFlowData walk;
        walk.m_nTrigger = 0;
        cCommandData move;
        move.m_nCategory = 0;
        move.m_nKind = kCmdGroundTurnMove;
        move.m_nTime = 10;
        NewMoveDefinition(move.m_pMove);
        walk.m_Commands.push_back(move);
        chara.m_Flows.push_back(walk);
      }
      break;
    case kCharaDefBird:
      chara.m_Name = "とり";
      chara.m_nPictureIndex = kCharaBird;
      chara.m_nFlying = 1;
      chara.m_nHitPoints = 1;
      chara.m_nAttack = 1;
      chara.m_nScore = 200;
      break;
    default:
      break;
  }
}

void MakeItemDef(cItemData& item, int def) {
  item.Reset();
  item.m_nPictureKind = 2;
  switch (def) {
    case kItemDefCoin:
      item.m_Name = "コイン";
      item.m_nPictureIndex = kItemCoin;
      item.m_nTakeSound = kSoundCoin;
      break;
    case kItemDefGoal: {
      item.m_Name = "ゴール";
      item.m_nPictureIndex = kItemGoal;
      // Taking the flag clears the stage.
      cCommandData clear;
      clear.m_nCategory = 1;
      clear.m_nKind = kItemCmdStageClear;
      clear.m_Params.assign(9, 0);
      item.m_Commands.push_back(clear);
      break;
    }
    case kItemDefHeart:
      item.m_Name = "ハート";
      item.m_nPictureIndex = kItemHeart;
      break;
    default:
      break;
  }
}

void AddDroppedFlows(cCharaData& bird, cItemData& heart) {
  // A test flow: the bird flies up now and then.
  cFlowData test;
  test.m_nID = 90;
  test.m_bDropped = 1;
  test.m_nTrigger = 0;
  cCommandData move;
  move.m_nCategory = 0;
  move.m_nKind = kCmdStraightMove;
  move.m_nTime = 5;
  NewMoveDefinition(move.m_pMove);
  move.m_pMove->m_nDirection = 6;  // up
  test.m_Commands.push_back(move);
  bird.m_Flows.push_back(test);

  // The heart hands its taker a flow of the same kind.
  cCommandData change;
  change.m_nCategory = 1;
  change.m_nKind = kItemCmdFlowChange;
  cFlowData given = test;
  given.m_nID = 91;
  change.m_Flows.push_back(given);
  heart.m_Commands.push_back(change);
}

void SetProjectCommonPalette(cCommonPalette& palette, const ProjectOptions& options) {
  palette.m_Blocks.assign(kBlockDefCount, cBlockData());
  for (int i = 0; i < kBlockDefCount; ++i) MakeBlockDef(palette.m_Blocks[i], i);
  palette.m_Charas.assign(kCharaDefCount, cCharaData());
  for (int i = 0; i < kCharaDefCount; ++i) MakeCharaDef(palette.m_Charas[i], i);
  palette.m_Items.assign(kItemDefCount, cItemData());
  for (int i = 0; i < kItemDefCount; ++i) MakeItemDef(palette.m_Items[i], i);
  // Entry 0 is the empty entry whatever a file holds.
  palette.m_Blocks[0].Reset();
  palette.m_Charas[0].Reset();
  palette.m_Items[0].Reset();
  if (options.droppedFlows) AddDroppedFlows(palette.m_Charas[kCharaDefBird], palette.m_Items[kItemDefHeart]);
}

namespace {

// A blank area at a place, with its name.
cWorldArea NewArea(int32_t x, int32_t y, const char* name) {
  cWorldArea area;
  area.Reset();
  area.m_nX = x;
  area.m_nY = y;
  area.m_strName = name;
  return area;
}

}  // namespace

void AddStoryArea(cWorldMapData& map, const StoryArea& a) {
  cWorldArea area = NewArea(a.x, a.y, a.name);
  cWorldStageEntry& entry = area.m_Stages[0];
  entry.m_nKind = kWorldEntryStage;
  entry.m_nIcon = a.icon;
  entry.m_nClearSwitch = a.clearSwitch;
  entry.m_bReplay = 1;
  entry.m_nShowSwitch = a.showSwitch;
  if (a.showVariable != 0) {
    entry.m_nShowVariable = a.showVariable;
    entry.m_nShowValue = 1;
    entry.m_nShowCompare = kWorldAtLeast;
  }
  entry.m_strTitle = a.name;
  entry.m_strStage = a.stage;
  map.m_Areas.push_back(area);
}

void SetProjectWorldMap(cWorldMapData& map) {
  map.SetDefaults();
  map.m_strName = "はじまりの島";
  enum { kWater = 0, kForest = 1, kMountain = 2, kRoad = 5, kGrass = 6, kFlowers = 9 };
  for (int32_t y = 0; y < map.m_nHeight; ++y)
    for (int32_t x = 0; x < map.m_nWidth; ++x) {
      int32_t t = kGrass;
      if (x == 0 || y == 0 || x == map.m_nWidth - 1 || y == map.m_nHeight - 1)
        t = kWater;
      else if (y <= 2 || y >= 12)
        t = (x + y) % 3 ? kForest : kMountain;
      else if ((x * 7 + y * 3) % 11 == 0)
        t = kFlowers;
      map.CellAt(x, y) = t;
    }
  for (int32_t x = 5; x <= 14; ++x) map.CellAt(x, 7) = kRoad;
  // On the road west of the first stage: a new story opens on the map.
  map.m_nStartX = 7;
  map.m_nStartY = 7;

  map.m_Areas.clear();
  AddStoryArea(map, {9, 7, "草原", kTestStage, 0, 1});
  AddStoryArea(map, {13, 7, "丘", kSecondStage, 1, 2});
  AddDemoAreas(map);
}

void SetSmallWorldMap(cWorldMapData& map) {
  map.SetDefaults();
  map.m_strName = "小島";
  enum { kWater = 0, kRoad = 5, kGrass = 6 };
  map.SetSize(6, 5);
  // Row 2 reaches the west edge, so the hero can stand in column 0.
  static const char* const kRows[] = {"WWWWWW", "WGGGGW", "GRRRGW", "WGGGGW", "WWWWWW"};
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      const char c = kRows[y][x];
      map.CellAt(x, y) = c == 'W' ? kWater : c == 'R' ? kRoad : kGrass;
    }
  map.m_nStartX = 1;
  map.m_nStartY = 2;

  struct Entry {
    int32_t kind;
    const char* stage;
    int32_t icon, clearSwitch, manual, replay, showSwitch;
    const char* title;
  };
  const struct {
    int32_t x, y;
    const char* name;
    Entry entry;
  } areas[] = {
      {3, 2, "草原", {kWorldEntryStage, kTestStage, 0, 1, 0, 0, 0, "草原"}},
      {1, 1, "岩", {kWorldEntryWall, "", 2, 0, 0, 0, 0, ""}},
      // Shown only once switch 5 is on: until then the grass decides.
      {2, 3, "門", {kWorldEntryWall, "", 2, 0, 0, 0, 5, ""}},
      {4, 1, "丘", {kWorldEntryStage, kSecondStage, 1, 2, 1, 1, 0, "丘"}},
      // Placed by an older editor off the grid: never reached, never drawn.
      {-4, 2, "沖", {kWorldEntryStage, kSecondStage, 1, 3, 0, 0, 0, "沖"}},
  };
  map.m_Areas.clear();
  for (const auto& a : areas) {
    cWorldArea area = NewArea(a.x, a.y, a.name);
    cWorldStageEntry& entry = area.m_Stages[0];
    entry.m_nKind = a.entry.kind;
    entry.m_nIcon = a.entry.icon;
    entry.m_nClearSwitch = a.entry.clearSwitch;
    entry.m_bDone = a.entry.manual;
    entry.m_bReplay = a.entry.replay;
    entry.m_nShowSwitch = a.entry.showSwitch;
    entry.m_strTitle = a.entry.title;
    entry.m_strStage = a.entry.stage;
    map.m_Areas.push_back(area);
  }
}

namespace {

void WriteTexts(cDataFile* file, const std::vector<std::string>& list) {
  file->WriteU32(static_cast<uint32_t>(list.size()));
  for (const auto& s : list) WriteDataString(file, s);
}

}  // namespace

bool SaveSystemData(cSystemData& system, const std::string& path, int32_t version) {
  if (version == kCurrentDataVersion) return system.SaveFile(path);
  // The head, the members and every sub-record are registered for the
  // version; the lists that version does not store are left out.
  const int32_t saved = g_DataVersion;
  g_DataVersion = version;
  cDataFile* file = OpenDataFileWrite(path);
  bool ok = file != nullptr;
  if (ok) {
    system.ClampMusicNumbers();
    system.cDataRecord::Save(file);
    WriteValueList(file, system.m_CarryFlags);
    if (version >= kCarryResetFlagsFrom) WriteValueList(file, system.m_CarryResetFlags);
    WriteRecordList(file, system.m_StatusItems);
    WriteValueList(file, system.m_Lives);
    if (version >= kUnlimitedLivesFrom) WriteValueList(file, system.m_UnlimitedLives);
    if (version >= kRankingsFrom) WriteRecordList(file, system.m_Rankings);
    WriteTexts(file, system.m_Texts);
    WriteTexts(file, system.m_SoundFiles);
    WriteValueList(file, system.m_MenuBgm);
    if (version >= kMenuBgmLoopFrom) WriteValueList(file, system.m_MenuBgmLoop);
    WriteRecordList(file, system.m_TitleMenu);
    WriteRecordList(file, system.m_MapMenu);
    WriteRecordList(file, system.m_OptionMenu);
    if (version >= kRankingModeTextsFrom) WriteTexts(file, system.m_RankingModeTexts);
    WriteRecordList(file, system.m_IniKeys);
    ok = CloseDataFile(file);
  }
  g_DataVersion = saved;
  system.RegisterMembers(g_DataVersion);
  for (auto* list : {&system.m_TitleMenu, &system.m_MapMenu, &system.m_OptionMenu})
    for (auto& item : *list) item.RegisterMembers(g_DataVersion);
  for (auto& item : system.m_StatusItems) item.RegisterMembers(g_DataVersion);
  for (auto& item : system.m_Rankings) item.RegisterMembers(g_DataVersion);
  for (auto& item : system.m_IniKeys) item.RegisterMembers(g_DataVersion);
  return ok;
}

}  // namespace mkproject
