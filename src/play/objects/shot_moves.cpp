// The ten movements of a shot: what it does with its own velocity once per
// sub-step, before its acceleration and own velocity apply.
#include <cmath>
#include <list>

#include "play/game_scene.h"
#include "play/objects/aiming.h"
#include "play/objects/chara.h"
#include "play/objects/player.h"
#include "play/objects/shot.h"
#include "play/objects/shot_def.h"
#include "play/play_field.h"

namespace {

// These are the stored movement numbers and the indexes of kShotMovementLabels, so they cannot be
// renumbered alone.
enum : int32_t {
  kMoveStraight = 0,
  kMoveAimHero = 1,
  kMoveAimNearest = 2,
  kMoveAimTarget = 3,
  kMoveHomeHero = 4,
  kMoveHomeNearest = 5,
  kMoveHomeTarget = 6,
  kMoveHomeNearestAgain = 7,
  kMoveWave = 8,
  kMoveFall = 9,
};

// The characters of one group, as the searches walk them.
class cGroupSearch : public cCharaSearchList {
 public:
  // Copies the pointers so that the search can index them, which a list does not offer. A null
  // group gives an empty search.
  explicit cGroupSearch(const std::list<cCharaBase*>* group) {
    if (group)
      for (cCharaBase* c : *group) m_Charas.push_back(c);
  }
  int32_t Count() const override { return static_cast<int32_t>(m_Charas.size()); }
  cGameObject* Object(int32_t i) const override { return m_Charas[static_cast<size_t>(i)]; }
  // The nearest-character search filters by no id.
  int32_t CharaId(int32_t) const override { return 0; }
  bool IsDead(int32_t i) const override { return m_Charas[static_cast<size_t>(i)]->m_bDead != 0; }
  int32_t Invincibility(int32_t i) const override {
    return m_Charas[static_cast<size_t>(i)]->m_CharaData.m_nInvincible;
  }
  bool IsBlockChara(int32_t i) const override { return m_Charas[static_cast<size_t>(i)]->IsBlockChara(); }

 private:
  std::vector<cCharaBase*> m_Charas;
};

cGameObject* NearestOfSide(const cShot& shot, int32_t side) {
  if (!g_pGameScene || side < 0 || side >= kGroupCount) return nullptr;
  cGroupSearch list(&g_pGameScene->m_Run.m_CharaGroups[static_cast<size_t>(side)]);
  return FindNearestToSelf(shot, list);
}

cGameObject* Hero() { return g_Players.empty() ? nullptr : &g_Players.front(); }

// A dead target counts as none; the shot keeps its pointer.
cGameObject* LiveTarget(cCharaBase* target) { return target && !target->m_bDead ? target : nullptr; }

}  // namespace

// Turns a distance into sub-steps: 4 half blocks are 64 dots, 32 sub-steps at 2 dots each. Zero
// speed gives 0, so the movement acts at once. StartCommon must have set m_dSpeed first.
int32_t cShot::StepsFor(int32_t halfBlocks) const {
  if (halfBlocks == 0 || m_dSpeed == 0) return 0;
  return TruncToInt(halfBlocks * 16 / m_dSpeed);
}

void cShot::StartCommon() {
  if (m_nStepCount != 0) return;
  // Tenths of a dot per frame: speed 80 with step 10 at clone index 2 gives 10 dots, or 2.5 with 4
  // sub-steps.
  m_dSpeed = (m_Def.m_nSpeed + m_Def.m_nSpeedStep * m_nCloneIndex) * 0.1 / g_PlayField.SubSteps();
}

void cShot::AimAt(const cGameObject& target) {
  // The centres passed below come from the screen rectangle, which has to match the current
  // position first.
  UpdateScreenRect();
  int32_t direction = 0;
  ComputeAimVelocity(m_dOwnVX, m_dOwnVY, direction, &target, ScreenCenterX(), ScreenCenterY(),
                     target.ScreenCenterX(), target.ScreenCenterY(), m_dSpeed, m_bScreenLocked != 0, true,
                     false);
  if (m_bAccelerating) SetAccelVector(m_dMoveVX, m_dMoveVY, m_dOwnVX, m_dOwnVY);
}

void cShot::HomeOn(const cGameObject& target) {
  UpdateScreenRect();
  // Kept apart from the own velocity, because an accelerating shot may need the new direction for
  // its acceleration alone.
  double vx = 0;
  double vy = 0;
  int32_t direction = 0;
  ComputeAimVelocity(vx, vy, direction, &target, ScreenCenterX(), ScreenCenterY(), target.ScreenCenterX(),
                     target.ScreenCenterY(), m_dSpeed, m_bScreenLocked != 0, true, false);
  // An accelerating shot turns once and then only steers its acceleration.
  if (!m_bAccelerating || m_nStepCount == m_nTurnStep) {
    m_dOwnVX = vx;
    m_dOwnVY = vy;
  }
  if (m_bAccelerating) SetAccelVector(m_dMoveVX, m_dMoveVY, vx, vy);
}

void cShot::Wave() {
  const double b = g_PlayField.SubSteps();
  const double speed = shotdef::MoveParam(m_Def, 1);
  // A wave without speed has no phase: the shot flies straight.
  if (speed == 0) {
    m_bMoveDone = 1;
    return;
  }
  if (m_nStepCount == 0) {
    // Scaled from half blocks to dots in the shot's own definition, so it must happen once. The
    // step count set next guards it, and Wave does not raise it further.
    shotdef::SetMoveParam0(m_Def, shotdef::MoveParam(m_Def, 0) * 16);
    m_nStepCount = 1;
    m_dWaveWork = 0;
    const double a = shotdef::MoveParam(m_Def, 2) + (m_bFacingRight ? 0 : 180);
    // The starting angle as a number of sub-steps: 180 degrees at speed 6 with 4 sub-steps gives
    // 120. Facing left starts half a cycle later.
    m_dWavePhase = b * (a / speed);
    const double h = WaveSpeedX(shotdef::MoveParam(m_Def, 0), speed, m_dWavePhase, 1.0, 0.0);
    double theta = std::atan2(m_dOwnVY, m_dOwnVX);
    if (theta < 0) theta += 2 * 3.141592653589793;
    // The wave swings at right angles to the flight: heading 0 gives -90 degrees, so cosine 0 and
    // sine -1, a purely vertical swing. Both are kept for the later steps.
    const double sigma = (theta * 57.29577951308239 - 90) * 0.017453292519943278;
    m_dWaveCos = std::cos(sigma);
    m_dWaveSin = std::sin(sigma);
    m_dOwnVX += h * m_dWaveCos;
    m_dOwnVY += h * m_dWaveSin;
  } else {
    const double g = WaveSpeedY(shotdef::MoveParam(m_Def, 0), speed, m_dWavePhase, 1.0, 0.0);
    const double oldX = m_dOwnVX;
    const double oldY = m_dOwnVY;
    m_dOwnVX += g * m_dWaveCos;
    m_dOwnVY += g * m_dWaveSin;
    // The swing may brake a component but not reverse it within one step: 0.2 changed by -0.5
    // becomes 0, not -0.3.
    if ((oldX < 0 && m_dOwnVX > 0) || (oldX > 0 && m_dOwnVX < 0)) m_dOwnVX = 0;
    if ((oldY < 0 && m_dOwnVY > 0) || (oldY > 0 && m_dOwnVY < 0)) m_dOwnVY = 0;
  }
  if (m_bAccelerating) SetAccelVector(m_dMoveVX, m_dMoveVY, m_dOwnVX, m_dOwnVY);
}

void cShot::RunMovement() {
  const int32_t movement = shotdef::Movement(m_Def);
  if (movement == kMoveStraight || movement < 0 || movement > kMoveFall || m_bMoveDone) return;
  // The wave does not use m_dSpeed and handles its own first step.
  if (movement != kMoveWave) StartCommon();
  switch (movement) {
    case kMoveAimHero:
    case kMoveAimNearest:
    case kMoveAimTarget: {
      m_nTurnStep = StepsFor(shotdef::MoveParam(m_Def, 0));
      if (m_nStepCount == m_nTurnStep) {
        cGameObject* at = movement == kMoveAimHero ? Hero()
                                                   : (movement == kMoveAimNearest
                                                          ? NearestOfSide(*this, shotdef::MoveParam(m_Def, 1))
                                                          : LiveTarget(m_pTarget));
        if (at) AimAt(*at);
        // Set even when no target was found, so the shot has a single chance to aim and otherwise
        // flies on as launched.
        m_bMoveDone = 1;
      }
      ++m_nStepCount;
      break;
    }
    case kMoveHomeHero:
    case kMoveHomeNearest:
    case kMoveHomeTarget:
    case kMoveHomeNearestAgain: {
      // Both limits are fixed on the first step. With 4 and 20 half blocks at 2 dots a sub-step,
      // homing runs from step 32 up to but not including 160.
      if (m_nStepCount == 0) {
        m_nTurnStep = StepsFor(shotdef::MoveParam(m_Def, 0));
        m_nHomingEnd = StepsFor(shotdef::MoveParam(m_Def, 1));
      }
      if (m_nStepCount >= m_nHomingEnd) {
        m_bMoveDone = 1;
      } else if (m_nStepCount >= m_nTurnStep) {
        // Looked up anew each sub-step, so the nearest character can change in flight. Without one
        // the shot keeps its velocity.
        cGameObject* at =
            movement == kMoveHomeHero
                ? Hero()
                : (movement == kMoveHomeTarget ? LiveTarget(m_pTarget)
                                               : NearestOfSide(*this, shotdef::MoveParam(m_Def, 2)));
        if (at) HomeOn(*at);
      }
      ++m_nStepCount;
      break;
    }
    case kMoveWave:
      Wave();
      break;
    case kMoveFall:
      m_nTurnStep = StepsFor(shotdef::MoveParam(m_Def, 0));
      if (m_nStepCount >= m_nTurnStep) {
        // Once the shot no longer floats, Update stops adding m_dOwnVY and ApplyScrollBase stops
        // clearing m_dVY in flight. The vertical speed therefore moves over here, as the start of
        // the fall.
        m_dVY = m_dOwnVY;
        m_bFloating = 0;
        m_bMoveDone = 1;
      }
      ++m_nStepCount;
      break;
    default:
      break;
  }
}
