// Starting a play: a new story, one stage file outside the story (the start
// file, the stage-file request and the restart of such a play), and the
// title's question for a stage file.
#pragma once
#include <string>

class cGameManager;

// The live save data for a new story: clean progress, the hero on the world
// map's start cell, the story's lives.
void StartStory();
// The live save data for a play of one stage file, and the stage loaded
// (latestVersion 1: the newest numbered version of the name). False when the
// stage cannot be loaded, after the loader's message. Main thread.
bool StartGameAtStage(const char* path, int latestVersion);
// Asks the main thread to choose and start a stage file; true when one was
// chosen (a chosen file that cannot be started closes the program).
bool AskMainWindow();

enum class eStartFile {
  kNone,     // no start file
  kMissing,  // logged, "FreeStage" emptied: the title comes up
  kPlaying,  // loaded: play starts at once
  kFailed,   // could not be played: start-up fails
};
// The start file of start-up ("FreeStage", the command line copied over it):
// the newest numbered version replaces it, then it is started.
eStartFile PlayStartFile(std::string& freeStage);
// The scene manager's values for a play of the start file: play mode 2 with
// rankings, straight into the game scene.
void EnterStartFilePlay(cGameManager& manager);
