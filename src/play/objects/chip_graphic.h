// Where the pictures of blocks, characters, items, shots and own pictures
// lie: the chip sheets of the picture table and the source cell of a chip.
#pragma once
#include <cstdint>
#include <vector>

struct DDSURFACEDATA;
class cGameObject;
class cBlockData;

// Chip kinds of a definition's graphic.
constexpr int32_t kChipBlock = 0;
constexpr int32_t kChipChara = 1;
constexpr int32_t kChipItem = 2;
constexpr int32_t kChipShot = 3;
constexpr int32_t kChipOwn = 4;

// What a chip is located for.
constexpr int32_t kChipPlain = 0;
constexpr int32_t kChipForObject = 1;  // a character or shot: its facing chooses the sheet
constexpr int32_t kChipForItem = 2;

struct cChipGraphic {
  // Two back-end variants, each plain and turned.
  DDSURFACEDATA* m_pSources[4] = {};
  // The chosen variant's plain and turned sheets.
  DDSURFACEDATA* m_pPlain = nullptr;
  DDSURFACEDATA* m_pTurned = nullptr;
  DDSURFACEDATA* m_pSource = nullptr;  // the sheet to draw from
  int32_t m_nCellMode = 0;
  int32_t m_nScale = 1;
  int32_t m_nCellDots = 32;
  int32_t m_nSrcX = 0;
  int32_t m_nSrcY = 0;
  // The colour change of an invincible character's drawing: the colour
  // number whose pair of colours the renderers draw with.
  bool m_bColourChange = false;
  int32_t m_nColour = 0;

  void Locate(int32_t purpose, int32_t kind, int32_t number, int32_t frame, const cGameObject* object);
};

// The scene's choice of the mark sheet and the two work surfaces.
struct cChipSurfaces {
  DDSURFACEDATA* m_pMark = nullptr;
  DDSURFACEDATA* m_pWorkA = nullptr;
  DDSURFACEDATA* m_pWorkB = nullptr;
  // Own pictures of the Bmp_CharaExc entries, four sheets per entry from
  // entry 1 on (two variants, each plain and turned); null when not loaded.
  std::vector<DDSURFACEDATA*>* m_pOwnPictures = nullptr;
};
extern cChipSurfaces g_ChipSurfaces;

// Called when the game scene is entered.
void SelectChipSurfaces();
// A 16x16 icon of a chip at (x, y).
void DrawChipIcon(DDSURFACEDATA* target, int32_t x, int32_t y, int32_t kind, int32_t number, int32_t frame);
// A block's chip at 32x32, with its overlay mark.
void DrawBlockChip(const cBlockData& block, DDSURFACEDATA* target, int32_t x, int32_t y);
