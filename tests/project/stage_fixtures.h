// Fixtures of the stage tests: stage files written the way an older or a
// careless writer left them (the record's own Save checks first and always
// writes the current layout), small playable stages, a current folder, a main
// window whose posts can be read back, and recorded boxes.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "os/message_box.h"
#include "os/messages.h"
#include "os/window_queue.h"
#include "project/common_palette.h"
#include "project/database_set.h"
#include "project/palette_entry.h"
#include "project/stage_data.h"
#include "support/temp_dir.h"
#include "support/version_scope.h"

namespace stage_test {

using Bytes = std::vector<unsigned char>;

using kvtest::VersionScope;

struct RawStageOptions {
  bool trailer = true;
  uint32_t trailerValue = kStageTrailer;
  uint32_t placementWord = 0;  // the word before each placed element
};

// The stage body as stored: no checks, every part at g_DataVersion's layout.
inline void WriteRawStageBody(cDataFile* f, cStageData& s, const RawStageOptions& options) {
  // The elements check their references on writing: against this stage.
  const cPaletteLists named = GetStagePaletteLists();
  SetStagePaletteLists({&s.m_BlockPalette, &s.m_CharaPalette, &s.m_ItemPalette});
  s.cDataRecord::Save(f);
  WriteValueList(f, s.m_ResultTotals);
  for (auto& rule : s.m_OffscreenRules) rule.Save(f);
  WriteRecordList(f, s.m_BlockPalette);
  WriteRecordList(f, s.m_CharaPalette);
  WriteRecordList(f, s.m_ItemPalette);
  auto placements = [&](auto& list) {
    f->WriteU32(static_cast<uint32_t>(list.size()));
    for (auto& e : list) {
      f->WriteU32(options.placementWord);
      e.Save(f);
    }
  };
  placements(s.m_BlockPlacements);
  placements(s.m_CharaPlacements);
  placements(s.m_ItemPlacements);
  WriteRecordList(f, s.m_Backgrounds);
  WriteRecordList(f, s.m_Strings);
  if (options.trailer) f->WriteU32(options.trailerValue);
  SetStagePaletteLists(named);
}

// A stage file of `version`; the trailer as that version wrote it unless the
// options say otherwise.
inline bool WriteRawStage(const std::string& path, int32_t version, cStageData& s,
                          RawStageOptions options = {}, bool trailerByVersion = true) {
  if (trailerByVersion) options.trailer = options.trailer && version >= kStageTrailerSince;
  VersionScope scope(version);
  cDataFile* file = OpenDataFileWrite(path);
  if (!file) return false;
  WriteRawStageBody(file, s, options);
  return CloseDataFile(file);
}

inline uint32_t U32At(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

inline cCharaData Chara(int8_t role, int16_t pictureIndex) {
  cCharaData c;
  c.m_nRole = role;
  c.m_nPictureIndex = pictureIndex;
  return c;
}

// A stage that plays: 20 x 15, ground along the bottom row, the hero above.
inline void MakePlayableStage(cStageData& s, int32_t width = 20) {
  s.Reset();
  s.m_nWidth = width;
  s.m_nHeight = 15;
  for (int16_t x = 0; x < 20; ++x) {
    cBlockData b;
    b.m_nPictureIndex = 1;
    b.m_nHit = 1;
    b.m_nCellX = x;
    b.m_nCellY = 14;
    s.m_BlockPlacements.push_back(b);
  }
  cCharaData hero = Chara(0, 1);
  hero.m_nCellX = 2;
  hero.m_nCellY = 12;
  s.m_CharaPlacements.push_back(hero);
}

// The first message posted to the window, if any.
inline bool TakePosted(HWND hwnd, UINT* message) {
  MSG msg;
  if (!PeekWindowMessage(hwnd, &msg)) return false;
  *message = msg.message;
  return true;
}

// A temporary current folder, database sizes the checks are run against, an
// empty common palette, both stage records at their defaults, a main window
// owned by the test thread and recorded boxes; all put back afterwards.
class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::ResetMessagingForTests();
    g_DatabaseSet.SetDefaults();
    g_DatabaseSet.Bgms().resize(4);
    g_CommonPalette = cCommonPalette();
    g_StageData.Reset();
    g_StageData.m_Strings.clear();
    g_StageDataCopy.Reset();
    g_StageDataCopy.m_Strings.clear();
    os::SetMessageBoxProvider(&m_Boxes);
    m_hWnd = os::CreateMessageWindow();
    g_hWnd.store(m_hWnd);
  }
  void TearDown() override {
    g_hWnd.store(nullptr);
    os::DestroyMessageWindow(m_hWnd);
    os::SetMessageBoxProvider(nullptr);
    os::ResetMessagingForTests();
    g_DatabaseSet.SetDefaults();
    g_CommonPalette = cCommonPalette();
    g_StageData.Reset();
    g_StageDataCopy.Reset();
  }

  std::string File(const std::string& name) const { return m_Dir.File(name); }

  // Texts of the boxes shown so far (Shift-JIS).
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : m_Boxes.Boxes()) texts.push_back(box.text);
    return texts;
  }

  bool ClosePosted() {
    UINT message = 0;
    while (TakePosted(m_hWnd, &message))
      if (message == WM_CLOSE) return true;
    return false;
  }

  kvtest::TempDir m_Dir;
  kvtest::ScopedChdir m_Cwd{m_Dir.path()};
  os::RecordingMessageBoxProvider m_Boxes;
  HWND m_hWnd = nullptr;
};

}  // namespace stage_test
