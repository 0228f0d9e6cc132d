// The main window's requests under test: a window owned by the test thread
// whose procedure is the request server and the close, recording sinks for
// sounds and music, a project with a few sounds and tunes, stage files and
// a log to read back.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "os/message_box.h"
#include "os/messages.h"
#include "os/window_queue.h"
#include "platform/ui/dialog_provider.h"
#include "platform/ui/window.h"
#include "project/database_set.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_fixtures.h"
#include "project/system_data.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/main_window.h"
#include "shell/requests.h"
#include "shell/system_ini.h"
#include "shell/window_close.h"

namespace request_test {

// What reached the sound table and the music player, in order.
class RecordingSinks : public cRequestSinks {
 public:
  struct Music {
    int slot;  // -1: stopped
    std::string file;
    int loop;
    bool operator==(const Music&) const = default;
  };
  void PlaySound(size_t index) override {
    std::lock_guard<std::mutex> lock(m);
    sounds.push_back(static_cast<int>(index));
  }
  bool MusicReady() override { return ready; }
  void StopMusic() override {
    std::lock_guard<std::mutex> lock(m);
    music.push_back({-1, "", 0});
  }
  void PlayMusic(int slot, const char* file, int loop) override {
    std::lock_guard<std::mutex> lock(m);
    music.push_back({slot, file, loop});
  }
  size_t Served() {
    std::lock_guard<std::mutex> lock(m);
    return sounds.size() + music.size();
  }
  std::mutex m;
  std::vector<int> sounds;
  std::vector<Music> music;
  bool ready = true;
};

// 21 sounds (the 17 system ones and Sound entries 1..4), tunes 1..3 in the
// Bgm database with the menu slots on 2, 0, 3, 1.
class RequestTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    ASSERT_TRUE(CreateLogFile(File("Report_Game.txt")));
    // The main window object on a window of the test thread.
    g_MainWindow.ResetForRun();
    g_MainWindow.m_hWnd = m_hWnd;
    os::SetWindowProc(m_hWnd, MainWndProcThunk);
    g_bGameReady = 1;
    g_SoundSlots.clear();
    g_SoundSlots.resize(21);
    g_DatabaseSet.Bgms().resize(4);
    for (int i = 0; i < 4; ++i) g_DatabaseSet.Bgms()[i].m_sFile = "bgm\\tune" + std::to_string(i) + ".ogg";
    g_SystemData.m_MenuBgm = {2, 0, 3, 1};
    g_SystemData.m_MenuBgmLoop = {1, 1, 0, 1};
    g_SaveData.ResetProgress();
    g_SystemIni = cSystemIni();
    SetRequestSinks(&sinks_);
    ui::SetDialogProvider(&dialogs_);
  }
  void TearDown() override {
    ui::SetDialogProvider(nullptr);
    SetRequestSinks(nullptr);
    SetGameSceneCloseHook(nullptr);
    SetThreadEndObserver(nullptr);
    g_SoundSlots.clear();
    g_MainWindow.m_hWnd = nullptr;
    g_MainWindow.ResetForRun();
    StageTest::TearDown();
  }

  std::string Log() const {
    std::ifstream in(File("Report_Game.txt"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A stage file that plays, or a damaged one (no trailer), under
  // "data\stg4" of the current folder; `name` in the stored form.
  void WriteStage(const std::string& name, bool damaged = false) {
    std::filesystem::create_directories(File("data/stg4"));
    cStageData s;
    stage_test::MakePlayableStage(s);
    stage_test::RawStageOptions options;
    options.trailer = !damaged;
    ASSERT_TRUE(stage_test::WriteRawStage("data\\stg4\\" + name, kCurrentDataVersion, s, options, false));
  }

  RecordingSinks sinks_;
  ui::ScriptedDialogProvider dialogs_;
};

}  // namespace request_test
