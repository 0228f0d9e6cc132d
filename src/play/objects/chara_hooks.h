// What the characters reach of the game scene and of the flow run time. The
// scene and the flows install their routines here; a routine left unset does
// nothing (and logs once), so the characters also run alone in tests.
#pragma once
#include <cstdint>

class cCharaBase;
class cPlayer;
class cCommandInstance;
struct cChipGraphic;
struct DDSURFACEDATA;

struct cCharaHooks {
  // Fires a trigger number on the character's flows.
  void (*m_pTriggerFlows)(cCharaBase& chara, int32_t trigger) = nullptr;
  // Sound request of a user sound (Sound database entry).
  void (*m_pRequestUserSe)(int32_t sound) = nullptr;
  // The computer characters in list order, for FindCharaByKey: null past the end.
  cCharaBase* (*m_pCharaAt)(int32_t index) = nullptr;
  // A block character overlaps the character's box.
  bool (*m_pIsOverlappingBlockChara)(cCharaBase& chara) = nullptr;
  // Clears the movement velocity of a command instance on arrival.
  void (*m_pClearMoveVelocity)(cCommandInstance* instance) = nullptr;
  // Steps the hero's flow instances in a flow pass; 1 when the pass must end
  // at once because the hero ran out of HP.
  int32_t (*m_pStepHeroFlows)(cPlayer& hero, bool deathOnly) = nullptr;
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
