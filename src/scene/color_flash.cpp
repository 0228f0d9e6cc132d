// The colour flashes live with the game library: the shell's colour
// animation writes them, the character drawing reads them.
#include "scene/game_manager.h"

cColorFlash g_ColorFlashTable[10];
