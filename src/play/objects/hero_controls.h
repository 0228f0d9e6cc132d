// The hero's own controls while no flow run time steers it: the player's
// input walks, runs and jumps the hero through the operations a project's
// movement and jump commands use. Installed as the hero's controls while
// those commands are not in place.
#pragma once
#include <cstdint>

#include "play/objects/chara_base.h"
#include "project/flow_data.h"

class cPlayer;

struct cHeroControls {
  int32_t m_nWalkSpeed = 20;  // tenths of a dot per frame
  int32_t m_nRunSpeed = 40;
  uint16_t m_wRunButton = 2;   // button word bits
  uint16_t m_wJumpButton = 1;  // also the key condition that holds the jump
  int8_t m_nJumpHeight = 6;    // half blocks
  int32_t m_nJumpSound = 0;    // Sound database entry

  cJumpControl m_Jump;
  cKeyConditionData m_JumpKey;

  // The jump prepared as a jump command's start handler prepares it.
  void Prepare(const cPlayer& hero);
};

extern cHeroControls g_HeroControls;

// One flow pass of the hero under g_HeroControls; never ends a pass early.
int32_t StepHeroControls(cPlayer& hero, bool deathOnly);
