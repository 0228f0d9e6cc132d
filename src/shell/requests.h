// The work the game's threads ask of the main thread: synchronous sends to
// the main window, served by its procedure on the main thread. A send
// returns once the work is done, so the done flags are already set when the
// requester looks at them; a send refused or cancelled by shut-down leaves
// them clear, and the requester takes that as "nothing chosen".
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/ui/ui_defs.h"

enum : UINT {
  kRequestNameEntry = WM_USER + 1,
  kRequestOpenStage = WM_USER + 2,
  kRequestOpenReplay = WM_USER + 3,
  kRequestSaveReplay = WM_USER + 4,  // wParam: 0 this replay, 1 the previous one
  kRequestSound = WM_USER + 5,       // wParam: sound number
  kRequestMusic = WM_USER + 6,       // wParam: slot 0..4, lParam: Bgm number (slot 4)
  kRequestRestoreDevice = WM_USER + 100,
};

// Sound numbers: 0..16 the system sounds, 16 + k the Sound database entry k.
constexpr int kUserSoundBase = 16;
// Music slots: 0 title, 1 world map and its menu, 2 stage select, 3 options,
// 4 stage.
constexpr int kStageMusicSlot = 4;

extern std::atomic<int> g_bRequestDone;    // +2, +3, +4: set by the handler
extern std::atomic<int> g_bRequestResult;  // 1 a file was chosen, 0 cancelled
extern std::atomic<int> g_bNameEntered;    // +1: the name entry has closed

// True for the messages ServeMainWindowRequest answers.
bool IsMainWindowRequest(UINT msg);
// The handlers of the requests, on the main thread; 0.
LRESULT ServeMainWindowRequest(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// True while a request handler runs on the main thread (its requester is
// blocked in the send).
bool ServingRequest();

// Sends +2, +3 or +4 and answers the result flag; 0 when the send was refused
// or cancelled (shut-down) as well as when nothing was chosen.
int RequestFileAndWait(UINT msg, WPARAM wParam);
// Sends +1; true once the name entry has closed.
bool RequestNameEntry();

void RequestSe(int sound);
// n is taken as a 16-bit signed number; 0 plays nothing.
void RequestUserSe(int n);
// RequestBgm, which play sends, lives with the game scene.

// The four workers (thGame, thPause, thRanking, thStageLoad) stop at their
// next suspend point (drawing, polling input) until resumed.
void SuspendAllThreads();
void ResumeAllThreads();

// Where sounds and music go: the sound table and g_BgmPlayer, unless a test
// puts in its own. Called on the main thread only.
class cRequestSinks {
 public:
  virtual ~cRequestSinks() = default;
  // Plays entry `index` of g_SoundSlots once.
  virtual void PlaySound(size_t index);
  virtual bool MusicReady();
  virtual void StopMusic();
  virtual void PlayMusic(int slot, const char* file, int loop);
};
// Null: the default sinks.
void SetRequestSinks(cRequestSinks* sinks);
// The music stop of the close, through the same sinks.
void StopMusicForClose();

// The work of +1, +3 and +4: the name-entry dialog, the replay files and the
// replay's save name (tests put in their own).
struct cRequestWork {
  void (*nameEntry)() = nullptr;
  bool (*readReplay)(const char* path) = nullptr;                                    // false: closes
  bool (*writeReplay)(const char* path, int previous) = nullptr;                     // false: closes
  bool (*askReplayName)(char* buffer, int size, const char* defaultName) = nullptr;  // false: cancelled
};
// Members left null keep what they were.
void SetRequestWork(const cRequestWork& work);
// Back to the player's own.
void ResetRequestWork();
