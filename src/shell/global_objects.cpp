// The shell's global objects in the order they are constructed (and
// destroyed in reverse, after main returns). Objects of classes still to come
// take their places here: the scene manager before the two records; the
// dialog list and the main window before the threads; the menu cursor after
// them; the play objects (players, block map, character and item lists)
// with the stage records of the project layer.
#include "shell/global_objects.h"

#include "project/label_tables.h"
#include "project/system_data.h"
#include "shell/system_ini.h"

// ChooseBackEnd loads it from Boot.dat when "Direct3D" is 2 or more; below that it returns first
// and leaves the defaults, Direct3D and ask.
cBootSettings g_BootSettings;
cWindowRecord g_WindowRecord;

// RunGame starts it on GameLoop once InitGame has succeeded. If a thread is left running at the
// end, RunPlayer leaves through _exit, so that this destructor does not run under it.
cThread thGame;

// RestoreAllSurfaces restores these after the primary surface was lost, and a failure there ends
// the game.
DDSurfaceVector g_MenuSurfaces;
cPictureVector g_MenuPictures;

// Entry i belongs to g_Fonts[i]: RestoreNumberSurfaces redraws it with that font's digits, so the
// two arrays must keep the same order.
DDSURFACEDATA g_NumberSurfaces[kFontCount];
cPictureEntry g_NumberPictures[kFontCount];

std::vector<DSSOUNDDATA> g_SoundSlots;
std::vector<cSoundEntry> g_SoundDefs;

// From 4 to 21 each file comes plain and mirrored (frames 32 or 16 wide);
// 22 to 39 are the same pairs again in system memory.
const cPictureRow g_PictureRows[kPictureCount] = {
    {"bmp\\plt\\Palette.bmp", 0, 1, 0, 0, 0, 0, 0, 0},  // 0
    {"bmp\\Debug.bmp", 1, 0, 0, 0, 0, 0, 0, 0},         // 1
    {"bmp\\Block.bmp", 1, 0, 0, 0, 0, 0, 0, 0},         // 2
    {"bmp\\Block.bmp", 1, 1, 0, 1, 0, 0, 0, 0},         // 3
    {"bmp\\Character1.bmp", 1, 0, 0, 0, 0, 0, 0, 0},    // 4
    {"bmp\\Character1.bmp", 1, 0, 0, 1, 0, 32, 0, 0},   // 5
    {"bmp\\Character2.bmp", 1, 0, 0, 0, 1, 0, 0, 0},    // 6
    {"bmp\\Character2.bmp", 1, 0, 0, 1, 1, 32, 0, 0},   // 7
    {"bmp\\Character3.bmp", 1, 0, 0, 0, 1, 0, 0, 0},    // 8
    {"bmp\\Character3.bmp", 1, 0, 0, 1, 1, 32, 0, 0},   // 9
    {"bmp\\Character4.bmp", 1, 0, 0, 0, 1, 0, 0, 0},    // 10
    {"bmp\\Character4.bmp", 1, 0, 0, 1, 1, 32, 0, 0},   // 11
    {"bmp\\Character5.bmp", 1, 0, 0, 0, 1, 0, 0, 0},    // 12
    {"bmp\\Character5.bmp", 1, 0, 0, 1, 1, 32, 0, 0},   // 13
    {"bmp\\Character6.bmp", 1, 0, 0, 0, 1, 0, 0, 0},    // 14
    {"bmp\\Character6.bmp", 1, 0, 0, 1, 1, 32, 0, 0},   // 15
    {"bmp\\Character7.bmp", 1, 0, 0, 0, 1, 0, 0, 0},    // 16
    {"bmp\\Character7.bmp", 1, 0, 0, 1, 1, 32, 0, 0},   // 17
    {"bmp\\Character8.bmp", 1, 0, 0, 0, 1, 0, 0, 0},    // 18
    {"bmp\\Character8.bmp", 1, 0, 0, 1, 1, 32, 0, 0},   // 19
    {"bmp\\Shot.bmp", 1, 0, 0, 0, 0, 0, 0, 0},          // 20
    {"bmp\\Shot.bmp", 1, 0, 0, 1, 0, 16, 0, 0},         // 21
    {"bmp\\Character1.bmp", 1, 1, 0, 1, 0, 0, 0, 0},    // 22
    {"bmp\\Character1.bmp", 1, 1, 0, 1, 0, 32, 0, 0},   // 23
    {"bmp\\Character2.bmp", 1, 1, 0, 1, 1, 0, 0, 0},    // 24
    {"bmp\\Character2.bmp", 1, 1, 0, 1, 1, 32, 0, 0},   // 25
    {"bmp\\Character3.bmp", 1, 1, 0, 1, 1, 0, 0, 0},    // 26
    {"bmp\\Character3.bmp", 1, 1, 0, 1, 1, 32, 0, 0},   // 27
    {"bmp\\Character4.bmp", 1, 1, 0, 1, 1, 0, 0, 0},    // 28
    {"bmp\\Character4.bmp", 1, 1, 0, 1, 1, 32, 0, 0},   // 29
    {"bmp\\Character5.bmp", 1, 1, 0, 1, 1, 0, 0, 0},    // 30
    {"bmp\\Character5.bmp", 1, 1, 0, 1, 1, 32, 0, 0},   // 31
    {"bmp\\Character6.bmp", 1, 1, 0, 1, 1, 0, 0, 0},    // 32
    {"bmp\\Character6.bmp", 1, 1, 0, 1, 1, 32, 0, 0},   // 33
    {"bmp\\Character7.bmp", 1, 1, 0, 1, 1, 0, 0, 0},    // 34
    {"bmp\\Character7.bmp", 1, 1, 0, 1, 1, 32, 0, 0},   // 35
    {"bmp\\Character8.bmp", 1, 1, 0, 1, 1, 0, 0, 0},    // 36
    {"bmp\\Character8.bmp", 1, 1, 0, 1, 1, 32, 0, 0},   // 37
    {"bmp\\Shot.bmp", 1, 1, 0, 1, 0, 0, 0, 0},          // 38
    {"bmp\\Shot.bmp", 1, 1, 0, 1, 0, 16, 0, 0},         // 39
    {"bmp\\Item.bmp", 1, 0, 0, 0, 0, 0, 0, 0},          // 40
    {"bmp\\Item.bmp", 1, 1, 0, 1, 0, 0, 0, 0},          // 41
    {"bmp\\Item_Mini.bmp", 1, 0, 0, 0, 0, 0, 0, 0},     // 42
    {"bmp\\Mark.bmp", 1, 0, 0, 0, 0, 0, 0, 0},          // 43
    {"bmp\\Mark.bmp", 1, 1, 0, 1, 0, 0, 0, 0},          // 44
    {"bmp\\Window.bmp", 0, 0, 0, 0, 0, 0, 0, 0},        // 45
    {"bmp\\StatusWindow.bmp", 1, 0, 0, 0, 0, 0, 0, 0},  // 46
    {"bmp\\Title.bmp", 0, 0, 0, 0, 0, 0, 0, 0},         // 47
    {"bmp\\GameMode.bmp", 1, 0, 0, 0, 1, 0, 0, 0},      // 48
    {"bmp\\Accessory.bmp", 1, 0, 0, 0, 0, 0, 0, 0},     // 49
    {"bmp\\Symbol.bmp", 1, 0, 0, 0, 0, 0, 0, 0},        // 50
    {"bmp\\Word.bmp", 1, 0, 0, 0, 0, 0, 0, 0},          // 51
    {"bmp\\WorldMapChip.bmp", 1, 0, 0, 0, 0, 0, 0, 0},  // 52
    {"bmp\\WorldEvent.bmp", 1, 1, 0, 0, 0, 0, 0, 0},    // 53
    {"bmp\\WorldBack.bmp", 0, 1, 0, 0, 1, 0, 0, 0},     // 54
    {"背景その1.bmp", 1, 0, 0, 0, 1, 0, 0, 0},          // 55
    {"背景その2.bmp", 1, 0, 0, 0, 1, 0, 0, 0},          // 56
    {"背景その3.bmp", 1, 0, 0, 0, 1, 0, 0, 0},          // 57
    {"背景その4.bmp", 1, 0, 0, 0, 1, 0, 0, 0},          // 58
    {"背景その5.bmp", 1, 0, 0, 0, 1, 0, 0, 0},          // 59
    {"背景その6.bmp", 1, 0, 0, 0, 1, 0, 0, 0},          // 60
    {"背景その7.bmp", 1, 0, 0, 0, 1, 0, 0, 0},          // 61
    {"背景その8.bmp", 1, 0, 0, 0, 1, 0, 0, 0},          // 62
    {"E", 1, 1, 0, 0, 0, 0, 256, 960},                  // 63
    {"E", 1, 1, 0, 0, 0, 0, 256, 960},                  // 64
    {"E", 1, 1, 0, 0, 0, 0, 640, 480},                  // 65
    {"E", 0, 1, 0, 0, 0, 0, 640, 480},                  // 66
    {"E", 1, 0, 0, 0, 0, 0, 640, 480},                  // 67
    {"E", 1, 1, 0, 1, 0, 0, 640, 480},                  // 68
    {"E", 1, 0, 2, 0, 0, 0, 1024, 1024},                // 69
    {"E", 1, 1, 1, 0, 0, 0, 1024, 1024},                // 70
};

void FillPictureTable(cPictureEntry* table) {
  for (int i = 0; i < kPictureCount; ++i) {
    const cPictureRow& r = g_PictureRows[i];
    // The order follows Set's parameters, nearly all plain numbers, so a swap would compile
    // unnoticed. Row 5 arrives as transmit 1, both memory values 0, alias 1, 0, optional 0, mirror
    // width 32, 0 and a blank size of 0 by 0.
    table[i].Set(r.szFileName, r.bTransmit, r.nDDMemory, r.nD3DMemoryType, r.bAlias, 0, r.bOptional,
                 r.nMirrorWidth, 0, r.nBlankWidth, r.nBlankHeight);
  }
}

// Every row of g_PictureRows with bAlias 1 has one link here, and no other row has one, so both
// tables must change together. A source has the same file name as its alias and is never an alias
// itself: 23 points at 4, not at the mirrored 5. If kDerivedLinkCount were larger than the list,
// the rest would be {0, 0} and link surface 0 to itself.
const cDerivedLink g_DerivedLinks[kDerivedLinkCount] = {
    {3, 2},   {5, 4},   {7, 6},   {9, 8},   {11, 10}, {13, 12}, {15, 14}, {17, 16},
    {19, 18}, {21, 20}, {22, 4},  {23, 4},  {24, 6},  {25, 6},  {26, 8},  {27, 8},
    {28, 10}, {29, 10}, {30, 12}, {31, 12}, {32, 14}, {33, 14}, {34, 16}, {35, 16},
    {36, 18}, {37, 18}, {38, 20}, {39, 20}, {41, 40}, {44, 43}, {68, 67},
};

void LinkDerivedSurfaces() {
  // The alias gets the address of the source's entry, not a copy, so whatever the source holds
  // later is reached through it.
  for (const cDerivedLink& link : g_DerivedLinks) g_Surfaces[link.nAlias].lpAlias = &g_Surfaces[link.nSource];
}

// Reads g_SystemData and g_SystemIni, so both have to be loaded before. Any useD3D but 0 picks the
// Direct3D cache setting; a "Direct3D" value of 2 passed here would count as Direct3D, so
// ChooseBackEnd has to settle it first.
void PrepareStartFontTable(int useD3D) {
  PrepareFontTable(g_FontTable, kFontCount, FontFaceName(g_SystemData.m_nFontFace),
                   useD3D ? g_SystemIni.m_nD3DFontCache : g_SystemIni.m_nDDFontCache);
}

namespace {

// The tables are filled as the objects are constructed, before main runs.
struct cTableFiller {
  // Constructing g_TableFiller is what fills the tables; no other call is needed.
  cTableFiller() {
    FillPictureTable(g_PictureTable);
    // The 1 stands where FillPictureTable passes bTransmit; the other values are 0, so the digit
    // pictures are neither aliases nor mirrored.
    for (cPictureEntry& e : g_NumberPictures) e.Set("", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  }
};
// Objects in one source file are constructed in the order of their definitions, so this has to
// stay below g_NumberPictures. Above it, the entries would be written before their own
// constructors had run.
const cTableFiller g_TableFiller;

}  // namespace
