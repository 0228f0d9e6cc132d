// A play host that records what play asks of the program (closes, sounds,
// music, events) and answers from fields the test sets; waits run on the
// caller's thread.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/input/input_state.h"
#include "platform/input/virtual_keys.h"
#include "play/play_host.h"

class RecordingPlayHost : public cPlayHost {
 public:
  bool FreeStage() override { return freeStage; }
  bool LaunchedByEditor() override { return launchedByEditor; }
  void PostClose() override { ++closes; }
  void RequestSe(int32_t n) override { sounds.push_back(n); }
  void RequestMusic(int32_t slot, int32_t n) override { music.push_back(slot * 1000 + n); }
  bool KeyDown(int32_t vk) override { return (vk == VK_SPACE && space) || keysDown.count(vk) != 0; }
  void SaveReplay(int32_t previous) override { savedReplays.push_back(previous); }
  // The name entry types `typedName` (when set) over what it was given.
  void EnterName(std::string& name) override {
    ++nameEntries;
    if (!typedName.empty()) name = typedName;
  }
  // Buttons of each poll come from `buttonsAt` by the number of presents so far.
  void PollInput(cInputState& record) override {
    record.m_wButtons = buttonsAt ? buttonsAt(presents) : 0;
    record.m_wDirection = 0;
  }
  uint32_t Time() override { return osClock ? cPlayHost::Time() : 12345; }
  void RunWait(cThread&, cThread::Procedure procedure, void* argument, bool) override { procedure(argument); }
  bool Present() override {
    ++presents;
    return true;
  }
  void Event(const std::string& text) override { events.push_back(text); }

  bool osClock = false;  // the clock of the os layer instead of a fixed time
  bool freeStage = false;
  bool launchedByEditor = false;
  bool space = false;
  std::set<int32_t> keysDown;         // other keys held
  std::vector<int32_t> savedReplays;  // SaveReplay's argument, per call
  std::string typedName;
  int nameEntries = 0;
  int closes = 0;
  int presents = 0;
  std::vector<int32_t> sounds;
  std::vector<int32_t> music;
  std::vector<std::string> events;
  std::function<uint16_t(int)> buttonsAt;
};
