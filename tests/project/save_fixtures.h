// Fixtures of the player-data tests: a byte builder for hand-made bodies, a
// writer of save files the way older versions stored them, and a working
// folder with the user-data folders, a log, a message window and a box
// recorder.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/data_record.h"
#include "core/log.h"
#include "os/message_box.h"
#include "os/messages.h"
#include "os/window_queue.h"
#include "project/save_data.h"
#include "project/system_data.h"
#include "project/world_map_data.h"
#include "support/byte_builder.h"
#include "support/posted_close.h"
#include "support/temp_dir.h"
#include "support/version_scope.h"

namespace save_test {

using Bytes = std::vector<unsigned char>;

using kvtest::ByteBuilder;

inline uint32_t U32At(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint16_t U16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

using kvtest::VersionScope;

// A save file as a writer of `version` left it: that version's members, and
// the saved flags only from 501.
inline bool WriteSaveAs(const std::string& path, cSaveData& d, int32_t version) {
  VersionScope scope(version);
  cDataFile* f = OpenDataFileWrite(path);
  if (!f) return false;
  d.cDataRecord::Save(f);
  WriteSaveTime(f, d.m_SaveTime);
  if (version >= kSaveSavedFlagsFrom) WriteValueList(f, d.m_SavedFlags);
  WriteRecordList(f, d.m_Carried);
  WriteRecordList(f, d.m_BestScores);
  WriteRecordList(f, d.m_Challenges);
  WriteValueList(f, d.m_Switches);
  WriteValueList(f, d.m_Variables);
  return CloseDataFile(f);
}

// Works in a temporary folder holding user_data\story and
// user_data\challenge, with project settings and world map at their defaults
// and 40 challenge stages.
class SaveEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataVersion = kCurrentDataVersion;
    g_bStripCR = 0;
    g_hWnd = os::CreateMessageWindow();
    CreateLogFile(dir.File("log.txt"));
    os::SetMessageBoxProvider(&boxes);
    ::mkdir(dir.File("user_data").c_str(), 0755);
    ::mkdir(dir.File("user_data/story").c_str(), 0755);
    ::mkdir(dir.File("user_data/challenge").c_str(), 0755);
    g_SystemData.SetDefaults();
    g_SystemData.m_nChallengeCount = 40;
    g_WorldMapData.SetDefaults();
    for (auto& slot : g_SaveSlots) slot = cSaveSlotEntry();
  }
  void TearDown() override {
    os::SetMessageBoxProvider(nullptr);
    SetSaveTimeSource(nullptr);
    os::DestroyMessageWindow(g_hWnd.exchange(nullptr));
  }
  bool ClosePosted() { return kvtest::DrainClosePosted(); }
  kvtest::TempDir dir;
  kvtest::ScopedChdir cd{dir.path()};
  os::RecordingMessageBoxProvider boxes;
};

}  // namespace save_test
