// Scene 1, the hub of a story: the world map the hero walks cell by cell,
// the prompt that starts a stage, the information panel with the stage's
// text, best score and ranking.
#pragma once
#include <cstddef>
#include <cstdint>

#include "project/world_map_data.h"
#include "scene/scene_base.h"
#include "shell/menus/menu_cursor.h"

// Pictures of the world map.
constexpr int kPictureWorldBack = 54;
constexpr int kPictureWorldChip = 52;
constexpr int kPictureWorldEvent = 53;
constexpr int kPictureMapLayer = 67;

// Index of a cell in the world map's grid: x clamped into the width, a
// negative y gives row 0, a y past the last row the last row.
int32_t WorldCellIndex(const cWorldMapData& map, int32_t x, int32_t y);

// The world-map entry the running stage was started from (null outside a
// story); the game-play scene reads it.
extern const cWorldStageEntry* g_pCurrentWorldEntry;

class cWorldMapScene : public cSceneBase {
 public:
  cWorldMapScene();
  ~cWorldMapScene() override;

  void Frame() override;
  void Enter() override;
  void FadeIn() override;
  void FadeOut() override;

  // The first entry of the area whose show conditions hold, or null.
  static cWorldStageEntry* FirstShownEntry(cWorldArea* area);
  static bool IsCleared(const cWorldStageEntry* entry);
  // False for no entry; else true when it waits for Z or is already cleared.
  static bool IsManualEntry(const cWorldStageEntry* entry);
  // Whether an entry of this comparison kind shows for variable value f.
  static bool CompareShows(int kind, int32_t f, int32_t e);

  void DrawMapLayer();
  void DrawScreen(bool panel);

  int32_t m_nViewX = 0;
  int32_t m_nViewY = 0;
  cWorldArea* m_pArea = nullptr;
  cWorldStageEntry* m_pEntry = nullptr;
  int32_t m_nDirection = 0;  // 0 down, 1 up, 2 left, 3 right
  cCursorEntry m_SavedCursor;
  cCursorEntry m_LastCell{-1, -1, 0, 0};
  int32_t m_nBest = 0;

 private:
  void StepFadeIn() { FadeIn(); }
  void StepMap();
  void StepPrompt();
  void StepFadeOut() { FadeOut(); }

  void MoveHero();
  void FindEntryAtCursor();
  void LoadStageInfo();
  void PrepareStage();
  void OpenPrompt();
  void ClosePrompt();
  // C and V of the map and the prompt; true when C or V was handled.
  void RankingKeys();
  void RedrawRanking();
  bool RankingOnForStory() const;
  // The terrain of a cell blocks the hero (a terrain number the map does not
  // hold blocks nothing).
  bool TerrainBlocks(int32_t x, int32_t y) const;

  bool m_bStageLoaded = false;
  int m_nPromptX = 0;
};
