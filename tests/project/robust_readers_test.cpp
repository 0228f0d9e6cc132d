// Every reader against damaged copies of files the program writes: each file
// cut at every length, and each 4-byte window set to 0xFFFFFFFF (so every
// count and string length in it becomes as large as it can be). A load may
// fail or succeed; it must not crash, and what it allocates stays within a
// small multiple of the file's size.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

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
#include "save_fixtures.h"

// ---------------------------------------------------------------- counting heap

namespace {

// Bytes handed out through the operators below and not yet freed, and the highest value that count
// has reached since LoadBounded last set it. Both are atomic because any thread of the program may
// allocate.
std::atomic<int64_t> g_Live{0};
std::atomic<int64_t> g_Peak{0};
constexpr size_t kHead = 16;  // keeps the block aligned for any type

// Puts a 16-byte head in front of the block and stores the requested size there, so CountedFree
// can tell how much to take off. The caller gets the address after the head. Only the requested
// bytes are counted: a request for 100 bytes mallocs 116 and adds 100.
void* CountedAlloc(size_t n) {
  void* p = std::malloc(n + kHead);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  int64_t now = g_Live.fetch_add(static_cast<int64_t>(n)) + static_cast<int64_t>(n);
  int64_t peak = g_Peak.load();
  // Raises the peak to `now`. A failed exchange loads the current peak into `peak`, so the loop
  // ends either when this thread has stored its value or when another has stored one at least as
  // high.
  while (now > peak && !g_Peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(p) + kHead;
}

// Steps back from the caller's address to the head, so it may only get blocks that CountedAlloc
// made, or null, which delete has to accept.
void CountedFree(void* q) {
  if (!q) return;
  void* p = static_cast<char*>(q) - kHead;
  g_Live.fetch_sub(static_cast<int64_t>(*static_cast<size_t*>(p)));
  std::free(p);
}

}  // namespace

// These replace the global operators for the whole test program, so what the readers and their
// containers take through new is counted; direct malloc calls are not. They must be replaced
// together: a block without the head given to CountedFree would make it read and free a wrong
// address.
void* operator new(size_t n) { return CountedAlloc(n); }
void* operator new[](size_t n) { return CountedAlloc(n); }
// The nothrow forms must report failure with null, so the exception from CountedAlloc stops here;
// letting it out of a noexcept function would end the program.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }

namespace {

using namespace save_test;

// What a load may take above what it held before: the file's bytes a few
// dozen times over (records keep a registration table per element), and a
// fixed amount for the default elements a reader builds.
constexpr int64_t kPerFileByte = 64;
constexpr int64_t kFixed = 64 * 1024;

// One kind of file: `make` builds a sample and returns its bytes, and `load` is then run many
// times on altered copies of them.
struct FileKind {
  const char* name;
  std::function<Bytes()> make;
  // Loads the bytes into a fresh record; true when the load succeeded.
  std::function<bool(const Bytes&)> load;
  // The reader reads to the end, so every cut must fail.
  bool cutsFail = true;
};

// The verdict comes from CloseDataFile and not from Load, so the file has to be closed even after
// a bad read. The record is freed on return, so its memory does not count against the next load.
template <typename T>
bool LoadRecord(const Bytes& b) {
  auto record = std::make_unique<T>();
  cDataFile* f = OpenMemoryFileRead(b.data(), b.size(), true);
  record->Load(f);
  return CloseDataFile(f);
}

// Goes through a real file because SaveFile takes a path. The kinds that use this share one name,
// so the bytes must be read back before the next kind is made.
template <typename T>
Bytes SavedBytes(T& record) {
  const std::string path = "made.dat";
  EXPECT_TRUE(record.SaveFile(path));
  return kvtest::ReadBytes(path);
}

// Describes a database file. `list` is a member function of cDatabaseSet that picks the list to
// save with its default entries, and `read` is the matching list reader; T, deduced from `list`,
// ties the two together.
template <typename T, typename Reader>
FileKind DatabaseKind(const char* name, std::vector<T>& (cDatabaseSet::*list)(), Reader read) {
  return FileKind{name,
                  [list] {
                    cDatabaseSet set;
                    set.SetDefaults();
                    EXPECT_TRUE(SaveDatabaseFile((set.*list)(), "db.dat"));
                    return kvtest::ReadBytes("db.dat");
                  },
                  [read](const Bytes& b) {
                    std::vector<T> entries;
                    cDataFile* f = OpenMemoryFileRead(b.data(), b.size(), true);
                    read(entries, f);
                    return CloseDataFile(f);
                  }};
}

std::vector<FileKind> Kinds() {
  std::vector<FileKind> kinds;
  kinds.push_back({"save data",
                   [] {
                     cSaveData d;
                     g_SystemData.m_CarryFlags.assign(25, 1);
                     cCharaData hero;
                     hero.m_Name = "hero";
                     hero.m_Conditions.resize(1);
                     hero.m_Flows.resize(1);
                     hero.m_Flows[0].m_Conditions.resize(1);
                     d.StoreCarriedState(0, hero, 1, 2, 3, 0, 1, 4, 5, 6);
                     d.RecordBest("a.", 10);
                     d.RecordBest("b.", 20);
                     d.m_strStageKey = "a.";
                     // A load fits the challenge list to this count, so a small number keeps that
                     // growth small beside the size of the file.
                     g_SystemData.m_nChallengeCount = 2;
                     return SavedBytes(d);
                   },
                   LoadRecord<cSaveData>});
  kinds.push_back({"options",
                   [] {
                     cOptionData o;
                     return SavedBytes(o);
                   },
                   LoadRecord<cOptionData>});
  kinds.push_back({"replay",
                   [] {
                     cReplayData r;
                     r.m_nSeed = 77;
                     for (int i = 0; i < 20; ++i)
                       r.RecordFrame(static_cast<uint16_t>(i / 3), static_cast<uint16_t>(i / 7));
                     return SavedBytes(r);
                   },
                   LoadRecord<cReplayData>});
  kinds.push_back({"ranking",
                   [] {
                     cRankingData r;
                     for (auto& l : r.m_Lists) l.m_Entries.resize(3);
                     r.m_Lists[0].Insert("ABC", 5);
                     return SavedBytes(r);
                   },
                   LoadRecord<cRankingData>});
  kinds.push_back({"System.dat",
                   [] {
                     cSystemData s;
                     s.m_strTitle = "t";
                     return SavedBytes(s);
                   },
                   LoadRecord<cSystemData>});
  kinds.push_back({"WorldMap.dat",
                   [] {
                     cWorldMapData m;
                     m.SetSize(3, 2);
                     cWorldArea area;
                     area.Reset();
                     area.m_Stages[0].m_strStage = "s.stg4";
                     m.m_Areas.push_back(area);
                     m.m_Terrains.resize(2);
                     m.m_OtherAreas.resize(1);
                     return SavedBytes(m);
                   },
                   LoadRecord<cWorldMapData>});
  kinds.push_back({"CommonPalette.cplt4",
                   [] {
                     cCommonPalette p;
                     p.m_Charas.resize(2);
                     p.m_Charas[1].m_Flows.resize(1);
                     p.m_Charas[1].m_Flows[0].m_Conditions.resize(1);
                     return SavedBytes(p);
                   },
                   LoadRecord<cCommonPalette>});
  kinds.push_back({"stage file",
                   [] {
                     auto stage = std::make_unique<cStageData>();
                     stage->Reset();
                     stage->m_nWidth = 4;
                     stage->m_nHeight = 3;
                     stage->m_CharaPlacements.resize(1);
                     stage->m_CharaPlacements[0].m_nRole = 0;
                     stage->m_CharaPlacements[0].m_nPictureIndex = 1;
                     stage->m_BlockPlacements.resize(1);
                     stage->m_ItemPlacements.resize(1);
                     return SavedBytes(*stage);
                   },
                   LoadRecord<cStageData>});
  kinds.push_back(DatabaseKind("AnimeSet.dat", &cDatabaseSet::AnimeSets, ReadAnimeSetList));
  kinds.push_back(DatabaseKind("Anime.dat", &cDatabaseSet::Animes, ReadAnimeList));
  kinds.push_back(DatabaseKind("Bmp_CharaExc.dat", &cDatabaseSet::CharaExcs, ReadCharaExcList));
  kinds.push_back(DatabaseKind("SwordType.dat", &cDatabaseSet::SwordTypes, ReadSwordTypeList));
  kinds.push_back(DatabaseKind("Effect.dat", &cDatabaseSet::Effects, ReadEffectList));
  kinds.push_back(DatabaseKind("CharaEffect.dat", &cDatabaseSet::CharaEffects, ReadCharaEffectList));
  kinds.push_back(DatabaseKind("ScrEffect.dat", &cDatabaseSet::ScrEffects, ReadScrEffectList));
  kinds.push_back(DatabaseKind("Picture.dat", &cDatabaseSet::Pictures, ReadPictureList));
  kinds.push_back(DatabaseKind("Sound.dat", &cDatabaseSet::Sounds, ReadSoundList));
  kinds.push_back(DatabaseKind("Bgm.dat", &cDatabaseSet::Bgms, ReadBgmList));
  // The key configuration is read over the defaults field by field; a short
  // file is accepted by design.
  kinds.push_back({"KeyConfig.dat",
                   [] {
                     KeyConfig k;
                     DefaultKeyConfig(&k);
                     uint8_t out[kKeyConfigBytes];
                     EncodeKeyConfig(k, out);
                     return Bytes(out, out + kKeyConfigBytes);
                   },
                   [](const Bytes& b) {
                     kvtest::WriteBytes("KeyConfig.dat", b);
                     KeyConfig k;
                     DefaultKeyConfig(&k);
                     return ReadKeyConfig("KeyConfig.dat", &k);
                   },
                   false});
  return kinds;
}

class RobustReadersTest : public SaveEnv {
 protected:
  // Loads and checks the allocation bound; the load's result.
  bool LoadBounded(const FileKind& kind, const Bytes& b, const std::string& what) {
    // The baseline is taken after `what` has been built, so that string is not measured. Resetting
    // the peak to the baseline makes `taken` the highest rise during the load, even if that memory
    // is freed again before the load returns.
    const int64_t before = g_Live.load();
    g_Peak.store(before);
    bool ok = kind.load(b);
    const int64_t taken = g_Peak.load() - before;
    // For a file of 100 bytes the bound is 64 * 100 + 65536 = 71936 bytes, far below what a count
    // of 0xFFFFFFFF would ask for if it were believed.
    const int64_t bound = kPerFileByte * static_cast<int64_t>(b.size()) + kFixed;
    EXPECT_LE(taken, bound) << kind.name << ": " << what;
    return ok;
  }
};

TEST_F(RobustReadersTest, CutAndSwollenFilesFailCleanly) {
  for (const FileKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const Bytes whole = kind.make();
    ASSERT_GE(whole.size(), 8u);
    // If the untouched file did not load, the failures of its cuts would prove nothing.
    ASSERT_TRUE(LoadBounded(kind, whole, "whole file"));
    for (size_t n = 0; n < whole.size(); ++n) {
      Bytes cut(whole.begin(), whole.begin() + static_cast<long>(n));
      bool ok = LoadBounded(kind, cut, "cut at " + std::to_string(n));
      if (kind.cutsFail) {
        EXPECT_FALSE(ok) << kind.name << " cut at " << n << " of " << whole.size();
      }
    }
    // The window moves one byte at a time, not four, because strings of odd lengths put later
    // counts at unaligned offsets. A 100-byte file gives 97 windows.
    for (size_t at = 0; at + 4 <= whole.size(); ++at) {
      Bytes swollen = whole;
      for (int i = 0; i < 4; ++i) swollen[at + static_cast<size_t>(i)] = 0xFF;
      // The result is dropped: a window over plain data may well load. What matters is the
      // allocation bound and that the read comes back at all.
      LoadBounded(kind, swollen, "0xFFFFFFFF at " + std::to_string(at));
    }
    ClosePosted();  // bad indexes of damaged files ask to close; drop them
  }
}

}  // namespace
