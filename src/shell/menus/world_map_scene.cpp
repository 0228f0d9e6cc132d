/*
 * Runs the world map, where the hero is drawn at a fixed place and the map moves beneath in steps
 * of one cell. The cursor's column and row name the hero's cell, and FindEntryAtCursor turns them
 * into m_pArea and m_pEntry, from which the steps decide whether to open the stage prompt, start a
 * stage or walk on. The map is kept on a layer surface that is redrawn when the view moves or the
 * surface is lost; DrawScreen copies it and adds the hero, lives, ranking and stage title.
 * Position, switches and the ranking choice are held in g_SaveData, so they outlive the scene.
 */
#include "shell/menus/world_map_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/str_format.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_surface.h"
#include "platform/input/input_state.h"
#include "platform/sound/cursor_sound.h"
#include "platform/text/font.h"
#include "play/display/rankings.h"
#include "project/ranking_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/menus/menu_services.h"
#include "shell/system_ini.h"

// Set by PrepareStage to the entry whose stage is about to start. It points at the map's own
// record, so it holds only while the map's lists stay unchanged.
const cWorldStageEntry* g_pCurrentWorldEntry = nullptr;

namespace {

// The hero stands on column 9 and row 7 of the view (9 * 32 = 288, 7 * 32 = 224). The 9 and 7
// subtracted wherever m_nViewX and m_nViewY are set must agree with this.
constexpr int kHeroX = 288, kHeroY = 224;
// 20 by 15 cells of 32 dots fill the 640 by 480 screen exactly.
constexpr int kViewColumns = 20, kViewRows = 15;
constexpr int kCell = 32;
constexpr int kRankingX = 367, kRankingY = 64;
constexpr int kRankingW = 272, kRankingH = 352;
constexpr int kPromptY = 260;
constexpr int kPromptFirstText = 10;
constexpr int kBestLabelText = 2;
constexpr int kStoryMode = 0;

enum { kStepFadeIn, kStepMap, kStepPrompt, kStepFadeOut };

const int kPictures[] = {kPictureWorldBack, kPictureWorldChip, kPictureWorldEvent,
                         kPictureAccessory, kPictureWindow,    kPictureMapLayer};
constexpr int kPictureListCount = static_cast<int>(sizeof(kPictures) / sizeof(kPictures[0]));

// The origin the map layer was last drawn with; it outlives the scene.
int32_t g_nLayerViewX = -1, g_nLayerViewY = -1;
// Shared by every drawing of the hero: 1..80, the second frame from 41.
int g_nHeroFrame = 0;

DDSURFACEDATA* Back() { return &g_BackBufferSD; }
cInputState& Input() { return g_InputRecords[0]; }

int32_t SwitchOn(int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= g_SaveData.m_Switches.size()) return 0;
  return g_SaveData.m_Switches[static_cast<size_t>(n)];
}

// A variable outside the stored list reads as 0, so a condition on it is still tested, against
// that 0.
int32_t CommonVariable(int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= g_SaveData.m_Variables.size()) return 0;
  return g_SaveData.m_Variables[static_cast<size_t>(n)];
}

int32_t ModeValue(const std::vector<int32_t>& list, int mode) {
  return mode >= 0 && static_cast<size_t>(mode) < list.size() ? list[static_cast<size_t>(mode)] : 0;
}

cRankingEnv RankingEnv() { return {g_GameManager.m_nPlayMode, g_SystemIni.m_nEnglish, g_bFreeStage}; }

// The ranking picture is the one menu surface of the scene.
DDSURFACEDATA* RankingPicture() { return g_MenuSurfaces.empty() ? nullptr : &g_MenuSurfaces.front(); }

}  // namespace

// Cells lie row after row, each row taking 2 to the power of m_nPitchShift places, which may be
// more than the map's width. With a shift of 6, x 5 and y 3 give 5 + 3 * 64 = 197. Coordinates off
// the grid are brought to its edge; -1 means that no index can be formed.
int32_t WorldCellIndex(const cWorldMapData& map, int32_t x, int32_t y) {
  x = std::max(0, std::min(x, map.m_nWidth - 1));
  if (y < 0) return x;
  y = std::min(y, map.m_nHeight - 1);
  if (map.m_nPitchShift < 0 || map.m_nPitchShift > 30) return -1;
  // Worked out in 64 bits, because a large shift would overflow 32 bits before the range could be
  // tested.
  const int64_t index = static_cast<int64_t>(x) + (static_cast<int64_t>(y) << map.m_nPitchShift);
  return index > INT32_MAX ? -1 : static_cast<int32_t>(index);
}

cWorldMapScene::cWorldMapScene() {
  SetStepTable<cWorldMapScene>({&cWorldMapScene::StepFadeIn, &cWorldMapScene::StepMap,
                                &cWorldMapScene::StepPrompt, &cWorldMapScene::StepFadeOut});
}

cWorldMapScene::~cWorldMapScene() { ReleaseMenuPictures(kPictures, kPictureListCount, &g_MenuSurfaces); }

bool cWorldMapScene::CompareShows(int kind, int32_t f, int32_t e) {
  // Widened before the sign is dropped: the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const int64_t magnitude = std::llabs(static_cast<int64_t>(f));
  switch (kind) {
    case kWorldEqual:
      return f == e;
    case kWorldNotEqual:
      return f != e;
    case kWorldAtLeast:
      return f >= e;
    case kWorldAtMost:
      return f <= e;
    case kWorldAbove:
      return f > e;
    case kWorldBelow:
      return f < e;
    case kWorldMultiple:
      // Zero as the divisor counts everything as a multiple, which avoids a division by zero and
      // keeps the next case its exact opposite. A value of -6 with 3 is tested as 6 % 3 and shows.
      return e == 0 || magnitude % e == 0;
    case kWorldNotMultiple:
      return e != 0 && magnitude % e != 0;
    default:
      return false;
  }
}

// The order of the entries is their priority: the first one that meets its switch, variable and
// total conditions stands for the whole area. A switch number of 0 or less, or a variable number
// of 0, means no such condition. Null when there is no area or nothing in it shows.
cWorldStageEntry* cWorldMapScene::FirstShownEntry(cWorldArea* area) {
  if (!area) return nullptr;
  for (auto& entry : area->m_Stages) {
    if (entry.m_nShowSwitch > 0 && !SwitchOn(entry.m_nShowSwitch)) continue;
    if (entry.m_nShowVariable != 0 &&
        !CompareShows(entry.m_nShowCompare, CommonVariable(entry.m_nShowVariable), entry.m_nShowValue))
      continue;
    if (g_SaveData.m_nBestTotal >= entry.m_nShowTotal) return &entry;
  }
  return nullptr;
}

bool cWorldMapScene::IsCleared(const cWorldStageEntry* entry) {
  return entry && SwitchOn(entry->m_nClearSwitch) != 0;
}

// A manual entry waits for the decide button. Any other stage entry opens its prompt as soon as
// the hero stands on it, or starts when the scene has faded in.
bool cWorldMapScene::IsManualEntry(const cWorldStageEntry* entry) {
  if (!entry) return false;
  return entry->m_bDone || IsCleared(entry);
}

bool cWorldMapScene::RankingOnForStory() const {
  return !g_SystemData.m_Rankings.empty() && g_SystemData.m_Rankings[kStoryMode].m_bRanking;
}

// A cell with no index or with an unknown terrain does not block.
bool cWorldMapScene::TerrainBlocks(int32_t x, int32_t y) const {
  const int32_t index = WorldCellIndex(g_WorldMapData, x, y);
  if (index < 0 || static_cast<size_t>(index) >= g_WorldMapData.m_Cells.size()) return false;
  const int32_t terrain = g_WorldMapData.m_Cells[static_cast<size_t>(index)];
  if (terrain < 0 || static_cast<size_t>(terrain) >= g_WorldMapData.m_Terrains.size()) return false;
  return g_WorldMapData.m_Terrains[static_cast<size_t>(terrain)].m_bBlocked != 0;
}

// Must be called after each change of the cursor's cell; otherwise m_pEntry still describes the
// cell before.
void cWorldMapScene::FindEntryAtCursor() {
  m_pArea = g_WorldMapData.FindArea(g_Cursor.m_pCur->m_nColumn, g_Cursor.m_pCur->m_nRow);
  m_pEntry = FirstShownEntry(m_pArea);
}

void cWorldMapScene::RedrawRanking() {
  DDSURFACEDATA* picture = RankingPicture();
  if (!picture) return;
  // Cleared first, so that a category without a list leaves an empty picture and not the previous
  // stage's ranking.
  DDClear(picture, 0);
  const int category = std::max(0, std::min(g_SaveData.m_nRankingCategory, kRankingCategoryCount - 1));
  if (static_cast<size_t>(category) < g_RankingData.m_Lists.size())
    DrawRankingCategory(g_RankingData, picture, 0, 0, category, -1, RankingEnv());
}

void cWorldMapScene::LoadStageInfo() {
  if (!m_pEntry) return;
  // The key comes first: both the best score and the ranking file are looked up by it.
  g_SaveData.SetStageKey(m_pEntry->m_strStage);
  m_nBest = g_SaveData.GetBest(g_SaveData.m_strStageKey);
  if (!g_GameManager.m_bRankingOn) return;
  LoadRankingFile(g_RankingData, g_GameManager.m_nPlayMode, g_SaveData.m_strStageKey);
  g_SaveData.StepRankingCategory(g_GameManager.m_nPlayMode, 0);
  RedrawRanking();
}

void cWorldMapScene::Enter() {
  // The background picture of the map is the map's own and may be missing.
  cPictureEntry& back = g_PictureTable[kPictureWorldBack];
  // The name goes into the picture table before EnterMenuScene is given the list of pictures.
  // snprintf cuts a name that is too long and still ends it with a zero.
  std::snprintf(back.szFileName, sizeof(back.szFileName), "%s", g_WorldMapData.m_strBackPicture.c_str());
  back.bOptional = 1;
  cMenuSceneSetup setup;
  setup.slot = kMusicWorldMap;
  setup.pictures = kPictures;
  setup.pictureCount = kPictureListCount;
  // The map has no menu items; the empty list only fills the parameter.
  std::vector<int32_t> noItems;
  EnterMenuScene(setup, g_GameManager.m_nBgm, noItems, [](int slot) { MenuMusic(slot); });
  g_SaveData.RecountTotal();

  // A position from an older map or a damaged slot is brought onto the grid.
  g_SaveData.m_nMapX = std::max(0, std::min(g_SaveData.m_nMapX, g_WorldMapData.m_nWidth - 1));
  g_SaveData.m_nMapY = std::max(0, std::min(g_SaveData.m_nMapY, g_WorldMapData.m_nHeight - 1));
  g_Cursor.m_pCur->m_nColumn = g_SaveData.m_nMapX;
  g_Cursor.m_pCur->m_nRow = g_SaveData.m_nMapY;
  g_Cursor.m_pCur->m_nX = kHeroX;
  g_Cursor.m_pCur->m_nY = kHeroY;
  // Near the left or top edge the origin becomes negative: column 2 gives -7, and the area beyond
  // the map stays without cells.
  m_nViewX = g_Cursor.m_pCur->m_nColumn - 9;
  m_nViewY = g_Cursor.m_pCur->m_nRow - 7;
  // The mask keeps the direction within 0 to 3 whatever the save holds.
  m_nDirection = g_SaveData.m_nMapState & 3;

  FindEntryAtCursor();
  // Gives ClosePrompt a cell to return to even when the hero has not moved since the scene began.
  m_SavedCursor = *g_Cursor.m_pCur;

  // Released records stay in the list; the scene's picture must be its first.
  DDReleaseSurfaceVector(g_MenuSurfaces);
  g_MenuSurfaces.clear();
  g_MenuPictures.clear();
  if (!DDAddSurface(g_MenuSurfaces, g_MenuPictures, kRankingW, kRankingH, 0, 1, DTMEMORYTYPE_SYSTEM, 0))
    PostMenuClose();
  RedrawRanking();

  if (m_pEntry && m_pEntry->m_nKind == kWorldEntryStage) {
    LoadStageInfo();
    // Marks this cell as loaded, so that the first StepMap does not read the same ranking file
    // again.
    m_LastCell = *g_Cursor.m_pCur;
  }

  // Saves only on the way back from play and only into a slot of the list. It comes after the
  // recount and the position check, so the slot receives the corrected values.
  if (g_SaveData.m_bAutoSave && g_GameManager.m_nPrevScene == kSceneGame && g_SaveData.m_nStorySlot >= 0 &&
      g_SaveData.m_nStorySlot < static_cast<int>(g_SaveSlots.size()))
    g_SaveData.SaveToSlot(g_SaveData.m_nStorySlot);

  g_nLayerViewX = m_nViewX;
  g_nLayerViewY = m_nViewY;
  DrawMapLayer();
  m_nSubStep = 0;
}

// Paints from back to front: fill colour, background picture, terrain chips, entry icons. A
// changed order would hide the later parts.
void cWorldMapScene::DrawMapLayer() {
  DDSURFACEDATA* layer = &g_Surfaces[kPictureMapLayer];
  const cWorldMapData& map = g_WorldMapData;
  DDFillRect(layer, 0, 0, 640, 480, static_cast<DWORD>(map.m_nBackColour));
  if (map.m_bBackPicture) {
    // With a negative origin the picture is shifted on the layer instead of being read from a
    // negative place: origin -3 gives source 0 and target 96, origin 4 gives source 128 and target
    // 0.
    const int sx = m_nViewX >= 0 ? kCell * m_nViewX : 0;
    const int sy = m_nViewY >= 0 ? kCell * m_nViewY : 0;
    const int dx = m_nViewX >= 0 ? 0 : kCell * -m_nViewX;
    const int dy = m_nViewY >= 0 ? 0 : kCell * -m_nViewY;
    DDBlt(layer, dx, dy, 640, 480, &g_Surfaces[kPictureWorldBack], sx, sy, 0);
  }

  BeginSpriteBatch(0);
  for (int row = 0; row < kViewRows; ++row) {
    for (int column = 0; column < kViewColumns; ++column) {
      const int32_t x = m_nViewX + column, y = m_nViewY + row;
      // WorldCellIndex pulls coordinates back to the edge, so without this test the border cells
      // would be repeated outside the map.
      if (x < 0 || y < 0 || x >= map.m_nWidth || y >= map.m_nHeight) continue;
      const int32_t index = WorldCellIndex(map, x, y);
      if (index < 0 || static_cast<size_t>(index) >= map.m_Cells.size()) continue;
      const int32_t terrain = map.m_Cells[static_cast<size_t>(index)];
      if (terrain < 0 || static_cast<size_t>(terrain) >= map.m_Terrains.size()) continue;
      const int32_t chip = map.m_Terrains[static_cast<size_t>(terrain)].m_nChip;
      // A negative chip draws nothing and lets the background show through.
      if (chip < 0) continue;
      // The chip sheet is five cells wide: chip 13 is column 3, row 2, read from x 96, y 64.
      DDBlt(layer, kCell * column, kCell * row, kCell, kCell, &g_Surfaces[kPictureWorldChip],
            (chip % 5) * kCell, (chip / 5) * kCell, 1);
    }
  }
  EndSpriteBatch();

  BeginSpriteBatch(0);
  for (auto& area : g_WorldMapData.m_Areas) {
    const cWorldStageEntry* entry = FirstShownEntry(&area);
    if (!entry) continue;
    // 64-bit arithmetic keeps extreme area positions from overflowing; the values go back to int
    // only after the screen test.
    const int64_t x = int64_t{kCell} * (int64_t{area.m_nX} - m_nViewX);
    const int64_t y = int64_t{kCell} * (int64_t{area.m_nY} - m_nViewY);
    // Areas placed far off the grid are simply never on screen.
    if (x <= -kCell || y <= -kCell || x >= 640 || y >= 480) continue;
    // The icon number is a row of the sheet, with the look for cleared entries 32 dots to the
    // right. The limit also keeps the multiplication below small.
    if (entry->m_nIcon < 0 || entry->m_nIcon > 4096) continue;
    DDBlt(layer, static_cast<int>(x), static_cast<int>(y), kCell, kCell, &g_Surfaces[kPictureWorldEvent],
          IsCleared(entry) ? kCell : 0, kCell * entry->m_nIcon, 1);
  }
  EndSpriteBatch();
}

// Without the panel only the map, the hero and the lives are drawn; the ranking, title and best
// score need a stage entry as well.
void cWorldMapScene::DrawScreen(bool panel) {
  DDSURFACEDATA* layer = &g_Surfaces[kPictureMapLayer];
  if (layer->bLost) {
    layer->bLost = 0;
    DrawMapLayer();
  }
  DDBlt(Back(), 0, 0, 640, 480, layer, 0, 0, 0);

  if (++g_nHeroFrame > 80) g_nHeroFrame = 1;
  // Indexed by the direction as MoveHero sets it: 0 down, 1 up, 2 left, 3 right. The second
  // walking frame lies one cell to the right of each.
  static const int kHeroCells[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};
  const int* cell = kHeroCells[m_nDirection & 3];
  DDBlt(Back(), kHeroX, kHeroY, kCell, kCell, &g_Surfaces[kPictureAccessory],
        cell[0] + (g_nHeroFrame > 40 ? kCell : 0), cell[1], 1);

  cFont& font = g_Fonts[Font16];
  if (g_SystemData.m_bMapShowsLives) {
    const bool unlimited = g_SaveData.m_nLives == kUnlimitedLives;
    const int n = unlimited ? 1 : DigitCount(g_SaveData.m_nLives);
    // The box grows to the left and its right edge stays at 621. With 12 lives n is 2, so it
    // starts at 573 and is 48 wide: one cell for the symbol and two for the digits. The sign for
    // unlimited lives takes one cell.
    const int x = 605 - 16 * n;
    font.DrawFrame(Back(), x, 17, 16 * (n + 1), 20);
    DDBlt(Back(), x, 19, 16, 16, &g_Surfaces[kPictureAccessory], 0, 48, 1);
    if (unlimited)
      font.Draw(Back(), x + 16, 19, "∞", 0);
    else
      font.Draw(Back(), x + 16, 19, FormatUnbounded("%d", g_SaveData.m_nLives).c_str(), 0);
  }

  if (!panel || !m_pEntry || m_pEntry->m_nKind != kWorldEntryStage) return;
  if (RankingOnForStory() && g_SaveData.m_bRankingView) {
    if (DDSURFACEDATA* picture = RankingPicture()) {
      if (picture->bLost) {
        RedrawRanking();
        picture->bLost = 0;
      }
      DDBlt(Back(), kRankingX, kRankingY, kRankingW, kRankingH, picture, 0, 0, 0);
    }
  }
  const bool best = g_SystemData.m_bMapShowsAreaScore && m_nBest > 0;
  // With a best score the title moves up 20 dots and leaves its usual line to the score.
  const int y0 = best ? 184 : 204;
  // Boxes in characters: each takes one 16-dot cell, a double-byte one too.
  const int n = CountChars(m_pEntry->m_strTitle.c_str());
  // Centred on 304, the middle of the hero's cell: five characters make a box 80 wide from x 264.
  if (n > 0) font.DrawInBox(Back(), 304 - 8 * n, y0, 16 * n, 16, m_pEntry->m_strTitle.c_str(), 0);
  if (best) {
    const std::string& label = g_SystemData.Text(kBestLabelText);
    const int w = 16 * (CountChars(label.c_str()) + DigitCount(m_nBest));
    font.DrawInBox(Back(), 304 - w / 2, y0 + 20, w, 16,
                   FormatUnbounded("%s%d", label.c_str(), m_nBest).c_str(), 0);
  }
}

void cWorldMapScene::Frame() {
  TakeMenuInput(Input(), kMenuLatchRanking);
  EnterIfPending();
  RunStep();
}

// Needs a non-null m_pEntry and a stage already loaded, since the key is taken from g_StageData.
// Both callers make sure of this first.
void cWorldMapScene::PrepareStage() {
  g_SaveData.SetStageKey(g_StageData.g_StagePath);
  g_SaveData.m_nStage = m_pEntry->m_nClearSwitch;
  g_SaveData.m_nSubStage = 1;
  // Carried lives go in with one added, so 2 lives start the stage with 3. The unlimited setting
  // replaces the sum altogether, and without carrying over the project's number for the story mode
  // is used.
  if (g_SystemData.m_bCarryLives)
    g_SaveData.m_nStartLives =
        ModeValue(g_SystemData.m_UnlimitedLives, kStoryMode) ? kUnlimitedLives : g_SaveData.m_nLives + 1;
  else
    g_SaveData.m_nStartLives = ModeValue(g_SystemData.m_Lives, kStoryMode);
  g_pCurrentWorldEntry = m_pEntry;
  // The field is read here despite its name.
  g_SaveData.m_nEntryAfterClear = m_pEntry->m_nUnused;
}

void cWorldMapScene::FadeIn() {
  if (g_ColorDepth.nBits == 8) RedrawRanking();
  // The panel stays hidden while m_bBackToEntry is set, because the hero may be moved to another
  // cell when the fade ends.
  DrawScreen(!g_SaveData.m_bBackToEntry);
  if (!MenuFadeStep(true, g_GameManager.m_nFadeSpeed)) return;

  const bool stage = m_pEntry && m_pEntry->m_nKind == kWorldEntryStage;
  if (stage && g_SaveData.m_bBackToEntry) {
    g_SaveData.m_bBackToEntry = 0;
    // With the stage still not cleared, the hero goes to the cell in m_nEntryX and m_nEntryY,
    // which MoveHero records before each step. View, entry and layer must then follow the new
    // cell. After a clear the hero stays.
    if (!IsCleared(m_pEntry)) {
      g_Cursor.m_pCur->m_nColumn = g_SaveData.m_nEntryX;
      g_Cursor.m_pCur->m_nRow = g_SaveData.m_nEntryY;
      g_SaveData.m_nMapX = g_SaveData.m_nEntryX;
      g_SaveData.m_nMapY = g_SaveData.m_nEntryY;
      m_nViewX = g_Cursor.m_pCur->m_nColumn - 9;
      m_nViewY = g_Cursor.m_pCur->m_nRow - 7;
      g_nLayerViewX = m_nViewX;
      g_nLayerViewY = m_nViewY;
      FindEntryAtCursor();
      DrawMapLayer();
    }
    m_nStep = kStepMap;
    return;
  }
  // A stage entry neither done nor cleared starts here without a prompt. Coming back from the map
  // menu is left out, or closing that menu would start the stage.
  if (stage && g_GameManager.m_nPrevScene != kSceneWorldMapMenu && !IsCleared(m_pEntry) &&
      !IsManualEntry(m_pEntry)) {
    if (MenuLoadStage(m_pEntry->m_strStage)) {
      PrepareStage();
      g_SaveData.m_nEntryX = g_Cursor.m_pCur->m_nColumn;
      g_SaveData.m_nEntryY = g_Cursor.m_pCur->m_nRow;
      m_nSubStep = 0;
      g_GameManager.m_nNextScene = kSceneGame;
      m_nStep = kStepFadeOut;
    } else {
      ReportUnloadableStage(m_pEntry->m_strStage);
      PostMenuClose();
    }
    return;
  }
  m_nStep = kStepMap;
}

// Takes one cell per call and one direction, tested in the order left, right, up, down, so a
// diagonal moves sideways. The former cell is stored first, for a refused step here and for
// ClosePrompt later.
void cWorldMapScene::MoveHero() {
  cInputState& in = Input();
  cCursorEntry& cur = *g_Cursor.m_pCur;
  const uint16_t d = in.m_wDirection;
  if (d & (kDirLeft | kDirRight | kDirUp | kDirDown)) {
    g_SaveData.m_nEntryX = cur.m_nColumn;
    g_SaveData.m_nEntryY = cur.m_nRow;
    m_SavedCursor = cur;
  } else {
    cur.m_nX = kHeroX;
    cur.m_nY = kHeroY;
    return;
  }
  // The direction changes even if the step is then refused, so the hero turns towards an obstacle;
  // m_nMapState is updated only when the step is accepted.
  if (d & kDirLeft) {
    m_nDirection = 2;
    cur.m_nColumn = std::max(0, cur.m_nColumn - 1);
  } else if (d & kDirRight) {
    m_nDirection = 3;
    cur.m_nColumn = std::min(g_WorldMapData.m_nWidth - 1, cur.m_nColumn + 1);
  } else if (d & kDirUp) {
    m_nDirection = 1;
    cur.m_nRow = std::max(0, cur.m_nRow - 1);
  } else {
    m_nDirection = 0;
    cur.m_nRow = std::min(g_WorldMapData.m_nHeight - 1, cur.m_nRow + 1);
  }

  FindEntryAtCursor();
  // A shown entry outranks the terrain: its cell can be entered even where the ground blocks,
  // unless the entry is itself a wall.
  const bool refused = (!m_pEntry && TerrainBlocks(cur.m_nColumn, cur.m_nRow)) ||
                       (m_pEntry && m_pEntry->m_nKind == kWorldEntryWall);
  if (refused) {
    cur = m_SavedCursor;
    // The lookup above found the refused cell's entry, so it is repeated for the restored one.
    FindEntryAtCursor();
  } else {
    m_nViewX = cur.m_nColumn - 9;
    m_nViewY = cur.m_nRow - 7;
    g_SaveData.m_nMapState = m_nDirection;
    // At the edge of the map the clamped step leaves the view as it was, and the costly redraw is
    // skipped.
    if (m_nViewX != g_nLayerViewX || m_nViewY != g_nLayerViewY) {
      g_nLayerViewX = m_nViewX;
      g_nLayerViewY = m_nViewY;
      DrawMapLayer();
    }
  }
  cur.m_nX = kHeroX;
  cur.m_nY = kHeroY;
}

// The position is stored before the push, because afterwards m_pCur is the prompt's entry and no
// longer the hero's cell.
void cWorldMapScene::OpenPrompt() {
  g_SaveData.m_nMapX = g_Cursor.m_pCur->m_nColumn;
  g_SaveData.m_nMapY = g_Cursor.m_pCur->m_nRow;
  g_Cursor.Push(0);
  m_nSubStep = 0;
  m_nStep = kStepPrompt;
}

// On a manual entry the hero stays where he is. On any other he goes back to the cell before the
// last step; left there, StepMap would open the same prompt again on the next frame.
void cWorldMapScene::ClosePrompt() {
  if (IsManualEntry(m_pEntry)) {
    g_Cursor.Pop(1);
  } else {
    g_Cursor.Pop(1);
    *g_Cursor.m_pCur = m_SavedCursor;
    g_SaveData.m_nMapX = m_SavedCursor.m_nColumn;
    g_SaveData.m_nMapY = m_SavedCursor.m_nRow;
    m_nViewX = m_SavedCursor.m_nColumn - 9;
    m_nViewY = m_SavedCursor.m_nRow - 7;
    if (m_nViewX != g_nLayerViewX || m_nViewY != g_nLayerViewY) {
      g_nLayerViewX = m_nViewX;
      g_nLayerViewY = m_nViewY;
      DrawMapLayer();
    }
    FindEntryAtCursor();
  }
  m_nSubStep = 0;
  m_nStep = kStepMap;
}

void cWorldMapScene::RankingKeys() {
  const uint16_t b = Input().m_wButtons;
  const bool on = RankingOnForStory();
  if (b & kMenuButtonRankingView) {
    if (on) {
      MenuSe(kMenuSeRanking);
      g_SaveData.m_bRankingView = !g_SaveData.m_bRankingView;
      RedrawRanking();
    } else if (g_SaveData.m_bRankingView) {
      // The view may still be switched on from a time when rankings were; it is switched off
      // without a sound.
      g_SaveData.m_bRankingView = 0;
      RedrawRanking();
    }
  } else if ((b & kMenuButtonRankingNext) && on) {
    // With fewer than two categories there is nothing to step to, so the sound is left out too.
    if (g_SystemData.CountRankingCategories(g_GameManager.m_nPlayMode) >= 2) {
      MenuSe(kMenuSeRanking);
      g_SaveData.StepRankingCategory(g_GameManager.m_nPlayMode, 1);
    }
    RedrawRanking();
  }
}

void cWorldMapScene::StepMap() {
  MoveHero();
  PlayCursorSound(Input(), 3, kMenuSeCursor);
  FindEntryAtCursor();
  const uint16_t b = Input().m_wButtons;
  if (m_pEntry && m_pEntry->m_nKind == kWorldEntryStage) {
    const cCursorEntry& cur = *g_Cursor.m_pCur;
    // Loads score and ranking only on reaching a different stage cell, not on every frame.
    // m_LastCell changes on stage cells alone, so stepping off and back onto the same one loads
    // nothing.
    if (cur.m_nColumn != m_LastCell.m_nColumn || cur.m_nRow != m_LastCell.m_nRow) {
      LoadStageInfo();
      m_LastCell = cur;
    }
    if (!IsManualEntry(m_pEntry)) {
      OpenPrompt();
      return;
    }
    if (b & kMenuButtonDecide) {
      // A cleared stage that may not be replayed ignores the button.
      if (IsCleared(m_pEntry) && !m_pEntry->m_bReplay) return;
      OpenPrompt();
      return;
    }
    RankingKeys();
  }
  if (b & kMenuButtonCancel) {
    MenuSe(kMenuSeMapMenu);
    // Enter reads the position from g_SaveData, so this is what brings the hero back to the same
    // cell after the menu.
    g_SaveData.m_nMapX = g_Cursor.m_pCur->m_nColumn;
    g_SaveData.m_nMapY = g_Cursor.m_pCur->m_nRow;
    m_nSubStep = 0;
    g_GameManager.m_nNextScene = kSceneWorldMapMenu;
    m_nStep = kStepFadeOut;
    return;
  }
  DrawScreen(true);
}

// The first frame loads the stage before the question is answered, so a stage that cannot be
// loaded is reported at once. The answer then only has to look at m_bStageLoaded.
void cWorldMapScene::StepPrompt() {
  if (m_nSubStep == 0) {
    MenuSe(kMenuSeDecide);
    m_bStageLoaded = m_pEntry && MenuLoadStage(m_pEntry->m_strStage) != 0;
    if (!m_bStageLoaded && m_pEntry) ReportUnloadableStage(m_pEntry->m_strStage);
    // Row 0 starts the stage; the cursor opens on row 1, which declines.
    g_Cursor.m_pCur->m_nRow = 1;
    m_nSubStep = 1;
  }
  m_nPromptX = TextBlockLeft(304, kPromptFirstText, 2, 1);
  g_Cursor.MoveGrid(Input().m_wDirection, m_nPromptX, kPromptY, 0, 16, 1, 2);
  PlayCursorSound(Input(), 2, kMenuSeCursor);
  const uint16_t b = Input().m_wButtons;
  if (b & kMenuButtonDecide) {
    MenuSe(kMenuSeDecide);
    // A yes for a stage that did not load falls through to ClosePrompt, just like a no.
    if (g_Cursor.m_pCur->m_nRow == 0 && m_bStageLoaded) {
      g_SaveData.m_nMapState = m_nDirection;
      PrepareStage();
      m_nSubStep = 0;
      m_nStep = kStepFadeOut;
      g_GameManager.m_nNextScene = kSceneGame;
      return;
    }
    ClosePrompt();
    return;
  }
  if (b & kMenuButtonCancel) {
    MenuSe(kMenuSeCancel);
    ClosePrompt();
    return;
  }
  RankingKeys();
  DrawScreen(true);
  DrawTextBlock(m_nPromptX, kPromptY, kPromptFirstText, 2, 1);
  DrawAccessoryCell(Back(), g_Cursor.m_pCur->m_nX, g_Cursor.m_pCur->m_nY, kCellSmallCursor);
}

void cWorldMapScene::FadeOut() {
  // The screen is drawn anew before every fade step, so the hero's walking frames go on during the
  // fade.
  DrawScreen(true);
  if (!MenuFadeStep(false, g_GameManager.m_nFadeSpeed)) return;
  FinishMenuFadeOut(Back(), kSceneWorldMap, g_GameManager.m_nPrevScene, g_GameManager.m_nScene,
                    g_GameManager.m_nNextScene, true, nullptr);
}
