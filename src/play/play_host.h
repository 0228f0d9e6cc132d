// What play needs from the program around it: the main window's requests
// (close, sounds, music, replaying a stage file), the asynchronous key
// state, the input poll, the clock, how a game wait's thread is run and
// where its frames go. The player's shell installs the platform's own
// choices; the play harness installs a recording, thread-free one.
#pragma once
#include <cstdint>
#include <string>

#include "core/thread.h"

class cInputState;

class cPlayHost {
 public:
  virtual ~cPlayHost() = default;

  // Free-stage play (a stage file given at start) and the editor's test play.
  virtual bool FreeStage() { return false; }
  virtual bool LaunchedByEditor() { return false; }

  // WM_CLOSE to the main window: the only way play ends the program.
  virtual void PostClose();
  // WM_USER+5: a sound number (system sounds 0..16, user sound k as 16 + k).
  virtual void RequestSe(int32_t number);
  // WM_USER+6: music slot and number.
  virtual void RequestMusic(int32_t slot, int32_t number);
  // WM_USER+4: the main window asks for a name and writes the current
  // (previous 0) or the previous attempt's replay; returns when it is done.
  virtual void SaveReplay(int32_t previous);
  // WM_USER+1: the name-entry dialog edits `name` (the game scene's entry
  // name); returns when it has closed.
  virtual void EnterName(std::string& name);
  // Texts of the play screens in English ("English" of System.ini).
  virtual bool English() { return false; }
  // The stage file played again at the end of a stage-file play.
  virtual bool StartGameAtStage(const std::string& path, int32_t latestVersion);

  // Key state as the keyboard has it now (VK_SPACE, VK_F1..VK_F3).
  virtual bool KeyDown(int32_t vk);
  // One poll of an input record with the key configuration.
  virtual void PollInput(cInputState& record);
  // Milliseconds, for the stage seed and the closing delay of a wait.
  virtual uint32_t Time();
  // Whether the application is active (the wait loops idle while it is not).
  virtual bool AppActive() { return true; }

  // Starts `procedure` on `thread` and waits for its end; with postApp the
  // new thread is first sent WM_APP until the post is accepted. The default
  // runs a real thread.
  virtual void RunWait(cThread& thread, cThread::Procedure procedure, void* argument, bool postApp);
  // Frame gate and presentation of a frame drawn on a wait's thread; false
  // from Present when the device is lost beyond repair.
  virtual void FrameGate() {}
  virtual bool RestoreSurfaces() { return true; }
  virtual bool Present();

  // A line for the run's trace (sounds, music, waits); nothing by default.
  virtual void Event(const std::string& /*text*/) {}
  // False when Event's lines go nowhere: play then spares itself the lines
  // it would build on every start of a command.
  virtual bool KeepsTrace() const { return true; }
};
