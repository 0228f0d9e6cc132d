#include "shell/requests.h"

#include <atomic>
#include <string>

#include "core/checked.h"
#include "core/log.h"
#include "os/messages.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_restore.h"
#include "platform/music/bgm_player.h"
#include "platform/sound/sound_effects.h"
#include "platform/ui/file_dialog.h"
#include "play/game_scene.h"
#include "project/database_set.h"
#include "project/option_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/main_window.h"
#include "shell/menus/name_entry_dialog.h"
#include "shell/menus/start_play.h"
#include "shell/replay_files.h"
#include "shell/system_ini.h"
#include "shell/window_close.h"

std::atomic<int> g_bRequestDone{0};
std::atomic<int> g_bRequestResult{0};
std::atomic<int> g_bNameEntered{0};

namespace {

constexpr int kFileBufferSize = 260;

std::atomic<int> g_nServing{0};
cRequestSinks g_DefaultSinks;
std::atomic<cRequestSinks*> g_pSinks{nullptr};

cRequestSinks& Sinks() {
  cRequestSinks* s = g_pSinks.load();
  return s ? *s : g_DefaultSinks;
}

// Outside the options the name is the game-play scene's entry name; the
// game thread that asks waits in that scene, so it stays while we look.
void RunNameEntry() {
  cNameEntryRequest request;
  request.pOwner = &g_MainWindow;
  request.nTitleChoice = g_GameManager.m_nTitleChoice;
  request.pPlayerName = &g_OptionData.m_strRankingName;
  if (cGameScene* scene = g_pGameScene) request.pSceneEntryName = &scene->m_strEntryName;
  request.bEnglish = g_SystemIni.m_nEnglish;
  request.bWindowed = g_bWindowed;
  RunNameEntryDialog(request);
}

cRequestWork g_Work{RunNameEntry, ReadReplayForPlay, WriteReplayOfPlay, AskReplaySaveName};

void Answer(int result) {
  // The result first: the requester reads it once it sees the done flag.
  g_bRequestResult.store(result);
  g_bRequestDone.store(1);
}

void CloseProgram() { PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0); }

// The filter pairs end with an empty text: the literal's own zero.
constexpr char kStageFilter[] = "StageFile ( *.stg4_*;*.rpl4_* )\0*.stg4_*;*.rpl4_*\0";
constexpr char kReplayFilter[] = "ReplayFile ( *.rpl4_* )\0*.rpl4_*\0";

bool AskFile(HWND hwnd, char* buffer, const char* folder, const char* title, const char* filter,
             const char* extension) {
  DDSetDialogMode(1);
  const bool chosen =
      OpenFileDialog(hwnd, buffer, kFileBufferSize, folder, title, filter, extension, false, nullptr);
  DDSetDialogMode(0);
  return chosen;
}

void OpenStage(HWND hwnd) {
  char file[kFileBufferSize] = {};
  const char* title = g_SystemIni.m_nEnglish ? "Load stage file" : "ステージファイルの読み込み";
  if (!AskFile(hwnd, file, "data\\stg4\\", title, kStageFilter, "stg4_*;rpl4_*")) {
    Answer(0);
    return;
  }
  if (!StartGameAtStage(file, 0)) CloseProgram();
  Answer(1);
}

void OpenReplay(HWND hwnd) {
  char file[kFileBufferSize] = {};
  const char* title = g_SystemIni.m_nEnglish ? "Load replay file" : "リプレイファイルの読み込み";
  if (!AskFile(hwnd, file, "user_data\\rpl4", title, kReplayFilter, "rpl4_*")) {
    Answer(0);
    return;
  }
  // A file that cannot be read was reported; the title stays, nothing is set up.
  if (!g_Work.readReplay(file)) {
    Answer(0);
    return;
  }
  g_StageData.g_StagePath = file;
  Answer(1);
}

void SaveReplay(WPARAM which) {
  char file[kFileBufferSize] = {};
  if (!g_Work.askReplayName(file, kFileBufferSize, g_SaveData.m_strStageKey.c_str())) {
    Answer(0);
    return;
  }
  file[kFileBufferSize - 1] = '\0';
  // A failed write was reported; play goes on, with nothing lost.
  Answer(g_Work.writeReplay(file, which ? 1 : 0) ? 1 : 0);
}

void NameEntry() {
  DDSetDialogMode(1);
  SuspendAllThreads();
  g_Work.nameEntry();
  DDSetDialogMode(0);
  ResumeAllThreads();
  g_bNameEntered.store(1);
}

void PlaySoundNumber(WPARAM wParam) {
  // A bad number is logged and closes the program; sound 0 plays meanwhile.
  const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(wParam));
  DSSOUNDDATA& slot = CheckedAt(g_SoundSlots, n);
  if (g_SoundSlots.empty()) return;
  Sinks().PlaySound(static_cast<size_t>(&slot - g_SoundSlots.data()));
}

void SwitchMusic(WPARAM wParam, LPARAM lParam) {
  cRequestSinks& sinks = Sinks();
  if (!sinks.MusicReady()) return;
  const auto& bgms = g_DatabaseSet.Bgms();
  if (wParam < static_cast<WPARAM>(kStageMusicSlot)) {
    const int slot = static_cast<int>(wParam);
    const int32_t n = CheckedAt(g_SystemData.m_MenuBgm, slot);
    if (n == 0) {
      sinks.StopMusic();
      return;
    }
    const std::string file = CheckedAt(bgms, n).m_sFile;
    sinks.PlayMusic(slot, file.c_str(), CheckedAt(g_SystemData.m_MenuBgmLoop, slot));
    return;
  }
  if (wParam != static_cast<WPARAM>(kStageMusicSlot)) return;
  const int32_t n = static_cast<int32_t>(lParam);
  g_SaveData.m_nBgm = n;
  const std::string file = CheckedAt(bgms, n).m_sFile;
  if (n == 0) {
    sinks.StopMusic();
    return;
  }
  sinks.PlayMusic(kStageMusicSlot, file.c_str(), g_SaveData.m_bBgmLoop);
}

void ForEachWorker(bool (cThread::*op)()) {
  (thGame.*op)();
  (thPause.*op)();
  (thRanking.*op)();
  (thStageLoad.*op)();
}

}  // namespace

void cRequestSinks::PlaySound(size_t index) {
  if (index < g_SoundSlots.size()) DS_Play(&g_SoundSlots[index], 0);
}
bool cRequestSinks::MusicReady() { return g_BgmPlayer.m_bInit != 0; }
void cRequestSinks::StopMusic() { g_BgmPlayer.Stop(); }
void cRequestSinks::PlayMusic(int slot, const char* file, int loop) {
  g_BgmPlayer.SetFile(slot, file);
  g_BgmPlayer.Play(0, slot, loop, 0, 1);
}

void SetRequestSinks(cRequestSinks* sinks) { g_pSinks.store(sinks); }
void StopMusicForClose() { Sinks().StopMusic(); }

void ResetRequestWork() {
  g_Work = cRequestWork{RunNameEntry, ReadReplayForPlay, WriteReplayOfPlay, AskReplaySaveName};
}

void SetRequestWork(const cRequestWork& work) {
  if (work.nameEntry) g_Work.nameEntry = work.nameEntry;
  if (work.readReplay) g_Work.readReplay = work.readReplay;
  if (work.writeReplay) g_Work.writeReplay = work.writeReplay;
  if (work.askReplayName) g_Work.askReplayName = work.askReplayName;
}

bool IsMainWindowRequest(UINT msg) {
  return (msg >= kRequestNameEntry && msg <= kRequestMusic) || msg == kRequestRestoreDevice;
}

bool ServingRequest() { return g_nServing.load() > 0; }

LRESULT ServeMainWindowRequest(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_nServing.fetch_add(1);
  switch (msg) {
    case kRequestNameEntry:
      NameEntry();
      break;
    case kRequestOpenStage:
      OpenStage(hwnd);
      break;
    case kRequestOpenReplay:
      OpenReplay(hwnd);
      break;
    case kRequestSaveReplay:
      SaveReplay(wParam);
      break;
    case kRequestSound:
      PlaySoundNumber(wParam);
      break;
    case kRequestMusic:
      SwitchMusic(wParam, lParam);
      break;
    case kRequestRestoreDevice:
      // When the device cannot be reset yet, the next lost frame asks again.
      DDRestoreSurface();
      break;
    default:
      break;
  }
  // A close that came while the work ran (a stage loaded here pumps the
  // window's messages) could not end the requester, which waits for this
  // handler: it is asked again from the window's queue.
  if (g_nServing.fetch_sub(1) == 1 && TakeCloseHeldByRequest()) PostMessage(hwnd, WM_CLOSE, 0, 0);
  return 0;
}

int RequestFileAndWait(UINT msg, WPARAM wParam) {
  g_bRequestDone.store(0);
  g_bRequestResult.store(0);
  SendMessage(g_hWnd.load(), msg, wParam, 0);
  // The send returns when the handler has finished; a clear done flag means
  // it never ran (refused or cancelled at shut-down), so there is nothing to
  // wait for.
  if (!g_bRequestDone.load()) return 0;
  return g_bRequestResult.load();
}

bool RequestNameEntry() {
  g_bNameEntered.store(0);
  SendMessage(g_hWnd.load(), kRequestNameEntry, 0, 0);
  return g_bNameEntered.load() != 0;
}

void RequestSe(int sound) { SendMessage(g_hWnd.load(), kRequestSound, static_cast<WPARAM>(sound), 0); }

void RequestUserSe(int n) {
  const int16_t entry = static_cast<int16_t>(n);
  if (entry == 0) return;
  const int32_t number = entry + kUserSoundBase;
  SendMessage(g_hWnd.load(), kRequestSound, static_cast<WPARAM>(static_cast<uint32_t>(number)), 0);
}

void SuspendAllThreads() { ForEachWorker(&cThread::Suspend); }
void ResumeAllThreads() { ForEachWorker(&cThread::Resume); }
