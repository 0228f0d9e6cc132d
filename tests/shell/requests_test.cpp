// The request server on the main thread, starting a play and the close.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/input/virtual_keys.h"
#include "play/game_scene.h"
#include "play/play_host.h"
#include "project/option_data.h"
#include "project/stage_load.h"
#include "project/world_map_data.h"
#include "scene/game_manager.h"
#include "shell/menus/start_play.h"
#include "shell/request_fixture.h"
#include "support/temp_dir.h"

namespace request_test {

namespace {

// The platform's own play host: requests go to the main window.
cPlayHost g_PlatformPlayHost;

TEST_F(RequestTest, UserSoundNumbersFollowTheSystemSounds) {
  struct Case {
    int entry;
    std::vector<int> played;
    bool closes;
  };
  // 3 is entry 3 after the 16 system sounds; -1 is taken as a 16-bit number;
  // 65539 is 3 again in 16 bits; 100 is past the table: sound 0 plays, the
  // bad number is logged and the program closes.
  const Case cases[] = {
      {0, {}, false}, {3, {19}, false}, {-1, {15}, false}, {65539, {19}, false}, {100, {0}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    sinks_.sounds.clear();
    RequestUserSe(c.entry);
    EXPECT_EQ(sinks_.sounds, c.played);
    EXPECT_EQ(ClosePosted(), c.closes);
  }
  EXPECT_NE(Log().find("err V[116] ( 21 , "), std::string::npos) << Log();
  RequestSe(16);
  EXPECT_EQ(sinks_.sounds.back(), 16);
}

TEST_F(RequestTest, MusicRequestsFollowTheSlotTable) {
  using M = RecordingSinks::Music;
  struct Case {
    WPARAM slot;
    LPARAM number;
    std::vector<M> music;
  };
  const Case cases[] = {
      {0, 0, {{0, "bgm\\tune2.ogg", 1}}},  // the title's tune and loop flag
      {1, 0, {{-1, "", 0}}},               // no tune for the world map: stopped
      {2, 0, {{2, "bgm\\tune3.ogg", 0}}},
      {3, 7, {{3, "bgm\\tune1.ogg", 1}}},  // lParam only counts for the stage
      {4, 2, {{4, "bgm\\tune2.ogg", 0}}},  // the save data's loop flag
      {4, 0, {{-1, "", 0}}},
      {5, 1, {}},
  };
  g_SaveData.m_bBgmLoop = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    sinks_.music.clear();
    SendMessage(m_hWnd, kRequestMusic, c.slot, c.number);
    EXPECT_EQ(sinks_.music, c.music);
    if (c.slot == 4) {
      EXPECT_EQ(g_SaveData.m_nBgm, c.number);
    }
  }
  EXPECT_FALSE(ClosePosted());

  sinks_.music.clear();
  RequestBgm(g_PlatformPlayHost, 3, 1);
  EXPECT_EQ(g_SaveData.m_bBgmLoop, 1);
  EXPECT_EQ(sinks_.music, (std::vector<M>{{4, "bgm\\tune3.ogg", 1}}));

  // A tune past the database is logged and closes; entry 0 is used meanwhile.
  sinks_.music.clear();
  RequestBgm(g_PlatformPlayHost, 9, 0);
  EXPECT_EQ(sinks_.music, (std::vector<M>{{4, "bgm\\tune0.ogg", 0}}));
  EXPECT_TRUE(ClosePosted());

  // Music off: the player was never set up, nothing happens.
  sinks_.ready = false;
  sinks_.music.clear();
  SendMessage(m_hWnd, kRequestMusic, 0, 0);
  EXPECT_TRUE(sinks_.music.empty());
}

TEST_F(RequestTest, NameEntryFromTheOptionsStoresThePlayerName) {
  g_GameManager.m_nTitleChoice = 5;
  g_OptionData.m_strRankingName = "aaa";
  dialogs_.QueueScript({ui::DialogStep::Text("xyzw"), ui::DialogStep::Key(VK_RETURN)});
  EXPECT_TRUE(RequestNameEntry());
  EXPECT_EQ(g_OptionData.m_strRankingName, "xyz");
  ASSERT_EQ(dialogs_.records().size(), 1u);

  // Asked for from elsewhere (a ranking, before the game scene exists):
  // the dialog runs, nothing is stored, the requester goes on.
  g_GameManager.m_nTitleChoice = 0;
  dialogs_.QueueScript({ui::DialogStep::Text("qqq"), ui::DialogStep::Key(VK_RETURN)});
  EXPECT_TRUE(RequestNameEntry());
  EXPECT_EQ(g_OptionData.m_strRankingName, "xyz");
  EXPECT_EQ(dialogs_.records().size(), 2u);

  // A ranking asks with the game-play scene in place: the name is the
  // scene's, and the options' name stays.
  {
    cGameScene scene(g_GameManager, g_PlatformPlayHost);
    g_pGameScene = &scene;
    dialogs_.QueueScript({ui::DialogStep::Text("rst"), ui::DialogStep::Key(VK_RETURN)});
    EXPECT_TRUE(RequestNameEntry());
    EXPECT_EQ(scene.m_strEntryName, "rst");
    EXPECT_EQ(g_OptionData.m_strRankingName, "xyz");
    g_pGameScene = nullptr;
  }
  g_OptionData.m_strRankingName = "aaa";
}

TEST_F(RequestTest, StartStoryGivesACleanProgress) {
  g_WorldMapData.m_nStartX = 9;
  g_WorldMapData.m_nStartY = 7;
  g_SystemData.m_Lives = {3, 5, 7, 9};
  g_SystemData.m_UnlimitedLives = {0, 0, 0, 0};
  g_SaveData.m_Switches.assign(1000, 1);
  g_SaveData.m_nStorySlot = 12;
  g_SaveData.m_nWorldRestarts = 4;
  StartStory();
  EXPECT_EQ(g_SaveData.m_Switches.size(), 1000u);
  EXPECT_EQ(g_SaveData.m_Switches[0], 1);
  EXPECT_EQ(std::count(g_SaveData.m_Switches.begin(), g_SaveData.m_Switches.end(), 0), 999);
  EXPECT_EQ(g_SaveData.m_nStorySlot, -1);
  EXPECT_EQ(g_SaveData.m_nWorldRestarts, 0);
  EXPECT_EQ(g_SaveData.m_nMapX, 9);
  EXPECT_EQ(g_SaveData.m_nMapY, 7);
  EXPECT_EQ(g_SaveData.m_nStartLives, 3);
  EXPECT_EQ(g_SaveData.m_nLives, 2);

  g_SystemData.m_UnlimitedLives = {1, 0, 0, 0};
  StartStory();
  EXPECT_EQ(g_SaveData.m_nStartLives, kUnlimitedLives);
  EXPECT_EQ(g_SaveData.m_nLives, kUnlimitedLives);
}

TEST_F(RequestTest, StartGameAtStageTakesTheNewestVersion) {
  g_SystemData.m_Lives = {3, 5, 7, 9};
  g_SystemData.m_UnlimitedLives = {0, 0, 0, 0};
  WriteStage("t.stg4_001");
  WriteStage("t.stg4_007");
  g_bFreeStage = 0;
  g_SaveData.m_Variables.assign(256, 5);
  ASSERT_TRUE(StartGameAtStage("data\\stg4\\t.stg4_003", 1));
  EXPECT_EQ(g_StageData.g_StagePath, "data\\stg4\\t.stg4_007");
  EXPECT_EQ(g_SaveData.m_strStageKey, "data\\stg4\\t.");
  EXPECT_EQ(g_SaveData.m_nStage, 1);
  EXPECT_EQ(g_SaveData.m_nSubStage, 1);
  EXPECT_EQ(g_SaveData.m_nStartLives, 7);
  EXPECT_EQ(g_SaveData.m_nLives, 6);
  EXPECT_EQ(g_SaveData.m_Variables, std::vector<int32_t>(256, 0));
  EXPECT_EQ(g_StageDataCopy.m_nWidth, 20);

  // A free stage always has unlimited lives.
  g_bFreeStage = 1;
  ASSERT_TRUE(StartGameAtStage("data\\stg4\\t.stg4_001", 0));
  EXPECT_EQ(g_StageData.g_StagePath, "data\\stg4\\t.stg4_001");
  EXPECT_EQ(g_SaveData.m_nLives, kUnlimitedLives);
  g_bFreeStage = 0;
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(RequestTest, StartFileOfStartUp) {
  WriteStage("t.stg4_001");
  WriteStage("t.stg4_007");
  g_bFreeStage = 0;
  g_bStageSelectPlay = 1;
  std::string start = "data\\stg4\\t.stg4_003";
  ASSERT_EQ(PlayStartFile(start), eStartFile::kPlaying);
  EXPECT_EQ(start, "data\\stg4\\t.stg4_007");
  EXPECT_EQ(g_bFreeStage, 1);
  EXPECT_EQ(g_bStageSelectPlay, 0);
  EXPECT_EQ(g_SaveData.m_nLives, kUnlimitedLives);
  EXPECT_NE(Log().find("Start file : data\\stg4\\t.stg4_007"), std::string::npos);
  g_bFreeStage = 0;

  std::string none;
  EXPECT_EQ(PlayStartFile(none), eStartFile::kNone);

  // A missing file is only logged; the title comes up.
  std::string missing = "data\\stg4\\gone stage.stg4_001";
  EXPECT_EQ(PlayStartFile(missing), eStartFile::kMissing);
  EXPECT_TRUE(missing.empty());
  EXPECT_EQ(g_bFreeStage, 0);
  EXPECT_NE(Log().find("「data\\stg4\\gone stage.stg4_001」の読み込みに失敗しました！"), std::string::npos)
      << Log();
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(RequestTest, StartFileWithoutANumberedVersionIsReported) {
  // The file exists, but no "_NNN" version of it does: the load cannot take
  // the newest version, and says so instead of ending in silence.
  WriteStage("plain.stg4");
  std::string start = "data\\stg4\\plain.stg4";
  EXPECT_EQ(PlayStartFile(start), eStartFile::kFailed);
  const std::string text = "ステージファイル data\\stg4\\plain.stg4 の読み込みに失敗しました！";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{text});
  EXPECT_NE(Log().find(text), std::string::npos);
  g_bFreeStage = 0;
}

TEST_F(RequestTest, StartFilePlayEntersTheGameScene) {
  // Only the members: the manager object itself is never stepped here.
  alignas(cGameManager) unsigned char storage[sizeof(cGameManager)] = {};
  cGameManager& manager = *reinterpret_cast<cGameManager*>(storage);
  EnterStartFilePlay(manager);
  EXPECT_EQ(manager.m_nPlayMode, 2);
  EXPECT_EQ(manager.m_bRankingOn, 1);
  EXPECT_EQ(manager.m_nTitleChoice, 3);
  EXPECT_EQ(manager.m_nScene, kSceneGame);
  EXPECT_EQ(manager.m_nPrevScene, kSceneTitle);
}

TEST_F(RequestTest, ACloseDuringTheStartFileLoadLeavesTheQuitForTheOuterLoop) {
  // Start-up loads the start file on the main thread, serving the window's
  // messages meanwhile: a close taken there ends the program, and the outer
  // loop must still see the quit, however often it looks.
  WriteStage("t.stg4_001");
  g_bGameReady = 0;
  PostMessage(m_hWnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(StartGameAtStage("data\\stg4\\t.stg4_001", 1));
  EXPECT_TRUE(MainWindowClosed());
  for (int look = 0; look < 2; ++look) {
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
  }
  g_bGameReady = 1;
}

TEST_F(RequestTest, CloseSavesThePlacementOnlyWhenWindowed) {
  g_MainWindow.m_nClientWidth = 640;
  g_MainWindow.m_nClientHeight = 480;
  struct Case {
    int windowMode, gameReady;
    bool written;
  };
  const Case cases[] = {{1, 1, true}, {2, 1, true}, {0, 1, false}, {1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowMode * 10 + c.gameReady);
    std::filesystem::remove_all(File("user_data"));
    std::filesystem::create_directories(File("user_data"));
    g_MainWindow.ResetForRun();
    os::ResetMessagingForTests();
    g_SystemIni.m_nWindowMode = c.windowMode;
    g_bGameReady = c.gameReady;
    SendMessage(m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(MainWindowClosed());
    EXPECT_EQ(std::filesystem::exists(File("user_data/Window.dat")), c.written);
    if (c.written) {
      EXPECT_EQ(std::filesystem::file_size(File("user_data/Window.dat")), 32u);
    }
    // A close queued behind it finds everything done.
    EXPECT_EQ(CloseMainWindow(g_MainWindow, 1), eCloseOutcome::kAlready);
  }
  g_bGameReady = 1;
}

}  // namespace
}  // namespace request_test
