// Start-up and shut-down of the game: InitGame's steps in their order, each
// able to fail with its own message, and UnInitGame, which releases what the
// steps made whichever step failed.
#pragma once
#include <cstdint>
#include <string>

#include "os/win32_defs.h"

// Set on the main thread before thGame starts.
extern int g_bLaunchedByEditor;  // started by the editor for a test play
extern uint8_t g_bGameReady;     // InitGame succeeded
extern int g_bWindowed;
extern int g_nChosenBpp;
extern int g_bBlitPresent;      // DirectDraw presents by copying instead of flipping
extern int g_bFreeStage;        // a stage file given at start is being played
extern int g_bStageSelectPlay;  // play started from the stage select

// Ogg and MIDI files of the five music slots until a scene names its own.
extern char g_BgmOggNames[5][260];
extern char g_BgmMidiNames[5][264];

// The box shown once when no installed font has the Japanese glyphs of the
// project's face (every label would be a missing-glyph box, or nothing).
extern const char kNoJapaneseFontText[];

// The whole command line as the stored path of a stage file: the words
// joined with blanks, UTF-8 to Shift-JIS (bytes that are no UTF-8 taken as
// the Shift-JIS they are), '/' to '\'. Empty when there is no argument or it
// is neither.
std::string StartFileFromArgs(int argc, char** argv);

// The start-up state of a run: the scene manager zeroed, the flags cleared,
// no shut-down and no quit pending. A process may run the player more than
// once (tests do).
void ResetRunState();

// True when the program may run. Main thread, the main window made.
bool InitGame(const std::string& commandLine, int showCommand);
// Safe after any failed step, and when called again.
void UnInitGame();

// The editor has no peer on Linux: the notices go to a link that does nothing
// unless a test installs one.
class cEditorLink {
 public:
  virtual ~cEditorLink() = default;
  virtual void Notify(int kind, int value) = 0;
};
void SetEditorLink(cEditorLink* link);  // null: none
void NotifyEditorStarted();
void NotifyEditorClosed(int ended);
