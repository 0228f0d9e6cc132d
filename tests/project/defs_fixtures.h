// Fixtures of the definition tests: files written the way an older or a
// careless writer left them (the records' own Save validates first, so stored
// faults are written through the base body and the appended parts here), a
// known database size, and a stage palette.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "project/block_data.h"
#include "project/chara_data.h"
#include "project/common_palette.h"
#include "project/database_set.h"
#include "project/item_data.h"
#include "support/temp_dir.h"
#include "support/version_scope.h"

namespace defs_test {

using Bytes = std::vector<unsigned char>;

using kvtest::VersionScope;

inline bool WriteDataFile(const std::string& path, int32_t version,
                          const std::function<void(cDataFile*)>& body) {
  VersionScope scope(version);
  cDataFile* file = OpenDataFileWrite(path);
  if (!file) return false;
  body(file);
  return CloseDataFile(file);
}

// The bodies as stored, without the save-time checks.
inline void WriteRaw(cDataFile* file, cBlockData& b) {
  b.cDataRecord::Save(file);
  file->Write(&b.m_nCellX, 2);
  file->Write(&b.m_nCellY, 2);
  WriteValueList(file, b.m_InheritFlags);
  WriteConditionList(file, b.m_Conditions);
}

inline void WriteRaw(cDataFile* file, cCharaData& c) {
  c.cDataRecord::Save(file);
  file->Write(&c.m_nCellX, 2);
  file->Write(&c.m_nCellY, 2);
  file->Write(&c.m_nCarriedItem, 4);
  WriteValueList(file, c.m_InheritFlags);
  WriteConditionList(file, c.m_Conditions);
  WriteFlowList(file, c.m_Flows);
}

inline void WriteRaw(cDataFile* file, cItemData& i) {
  i.cDataRecord::Save(file);
  file->Write(&i.m_nCellX, 2);
  file->Write(&i.m_nCellY, 2);
  WriteValueList(file, i.m_InheritFlags);
  WriteConditionList(file, i.m_Conditions);
  WriteCommandList(file, i.m_Commands);
}

template <typename T>
void WriteRawList(cDataFile* file, std::vector<T>& list) {
  file->WriteU32(static_cast<uint32_t>(list.size()));
  for (auto& e : list) WriteRaw(file, e);
}

// A common palette file as stored, lists taken as they are.
inline bool WriteRawPalette(const std::string& path, int32_t version, std::vector<cBlockData> blocks,
                            std::vector<cCharaData> charas, std::vector<cItemData> items) {
  return WriteDataFile(path, version, [&](cDataFile* f) {
    f->WriteU32(0);
    f->WriteU32(0);
    WriteRawList(f, blocks);
    WriteRawList(f, charas);
    WriteRawList(f, items);
  });
}

// One record written raw at `version` and read back through its Load.
template <typename T>
bool RoundTrip(const std::string& path, int32_t version, T& stored, T& loaded) {
  if (!WriteDataFile(path, version, [&](cDataFile* f) { WriteRaw(f, stored); })) return false;
  cDataFile* file = OpenDataFileRead(path);
  if (!file) return false;
  loaded.Load(file);
  return CloseDataFile(file);
}

template <typename T>
T RoundTrip(const std::string& path, int32_t version, T stored) {
  T loaded;
  EXPECT_TRUE(RoundTrip(path, version, stored, loaded));
  return loaded;
}

// Base for the definition tests: a temporary current folder, a database set of
// known sizes, an empty common palette and no stage palette; all put back
// after the test.
class DefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DatabaseSet.SetDefaults();
    SetDatabaseCounts(4, 4, 4, 4, 4);
    g_CommonPalette = cCommonPalette();
    SetStagePaletteLists({});
    g_CommandRefCounts = cCommandRefCounts();
    g_FlowLoadOptions = cFlowLoadOptions();
  }
  void TearDown() override {
    g_DatabaseSet.SetDefaults();
    g_CommonPalette = cCommonPalette();
    SetStagePaletteLists({});
    g_CommandRefCounts = cCommandRefCounts();
    g_FlowLoadOptions = cFlowLoadOptions();
  }

  static void SetDatabaseCounts(size_t charaExc, size_t animeSet, size_t charaEffect, size_t effect,
                                size_t sound) {
    g_DatabaseSet.CharaExcs().resize(charaExc);
    g_DatabaseSet.AnimeSets().resize(animeSet);
    g_DatabaseSet.CharaEffects().resize(charaEffect);
    g_DatabaseSet.Effects().resize(effect);
    g_DatabaseSet.Sounds().resize(sound);
  }

  // Stage palette lists the tests fill; named as palette 2 by UseStagePalette.
  void UseStagePalette() { SetStagePaletteLists({&m_StageBlocks, &m_StageCharas, &m_StageItems}); }

  std::string File(const std::string& name) const { return m_Dir.File(name); }

  kvtest::TempDir m_Dir;
  kvtest::ScopedChdir m_Cwd{m_Dir.path()};
  std::vector<cBlockData> m_StageBlocks = std::vector<cBlockData>(1);
  std::vector<cCharaData> m_StageCharas = std::vector<cCharaData>(1);
  std::vector<cItemData> m_StageItems = std::vector<cItemData>(1);
};

// A condition that tells lists apart.
inline cConditionData Condition(int8_t kind, int32_t constant) {
  cConditionData c;
  c.m_nKind = kind;
  c.m_nConstant = constant;
  return c;
}

// A flow that validation keeps (it has a command).
inline cFlowData FlowWithCommand(int8_t id) {
  cFlowData flow;
  flow.m_nID = id;
  flow.m_Commands.emplace_back();
  return flow;
}

}  // namespace defs_test
