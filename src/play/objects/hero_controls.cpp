#include "play/objects/hero_controls.h"

#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/play_field.h"

cHeroControls g_HeroControls;

namespace {

// Direction bits of the input word.
constexpr uint16_t kInputLeft = 1;
constexpr uint16_t kInputRight = 2;
constexpr uint16_t kInputUp = 4;
constexpr uint16_t kInputDown = 8;

// Key-condition entries: 10 is "no button", 11.. buttons 1..8.
constexpr int32_t kFirstButtonEntry = 11;

// Jump mode 1: the height follows how long the key is held.
constexpr int32_t kJumpHeightByKey = 1;

double PerSubStep(int32_t tenthsPerFrame) { return tenthsPerFrame * 0.1 / g_PlayField.m_dSubSteps; }

}  // namespace

void cHeroControls::Prepare(const cPlayer& hero) {
  m_Jump = cJumpControl{};
  // The button's hold sets the height, and letting go on the ground ends the
  // jump so that the next press jumps again.
  m_Jump.m_Params[0] = kJumpHeightByKey;
  m_Jump.m_dSpeed = hero.JumpSpeedForHbl(m_nJumpHeight);
  m_Jump.m_nTime = hero.FramesFromValue(m_nJumpHeight) * g_PlayField.m_nSubSteps * 6;
  m_Jump.m_nSound = m_nJumpSound;
  m_JumpKey.Reset();
  for (int32_t bit = 0; bit < 8; ++bit)
    if (m_wJumpButton & (1u << bit)) m_JumpKey.m_KeyStates[kFirstButtonEntry + bit] = 1;
  m_JumpKey.m_nMode = 1;
  m_Jump.m_pLastKey = &m_JumpKey;
}

int32_t StepHeroControls(cPlayer& hero, bool deathOnly) {
  if (deathOnly) return 0;
  cHeroControls& c = g_HeroControls;
  const uint16_t dir = InputDirections(hero.m_pInput);
  const uint16_t buttons = InputButtons(hero.m_pInput);
  const double speed = PerSubStep((buttons & c.m_wRunButton) ? c.m_nRunSpeed : c.m_nWalkSpeed);

  const bool left = (dir & kInputLeft) != 0;
  const bool right = !left && (dir & kInputRight) != 0;
  if (left || right) {
    hero.m_dMoveVX = left ? -speed : speed;
    hero.m_bFacingRight = right ? 1 : 0;
    hero.m_bMoved = 1;
    hero.m_Anim.ChangePattern(hero.m_bFloating ? 3 : 1, false);
  }
  if (hero.m_bFloating) {
    const bool up = (dir & kInputUp) != 0;
    const bool down = !up && (dir & kInputDown) != 0;
    if (up || down) {
      hero.m_dMoveVY = up ? -speed : speed;
      hero.m_bMoved = 1;
      hero.m_Anim.ChangePattern(3, false);
    }
    return 0;
  }

  if (c.m_Jump.m_nRemaining == 0 || c.m_Jump.m_pLastKey != &c.m_JumpKey) c.Prepare(hero);
  // The jump "flow" runs while its button is down and for as long as the
  // jump it started lasts, as a flow started by that key would.
  if ((buttons & c.m_wJumpButton) || c.m_Jump.m_bStarted) hero.StartJump(c.m_Jump);
  return 0;
}
