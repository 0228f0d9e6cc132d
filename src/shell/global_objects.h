// The program's long-lived objects that belong to the shell, and the fixed
// tables filled when they are constructed: the 71 rows of the picture table,
// the digit pictures of the three fonts, and the links of the pictures that
// show another picture's texture under Direct3D.
//
// Objects whose classes live in lower layers are defined there (the surfaces
// and rows of the picture table in the graphics library, the fonts and their
// recipes in the text module, the project records in the project layer).
#pragma once
#include <vector>

#include "core/thread.h"
#include "platform/gfx/surface_data.h"
#include "platform/sound/sound_effects.h"
#include "platform/text/font.h"
#include "play/game_scene.h"
#include "play/play_pictures.h"
#include "shell/boot_settings.h"
#include "shell/window_record.h"

extern cThread thGame;

// Menu-window pictures of the menu scenes, with their rows. The play picture
// lists and the wait and ranking threads belong to the game library.
extern DDSurfaceVector g_MenuSurfaces;
extern cPictureVector g_MenuPictures;

// One picture of the ten digits per font.
extern DDSURFACEDATA g_NumberSurfaces[kFontCount];
extern cPictureEntry g_NumberPictures[kFontCount];

// Sized and named at start-up from the project's sounds.
extern std::vector<DSSOUNDDATA> g_SoundSlots;
extern std::vector<cSoundEntry> g_SoundDefs;

// One row of the picture table as it is written below.
struct cPictureRow {
  const char* szFileName;  // "E" = a blank surface
  int bTransmit;
  int nDDMemory;
  int nD3DMemoryType;
  int bAlias;
  int bOptional;
  int nMirrorWidth;
  int nBlankWidth, nBlankHeight;
};
extern const cPictureRow g_PictureRows[kPictureCount];

// Writes the fixed rows into a picture table of kPictureCount entries (the
// palette-number map and the mirror frame height are 0 in every row).
void FillPictureTable(cPictureEntry* table);

// A picture that shows the texture of another under Direct3D.
struct cDerivedLink {
  int nAlias;
  int nSource;
};
constexpr int kDerivedLinkCount = 31;
extern const cDerivedLink g_DerivedLinks[kDerivedLinkCount];

// Direct3D: points every derived surface of g_Surfaces at its source.
void LinkDerivedSurfaces();

// The font recipes for this run: the project's face in every entry, and the
// glyph-cache setting of the back end in use where an entry asks for it.
void PrepareStartFontTable(int useD3D);
