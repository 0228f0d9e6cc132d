// The records of the generated project: what each global holds before it is
// written, the definitions the palettes and stages share, and the writers
// that need more than SaveFile.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "mkproject/make_project.h"
#include "project/flow_data.h"

class cBlockData;
class cCharaData;
class cItemData;
class cCommonPalette;
class cDatabaseSet;
class cSystemData;
class cWorldMapData;

namespace mkproject {

// The default databases with the picture files that the play scene loads
// without the optional flag named (pictures the project draws itself).
void SetProjectDatabases(cDatabaseSet& set);
void SetProjectSettings(cSystemData& system, const ProjectOptions& options);
void SetProjectCommonPalette(cCommonPalette& palette, const ProjectOptions& options);
// 20x15 map: grass inside water and forest, a road, the two story stages.
void SetProjectWorldMap(cWorldMapData& map);
// A replayable story stage at (x, y), shown only while its show switch is
// on (0: always) and, with a show variable, while that common variable is
// at least 1.
struct StoryArea {
  int32_t x, y;
  const char* name;
  const char* stage;
  int32_t icon, clearSwitch;
  int32_t showSwitch = 0, showVariable = 0;
};
void AddStoryArea(cWorldMapData& map, const StoryArea& area);
// The 6 x 5 map of walking tests (see ProjectOptions::smallMap).
void SetSmallWorldMap(cWorldMapData& map);

// Palette entries: 0 the empty entry, then the project's definitions.
enum eBlockDef {
  kBlockDefGround = 1,
  kBlockDefDirt,
  kBlockDefBrick,
  kBlockDefBonus,
  kBlockDefSpikes,
  kBlockDefCloud,
  kBlockDefCount
};
enum eCharaDef { kCharaDefHero = 1, kCharaDefSlime, kCharaDefBird, kCharaDefCount };
// Entries of the Sound database.
enum eSoundEntry { kSoundJump = 1, kSoundCoin = 2 };
enum eItemDef { kItemDefCoin = 1, kItemDefGoal, kItemDefHeart, kItemDefCount };
void MakeBlockDef(cBlockData& block, int def);
void MakeCharaDef(cCharaData& chara, int def);
// The hero's flows: walking on the arrows, running with button 2 as well,
// jumping on button 1 (higher while it is held). Speeds in tenths of a dot
// per frame, the height in half blocks.
constexpr int16_t kHeroWalkSpeed = 20;
constexpr int16_t kHeroRunSpeed = 40;
constexpr int32_t kHeroJumpHeight = 7;
void AddHeroFlows(cCharaData& hero);
void MakeItemDef(cItemData& item, int def);
// A flow that runs while any of `keys` is held: entries of the key condition,
// directions 0..9, then from 10 "no button" and buttons 1..8.
cFlowData WhileHeld(std::initializer_list<int> keys);
// A flow marked dropped on the bird, and on the heart an item command whose
// nested flow is marked dropped (--dropped-flows).
void AddDroppedFlows(cCharaData& bird, cItemData& heart);

// System.dat for a file version: the members that version registers and the
// lists it stores, nothing else.
bool SaveSystemData(cSystemData& system, const std::string& path, int32_t version);

// Writes one file at the stored path it is given.
using FileWrite = std::function<bool(const std::string& path)>;
// Receives each stage file: its path under data\ and how to write it.
using StageSink = std::function<bool(const std::string& path, const FileWrite& write)>;
// Every stage revision of the project, through `sink` (paths under data\).
bool WriteStages(const ProjectOptions& options, const StageSink& sink);

// The player's files: user_data\Option.dat with music off, a new game in
// story slot 1 and in the challenge file, the empty rankings of the test
// stage. Each goes through `sink` (which may leave it out).
using UserSink = StageSink;
bool WriteUserData(const UserSink& sink);

// Changes the little-endian word at `offset` (negative: from the end).
bool PatchWord(const std::string& path, int64_t offset, uint32_t value);
// Keeps the first `keep` bytes of a file (a longer keep leaves it whole).
bool CutFile(const std::string& path, int64_t keep);

// UTF-8 text into the stored Shift-JIS form.
bool Utf8ToStored(const std::string& utf8, std::string* stored);

}  // namespace mkproject
