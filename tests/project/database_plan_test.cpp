// Database entries read with their copy plans give what registering each
// record gives: files of several versions, whole and cut short anywhere, read
// into new records; compared by what the records then write.
#include <gtest/gtest.h>

#include <string>

#include "database_fixtures.h"
#include "project/anime_data.h"
#include "project/bgm_data.h"
#include "project/chara_effect_data.h"
#include "project/chara_exc_data.h"
#include "project/effect_data.h"
#include "project/picture_data.h"
#include "project/scr_effect_data.h"
#include "project/sound_data.h"
#include "project/sword_type_data.h"

namespace {

std::string Written(cDataRecord& r) {
  cDataFile* out = OpenMemoryFileWrite();
  r.Save(out);
  std::string bytes;
  CloseMemoryFileWrite(out, &bytes);
  std::string dump;
  r.DumpMembers(dump);
  return bytes + dump;
}

// Every plain byte and every string made distinct, so that a value read into
// the wrong place or not at all shows.
void Fill(cDataRecord& r) {
  uint8_t k = 1;
  for (const auto& e : r.Members()) {
    auto* p = static_cast<unsigned char*>(e.address);
    for (size_t b = 0; b < static_cast<size_t>(e.width) * static_cast<size_t>(e.count); ++b) p[b] = k++;
  }
  int j = 0;
  for (const auto& s : r.Strings()) *s.address = "s" + std::to_string(j++);
}

template <typename R>
void ExpectPlansReadAsRegistering() {
  R source;
  Fill(source);
  for (int32_t version : {kCurrentDataVersion, 300, 200, 150, 100, 50}) {
    std::string whole;
    {
      db_test::VersionScope scope(version);
      whole = Written(source);
    }
    for (size_t cut = 0; cut <= whole.size(); cut += 3) {
      SCOPED_TRACE(std::string(typeid(R).name()) + " version " + std::to_string(version) + " cut " +
                   std::to_string(cut));
      std::string got[2];
      for (int plans : {0, 1}) {
        record_plan::g_bUsePlans = plans == 1;
        R loaded;
        cDataFile* in = OpenMemoryFileRead(whole.data(), cut, true);
        loaded.Load(in);
        got[plans] = CloseDataFile(in) ? "read " : "failed ";
        got[plans] += Written(loaded);
      }
      record_plan::g_bUsePlans = true;
      ASSERT_EQ(got[1], got[0]);
    }
  }
}

TEST(DatabasePlanTest, EveryEntryReadsAsRegisteringWould) {
  g_DataVersion = kCurrentDataVersion;
  ExpectPlansReadAsRegistering<cAnimeFrameData>();
  ExpectPlansReadAsRegistering<cAnimeData>();
  ExpectPlansReadAsRegistering<cAnimeSetData>();
  ExpectPlansReadAsRegistering<cCharaEffectData>();
  ExpectPlansReadAsRegistering<cScrEffectData>();
  ExpectPlansReadAsRegistering<cCharaExcData>();
  ExpectPlansReadAsRegistering<cEffectData>();
  ExpectPlansReadAsRegistering<cPictureData>();
  ExpectPlansReadAsRegistering<cBgmData>();
  ExpectPlansReadAsRegistering<cSoundData>();
  ExpectPlansReadAsRegistering<cSwordTypeData>();
}

}  // namespace
