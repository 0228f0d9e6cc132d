// Writes the seed corpus of one fuzz target into the folder given: the files
// the program itself writes for that kind, and a few older or edge forms.
// Called as seeds-<target> (one program, linked under each name).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/input/key_config.h"
#include "project/common_palette.h"
#include "project/database_set.h"
#include "project/option_data.h"
#include "project/ranking_data.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "project/world_map_data.h"

namespace {

// Records are written at `version`: every nested record takes that layout.
template <typename T>
void Write(T& record, const char* name, int32_t version = kCurrentDataVersion) {
  // The version is a global that nested records see too, so it is set around the whole save and
  // put back, or records handled between two calls would still see the old layout.
  g_DataVersion = version;
  // A failed write is only reported: the seeds after it are still tried and the exit status stays
  // 0.
  if (!record.SaveFile(name)) std::fprintf(stderr, "seeds: cannot write %s\n", name);
  g_DataVersion = kCurrentDataVersion;
}

// `list` is a pointer to the accessor of one database, so a single function serves the ten
// database targets.
template <typename T>
void WriteDatabase(std::vector<T>& (cDatabaseSet::*list)()) {
  cDatabaseSet set;
  set.SetDefaults();
  SaveDatabaseFile((set.*list)(), "default.dat");
  // This refers to the set's own list, so the cut to one entry must come after default.dat is
  // saved. A list with no default entries is left alone, and one.dat is then as empty as
  // default.dat.
  auto& entries = (set.*list)();
  if (!entries.empty()) entries.resize(1);
  SaveDatabaseFile(entries, "one.dat");
}

void SaveSeeds() {
  cSaveData d;
  Write(d, "new-game.dat");
  // The carry flags sit in the global system data, not in `d`, and are set before
  // StoreCarriedState is called.
  g_SystemData.m_CarryFlags.assign(kSavedFlagCount, 1);
  cCharaData hero;
  // One flow with one condition gives the nested lists something to hold.
  hero.m_Flows.resize(1);
  hero.m_Flows[0].m_Conditions.resize(1);
  d.StoreCarriedState(0, hero, 10, 2, 1, 0, 1, 300, 3, 1);
  d.RecordBest("stage1.", 500);
  d.SetStageKey("stage1-1.stg4");
  Write(d, "played.dat");
  // The same played state again, so these files differ from played.dat by their layout version
  // only.
  Write(d, "v400.dat", 400);
  Write(d, "v160.dat", 160);
}

void OptionSeeds() {
  cOptionData o;
  Write(o, "default.dat");
  o.m_nRankingMode = 3;
  o.m_strRankingName = "ABC";
  Write(o, "named.dat");
}

void ReplaySeeds() {
  cReplayData r;
  Write(r, "empty.dat");
  r.m_nSeed = 12345;
  // The first value goes 0 to 5, ten frames each; the second is 1 on frames 0, 3, 6 and so on, 20
  // of the 60. The pair therefore never stays the same for more than two frames.
  for (int i = 0; i < 60; ++i)
    r.RecordFrame(static_cast<uint16_t>(i / 10), static_cast<uint16_t>(i % 3 == 0));
  Write(r, "run.dat");
}

void RankingSeeds() {
  cRankingData r;
  Write(r, "default.rkg");
  r.m_Lists[0].Insert("ABC", 900);
  r.m_Lists[2].Insert("xyz", 6543);
  // Index 2 was used above, so this can only cut: lists 0 to 2 stay, with both inserted entries,
  // and later ones go.
  r.m_Lists.resize(3);
  Write(r, "v180.rkg", 180);
}

void SystemSeeds() {
  cSystemData s;
  Write(s, "default.dat");
  Write(s, "v290.dat", 290);
  Write(s, "v160.dat", 160);
}

void WorldMapSeeds() {
  cWorldMapData m;
  Write(m, "default.dat");
  cWorldArea area;
  // Reset comes before the fields are set, so that it cannot undo them.
  area.Reset();
  area.m_nX = 9;
  area.m_nY = 7;
  area.m_Stages[0].m_strStage = "data\\stg4\\Test.stg4";
  m.m_Areas.push_back(area);
  Write(m, "area.dat");
  Write(m, "v208.dat", 208);
}

void PaletteSeeds() {
  cCommonPalette p;
  p.Validate();
  Write(p, "default.cplt4");
  // Entry 1 of both lists is used from here on, so each must already hold at least two entries.
  p.m_Charas[1].m_Flows.resize(1);
  p.m_Charas[1].m_Flows[0].m_Conditions.resize(1);
  p.m_Items[1].m_Commands.resize(1);
  Write(p, "flows.cplt4");
}

void KeyConfigSeeds() {
  KeyConfig k;
  DefaultKeyConfig(&k);
  // Key settings are one block of kKeyConfigBytes, not a record with SaveFile, so Write and its
  // version do not apply.
  uint8_t bytes[kKeyConfigBytes];
  EncodeKeyConfig(k, bytes);
  FILE* f = std::fopen("default.dat", "wb");
  if (!f) return;
  std::fwrite(bytes, 1, sizeof bytes, f);
  std::fclose(f);
}

void StageSeeds() {
  auto stage = std::make_unique<cStageData>();
  stage->Reset();
  Write(*stage, "reset.stg4");
  stage->m_CharaPlacements.resize(1);
  stage->m_CharaPlacements[0].m_nRole = 0;
  stage->m_CharaPlacements[0].m_nPictureIndex = 1;
  stage->m_BlockPlacements.resize(2);
  Write(*stage, "hero.stg4");
  Write(*stage, "v173.stg4", 173);
  Write(*stage, "v154.stg4", 154);
}

// The keys must match the names the program is linked under, less "seeds-"; main treats an unknown
// key as a target without seeds.
const std::map<std::string, std::function<void()>>& Seeders() {
  static const std::map<std::string, std::function<void()>> seeders = {
      {"fuzz_save_data", SaveSeeds},
      {"fuzz_option_data", OptionSeeds},
      {"fuzz_replay_data", ReplaySeeds},
      {"fuzz_ranking_data", RankingSeeds},
      {"fuzz_system_data", SystemSeeds},
      {"fuzz_world_map", WorldMapSeeds},
      {"fuzz_common_palette", PaletteSeeds},
      {"fuzz_key_config", KeyConfigSeeds},
      {"fuzz_stage_file", StageSeeds},
      {"fuzz_db_anime_set", [] { WriteDatabase(&cDatabaseSet::AnimeSets); }},
      {"fuzz_db_anime", [] { WriteDatabase(&cDatabaseSet::Animes); }},
      {"fuzz_db_chara_exc", [] { WriteDatabase(&cDatabaseSet::CharaExcs); }},
      {"fuzz_db_sword_type", [] { WriteDatabase(&cDatabaseSet::SwordTypes); }},
      {"fuzz_db_effect", [] { WriteDatabase(&cDatabaseSet::Effects); }},
      {"fuzz_db_chara_effect", [] { WriteDatabase(&cDatabaseSet::CharaEffects); }},
      {"fuzz_db_scr_effect", [] { WriteDatabase(&cDatabaseSet::ScrEffects); }},
      {"fuzz_db_picture", [] { WriteDatabase(&cDatabaseSet::Pictures); }},
      {"fuzz_db_sound", [] { WriteDatabase(&cDatabaseSet::Sounds); }},
      {"fuzz_db_bgm", [] { WriteDatabase(&cDatabaseSet::Bgms); }},
  };
  return seeders;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: seeds-<target> corpus-folder\n");
    return 2;
  }
  std::string self = argv[0];
  // "out/seeds-fuzz_db_bgm" becomes "seeds-fuzz_db_bgm", and the key looked up is "fuzz_db_bgm".
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  self = self.substr(self.find_last_of('/') + 1);
  const std::string prefix = "seeds-";
  if (self.compare(0, prefix.size(), prefix) != 0) return 2;
  auto it = Seeders().find(self.substr(prefix.size()));
  if (it == Seeders().end()) return 0;  // a target without generated seeds
  // The seeders write bare file names, so the corpus folder must exist and be the current one
  // before they run.
  if (::chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  // Sets the data version and log the seeders rely on, so it has to come before the call.
  kvfuzz::Init();
  it->second();
  return 0;
}
