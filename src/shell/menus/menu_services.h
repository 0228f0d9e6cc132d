// What the world map, its menu and the stage select ask of the rest of the
// program: system sounds and menu music (requests to the main window), one
// step of the screen fade, and the stage load for play. Each goes through a
// table that tests replace.
#pragma once
#include <string>

struct cMenuServices {
  void (*playSound)(int sound) = nullptr;  // system sound number
  void (*playMusic)(int slot) = nullptr;   // menu music slot
  // One step of the fade from (fadeIn) or to black; true on the step that
  // reaches the end.
  bool (*fadeStep)(bool fadeIn, int speed) = nullptr;
  // LoadStageForPlay of the named stage with the newest numbered version
  // into the stage-settings copy; 1 on success.
  int (*loadStage)(const std::string& name) = nullptr;
};

// Null: the defaults. The table is copied.
void SetMenuServices(const cMenuServices* services);

void MenuSe(int sound);
void MenuMusic(int slot);
bool MenuFadeStep(bool fadeIn, int speed);
int MenuLoadStage(const std::string& name);

// The error box of a stage file that cannot be loaded.
void ReportUnloadableStage(const std::string& name);
// Asks the main window to close.
void PostMenuClose();
