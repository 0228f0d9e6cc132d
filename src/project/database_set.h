// The ten databases of a project ("data\database"), their defaults, and the
// frame-timing tables that the play objects read once they are loaded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "project/anime_data.h"
#include "project/bgm_data.h"
#include "project/chara_effect_data.h"
#include "project/chara_exc_data.h"
#include "project/effect_anim.h"
#include "project/effect_data.h"
#include "project/picture_data.h"
#include "project/scr_effect_data.h"
#include "project/sound_data.h"
#include "project/sword_type_data.h"

// The lists in their file order.
enum eDatabaseList : int32_t {
  kDbAnimeSet = 0,
  kDbAnime,
  kDbCharaExc,
  kDbSwordType,
  kDbEffect,
  kDbCharaEffect,
  kDbScrEffect,
  kDbPicture,
  kDbSound,
  kDbBgm,
  kDatabaseFileCount
};

// Stored path of each database file, in list order (from g_DataPaths).
const std::string& DatabaseFilePath(eDatabaseList list);

class cDatabaseSet : public cDataRecord {
 public:
  cDatabaseSet();
  void RegisterMembers(int32_t version) override;  // no members
  // Every list emptied and given its default entries.
  void SetDefaults();
  // Reads the ten files in order over what the lists hold; false (after the
  // error box) at the first file that does not open.
  bool LoadDatabases();
  // Entry 0 of both effect lists means "no effect" whatever was stored.
  void ZeroEffectEntryKinds();
  // Fills the two working lists with copies of the effect lists.
  void MakeEffectWorkingCopies();

  std::vector<cAnimeSetData>& AnimeSets() { return m_AnimeSets; }
  std::vector<cAnimeData>& Animes() { return m_Animes; }
  std::vector<cCharaExcData>& CharaExcs() { return m_CharaExcs; }
  std::vector<cSwordTypeData>& SwordTypes() { return m_SwordTypes; }
  std::vector<cEffectData>& Effects() { return m_Effects; }
  std::vector<cCharaEffectData>& CharaEffects() { return m_CharaEffects; }
  std::vector<cScrEffectData>& ScrEffects() { return m_ScrEffects; }
  std::vector<cPictureData>& Pictures() { return m_Pictures; }
  std::vector<cSoundData>& Sounds() { return m_Sounds; }
  std::vector<cBgmData>& Bgms() { return m_Bgms; }
  std::vector<cCharaEffectData>& CharaEffectsWork() { return m_CharaEffectsWork; }
  std::vector<cScrEffectData>& ScrEffectsWork() { return m_ScrEffectsWork; }

  const std::vector<cAnimeSetData>& AnimeSets() const { return m_AnimeSets; }
  const std::vector<cAnimeData>& Animes() const { return m_Animes; }
  const std::vector<cCharaExcData>& CharaExcs() const { return m_CharaExcs; }
  const std::vector<cSwordTypeData>& SwordTypes() const { return m_SwordTypes; }
  const std::vector<cEffectData>& Effects() const { return m_Effects; }
  const std::vector<cCharaEffectData>& CharaEffects() const { return m_CharaEffects; }
  const std::vector<cScrEffectData>& ScrEffects() const { return m_ScrEffects; }
  const std::vector<cPictureData>& Pictures() const { return m_Pictures; }
  const std::vector<cSoundData>& Sounds() const { return m_Sounds; }
  const std::vector<cBgmData>& Bgms() const { return m_Bgms; }
  const std::vector<cCharaEffectData>& CharaEffectsWork() const { return m_CharaEffectsWork; }
  const std::vector<cScrEffectData>& ScrEffectsWork() const { return m_ScrEffectsWork; }

  // Entry count of one of the ten lists (0 for a number outside them).
  // Inline: the checks of every placed character ask it for constant lists,
  // which then come down to the list's own length.
  int32_t Count(eDatabaseList list) const {
    switch (list) {
      case kDbAnimeSet:
        return SizeOf(m_AnimeSets);
      case kDbAnime:
        return SizeOf(m_Animes);
      case kDbCharaExc:
        return SizeOf(m_CharaExcs);
      case kDbSwordType:
        return SizeOf(m_SwordTypes);
      case kDbEffect:
        return SizeOf(m_Effects);
      case kDbCharaEffect:
        return SizeOf(m_CharaEffects);
      case kDbScrEffect:
        return SizeOf(m_ScrEffects);
      case kDbPicture:
        return SizeOf(m_Pictures);
      case kDbSound:
        return SizeOf(m_Sounds);
      case kDbBgm:
        return SizeOf(m_Bgms);
      default:
        return 0;
    }
  }

 private:
  friend struct cDatabaseListTable;
  template <typename T>
  static int32_t SizeOf(const std::vector<T>& list) {
    return static_cast<int32_t>(list.size());
  }
  std::vector<cAnimeSetData> m_AnimeSets;
  std::vector<cAnimeData> m_Animes;
  std::vector<cCharaExcData> m_CharaExcs;
  std::vector<cSwordTypeData> m_SwordTypes;
  std::vector<cEffectData> m_Effects;
  std::vector<cCharaEffectData> m_CharaEffects;
  std::vector<cScrEffectData> m_ScrEffects;
  std::vector<cPictureData> m_Pictures;
  std::vector<cSoundData> m_Sounds;
  std::vector<cBgmData> m_Bgms;
  std::vector<cCharaEffectData> m_CharaEffectsWork;
  std::vector<cScrEffectData> m_ScrEffectsWork;
};

extern cDatabaseSet g_DatabaseSet;

// Loads g_DatabaseSet.
bool LoadDatabases();

// List readers: u32 count, the list resized to it (added entries copy the
// reader's default, entries past it go, entries already there are loaded
// over), then each entry's Load. A count the file cannot hold fails the file.
void ReadAnimeSetList(std::vector<cAnimeSetData>& list, cDataFile* file);
void ReadAnimeList(std::vector<cAnimeData>& list, cDataFile* file);
void ReadCharaExcList(std::vector<cCharaExcData>& list, cDataFile* file);
void ReadSwordTypeList(std::vector<cSwordTypeData>& list, cDataFile* file);
void ReadEffectList(std::vector<cEffectData>& list, cDataFile* file);
void ReadCharaEffectList(std::vector<cCharaEffectData>& list, cDataFile* file);
void ReadScrEffectList(std::vector<cScrEffectData>& list, cDataFile* file);
void ReadPictureList(std::vector<cPictureData>& list, cDataFile* file);
void ReadSoundList(std::vector<cSoundData>& list, cDataFile* file);
void ReadBgmList(std::vector<cBgmData>& list, cDataFile* file);

// Open, read, strip CR, close; false when the file does not open or is
// damaged (what was read stays in the list).
bool LoadCharaEffectFile(std::vector<cCharaEffectData>& list, const std::string& path);
bool LoadScrEffectFile(std::vector<cScrEffectData>& list, const std::string& path);
bool LoadPictureFile(std::vector<cPictureData>& list, const std::string& path);
bool LoadSoundFile(std::vector<cSoundData>& list, const std::string& path);
bool LoadBgmFile(std::vector<cBgmData>& list, const std::string& path);

// Writes one database file (version head, count, each entry's body); the
// player never writes its databases, the test and project tools do.
template <typename T>
bool SaveDatabaseFile(std::vector<T>& list, const std::string& path) {
  cDataFile* file = OpenDataFileWrite(path);
  if (!file) return false;
  WriteRecordList(file, list);
  return CloseDataFile(file);
}

// One entry of a frame-timing table.
struct cFrameTimingEntry {
  int32_t m_nPattern = 0;   // picture pattern; -4 ends a table, -2 ends table 0
  int32_t m_nDuration = 0;  // frames
  int32_t m_nFlag = 0;      // repeat flag
  bool operator==(const cFrameTimingEntry&) const = default;
};
using cFrameTimingTable = std::vector<cFrameTimingEntry>;

extern std::vector<cFrameTimingTable> g_AnimeFrameTables;
extern std::vector<cFrameTimingTable> g_EffectFrameTables;

// One table per animation / effect of the set, each closed by an end entry.
void BuildAnimeFrameTables(std::vector<cFrameTimingTable>& tables, const cDatabaseSet& set = g_DatabaseSet);
void BuildEffectFrameTables(std::vector<cFrameTimingTable>& tables, const cDatabaseSet& set = g_DatabaseSet);

// Both vectors made as long as the effect list (new elements zeroed), then
// element i prepared forward from the list and in reverse from its working
// copy.
void BuildCharaEffectTables(std::vector<cCharaEffectAnim>& forward, std::vector<cCharaEffectAnim>& reverse,
                            cDatabaseSet& set = g_DatabaseSet);
void BuildScrEffectTables(std::vector<cScreenEffectAnim>& forward, std::vector<cScreenEffectAnim>& reverse,
                          cDatabaseSet& set = g_DatabaseSet);
