// What the characters reach of the game scene and of parts still to come.
// The scene installs its routines here; a routine left unset does nothing
// (and logs once), so the characters also run alone in tests.
#pragma once
#include <cstdint>

class cCharaBase;
class cPlayer;
class cCommandInstance;
struct cChipGraphic;
struct DDSURFACEDATA;

struct cCharaHooks {
  // Told of every trigger the collision fires on a character's flows.
  void (*m_pTriggerSeen)(cCharaBase& chara, int32_t trigger) = nullptr;
  // Sound request of a user sound (Sound database entry).
  void (*m_pRequestUserSe)(int32_t sound) = nullptr;
  // The computer characters in list order, for FindCharaByKey: null past the end.
  cCharaBase* (*m_pCharaAt)(int32_t index) = nullptr;
  // A block character overlaps the character's box.
  bool (*m_pIsOverlappingBlockChara)(cCharaBase& chara) = nullptr;
  // Clears the movement velocity of a command instance on arrival.
  void (*m_pClearMoveVelocity)(cCommandInstance* instance) = nullptr;
  // The hero's own controls, run in its flow pass after its flows while the
  // movement commands are not in place; 1 ends the pass as a death would.
  int32_t (*m_pHeroControls)(cPlayer& hero, bool deathOnly) = nullptr;
  // The per-pass flow preparation of a character.
  void (*m_pPrepareFlowPass)(cCharaBase& chara) = nullptr;
  // The renderer of a running character effect: draws the chip (a null target
  // only advances it); true when the effect ended. Unset: plain drawing.
  bool (*m_pRenderCharaEffect)(cCharaBase& chara, DDSURFACEDATA* target, const cChipGraphic& chip,
                               bool noAdvance) = nullptr;
};

extern cCharaHooks g_CharaHooks;

void FireTrigger(cCharaBase& chara, int32_t trigger);
void RequestCharaSe(int32_t sound);
