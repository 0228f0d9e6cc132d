/*
 * Runs the hero: set-up, form and box sizes, movement, scrolling, jumping and its flow pass.
 * RunFlows resets the speeds and per-pass flags, then steps the flows, whose jump command works
 * through StartJump; MoveX and MoveY turn the resulting speeds into a position and let the view
 * follow. Sizes come from g_StageData at zoom 1 and are scaled from those base values, and the
 * scroll axes in g_PlayField are both read and written here.
 */
#include "play/objects/player.h"

#include <algorithm>

#include "core/log.h"
#include "flows/commands/command_routines.h"
#include "play/display/message.h"
#include "play/objects/aiming.h"
#include "play/objects/chara_base.h"
#include "play/play_context.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"
#include "play/stage_run.h"
#include "project/stage_data.h"

// Heroes are stored by value, so growing this vector moves them and invalidates pointers to them.
std::vector<cPlayer> g_Players;

namespace {

// What the hero reads of a scroll axis as its base speed: nothing while the
// axis is held at a limit.
double AxisSpeed(const cScrollAxis& axis) { return axis.m_bHeld ? 0.0 : axis.m_dSpeed; }

// Sets the zoomed and the base values alike, which is the box at zoom 1.
void SetBox(cItemBox& box, int32_t offX, int32_t offY, int32_t w, int32_t h) {
  box.m_nOffX = box.m_nBaseOffX = offX;
  box.m_nOffY = box.m_nBaseOffY = offY;
  box.m_nW = box.m_nBaseW = w;
  box.m_nH = box.m_nBaseH = h;
}

void SetBox(cHitBox& box, int32_t offX, int32_t offY, int32_t w, int32_t h) {
  box.m_nOffX = box.m_nBaseOffX = offX;
  box.m_nOffY = box.m_nBaseOffY = offY;
  box.m_nW = box.m_nBaseW = w;
  box.m_nH = box.m_nBaseH = h;
}

// Multiplies the base values and not the current ones, so zoom does not pile up: a base width of
// 20 at zoom 2 and then 3 ends as 60, not 120.
void ScaleBox(cItemBox& box, int32_t zoom) {
  box.m_nOffX = zoom * box.m_nBaseOffX;
  box.m_nOffY = zoom * box.m_nBaseOffY;
  box.m_nW = zoom * box.m_nBaseW;
  box.m_nH = zoom * box.m_nBaseH;
}

}  // namespace

void cPlayer::Init(int32_t key, const cCharaData& definition, double spawnX, double spawnY,
                   int16_t copyIndex) {
  cCharaData d = definition;
  if (d.m_nSize == 0) d.m_nSize = 1;
  // Comes first because the lines below read m_CharaData and m_nPlayerNo.
  Setup(&d, spawnX, spawnY, copyIndex);

  const bool floating = m_CharaData.m_nFlying != 0;
  const cHeroSize body = BodySize(floating);
  const int32_t controller = m_CharaData.m_nRole == 0 ? 0 : 1;
  cGameObject::Setup(key, controller, 0, m_CharaData.m_nSide, m_CharaData.m_nPictureIndex, nullptr, 0,
                     body.m_nOffX, body.m_nOffY, body.m_nW, body.m_nH, 32, 32, true, 0, 0);
  // Null when the player number has no input record, which StartJump allows for.
  m_pInput = InputRecordOf(m_nPlayerNo);
  // Leaves the sizes at zoom 1; SetZoom on the next line applies the zoom.
  SetForm(m_CharaData.m_nFlying, false);
  SetZoom(Zoom(), 1);

  m_dFloorUnit = 4.0 / g_PlayField.m_dSubSteps;
  // A stored facing of 1 is left.
  m_bFacingRight = m_CharaData.m_nFacing == 1 ? 0 : 1;
  m_bPrevFacingRight = m_bFacingRight;
  m_bJumpBlocked = 0;
  m_bJumpLocked = 0;
  m_nJumpHold = 0;
  m_bDropDirections = m_bDropButtons = 0;
  m_nFloorKind = 0;
  m_dFloorValue = 0.0;
  m_nFloorTime = 0;
  m_nPassCount = 0;
  m_bJumpReady = 1;
  m_bFell = 0;
  BuildHitBoxes();
  m_Contacts.clear();
  SetFlows(m_CharaData.m_Flows, false, 0);
}

// Places the body in a 32-dot cell, centred across and either centred or standing on the bottom. A
// height of 28 gives an offset of 2 when centred and 4 at the bottom.
cHeroSize cPlayer::BodySize(bool floating) const {
  const cStageData& s = g_StageData;
  const int32_t form = floating ? 1 : 0;
  cHeroSize size;
  size.m_nW = s.m_HeroBodySize[form * 2];
  size.m_nH = s.m_HeroBodySize[form * 2 + 1];
  size.m_nOffX = (32 - size.m_nW) >> 1;
  size.m_nOffY = s.m_bHeroBodyBottom[form] ? 32 - size.m_nH : (32 - size.m_nH) >> 1;
  return size;
}

void cPlayer::SetForm(int32_t form, bool applyZoom) {
  const int32_t wasFloating = m_bFloating;
  m_CharaData.m_nFlying = static_cast<int8_t>(form);
  cGameObject::SetForm(form);
  // Only a real change of form starts the countdown, which RunFlows lowers by one per pass. Going
  // from floating to on foot also stops the hero, so no floating speed carries over.
  if (wasFloating != m_bFloating) {
    m_nCountdown = 2;
    if (wasFloating) m_dVX = m_dVY = m_dMoveVX = m_dMoveVY = 0.0;
  }

  const cStageData& s = g_StageData;
  const cHeroSize body = BodySize(m_bFloating != 0);
  m_nW = m_nBaseW = body.m_nW;
  m_nH = m_nBaseH = body.m_nH;
  m_nDrawOffX = m_nBaseDrawOffX = body.m_nOffX;
  m_nDrawOffY = m_nBaseDrawOffY = body.m_nOffY;
  m_nDrawW = m_nBaseDrawW = 32;
  m_nDrawH = m_nBaseDrawH = 32;

  // Other body kinds keep the collision box they had.
  switch (m_CharaData.m_nBodyKind) {
    case 0:
      if (m_bFloating)
        SetCollisionBox(s.m_bHeroHitFlag[1] != 0, s.m_HeroHitSize[2], s.m_HeroHitSize[3]);
      else
        SetCollisionBox(s.m_bHeroHitFlag[0] != 0, s.m_HeroHitSize[0], s.m_HeroHitSize[1]);
      break;
    case 1:
      SetCollisionBox(false, s.m_HeroHitSize1[0], s.m_HeroHitSize1[1]);
      break;
    case 2:
      SetCollisionBox(false, s.m_HeroShotSize[0], s.m_HeroShotSize[1]);
      break;
    case 3:
      SetCollisionBox(false, 32, 32);
      break;
    default:
      break;
  }

  const int32_t sw = s.m_HeroHitSize1[0];
  const int32_t sh = s.m_HeroHitSize1[1];
  // Both boxes are centred on the cell but stored relative to the body's corner: width 16 with a
  // body offset of 4 gives 16 - 8 - 4 = 4. This needs the unzoomed draw offsets, so it must stay
  // ahead of the zoom step.
  SetBox(m_ShotBox, 16 - (sw >> 1) - m_nDrawOffX, 16 - (sh >> 1) - m_nDrawOffY, sw, sh);
  const int32_t iw = s.m_HeroHitSizeExtra[0];
  const int32_t ih = s.m_HeroHitSizeExtra[1];
  SetBox(m_rcItemBox, 16 - (iw >> 1) - m_nDrawOffX, 16 - (ih >> 1) - m_nDrawOffY, iw, ih);

  if (applyZoom) {
    const int32_t z = Zoom();
    m_nW = z * m_nBaseW;
    m_nH = z * m_nBaseH;
    m_nDrawOffX = z * m_nBaseDrawOffX;
    m_nDrawOffY = z * m_nBaseDrawOffY;
    m_nDrawW = z * m_nBaseDrawW;
    m_nDrawH = z * m_nBaseDrawH;
    ScaleHitBoxes(z);
  }
  // The display boxes copy the sizes, so they are rebuilt after any scaling.
  BuildHitBoxes();
}

// Takes a snapshot of the current box sizes and restarts their colour animation; DrawWithHitBoxes
// fills in the positions.
void cPlayer::BuildHitBoxes() {
  const cStageData& s = g_StageData;
  m_HitBoxes.clear();
  const int32_t sizes[4][3] = {{kHitBoxBody, m_nW, m_nH},
                               {kHitBoxItem, m_rcItemBox.m_nW, m_rcItemBox.m_nH},
                               {kHitBoxHit, m_CharaBox.m_nW, m_CharaBox.m_nH},
                               {kHitBoxShot, m_ShotBox.m_nW, m_ShotBox.m_nH}};
  for (const auto& row : sizes) {
    cHitBoxView box;
    box.m_nKind = row[0];
    box.m_nW = row[1];
    box.m_nH = row[2];
    box.m_nMode = s.m_nHitBoxShow[row[0]];
    // Each group has four palette entries, so group 3 starts at 208 + 12 = 220.
    box.m_nColour = kHitBoxColourBase + 4 * s.m_nHitBoxColour[row[0]];
    m_HitBoxes.push_back(box);
  }
  // Largest area first, so smaller boxes are drawn over larger ones and stay visible. Equal areas
  // keep the table's order, and the 64-bit product cannot overflow.
  std::stable_sort(m_HitBoxes.begin(), m_HitBoxes.end(), [](const cHitBoxView& a, const cHitBoxView& b) {
    return static_cast<int64_t>(a.m_nW) * a.m_nH > static_cast<int64_t>(b.m_nW) * b.m_nH;
  });
}

void cPlayer::ScaleHitBoxes(int32_t zoom) {
  m_CharaBox.Scale(zoom);
  m_ShotBox.Scale(zoom);
  ScaleBox(m_rcItemBox, zoom);
}

void cPlayer::OnMovedX() {
  m_CharaBox.PlaceX(m_dX);
  m_ShotBox.PlaceX(m_dX);
  // Built from the whole-dot position with inclusive edges: left 100 and width 20 give right 119.
  m_rcItemBox.m_Rect.m_dLeft = TruncToInt(m_dX) + m_rcItemBox.m_nOffX;
  m_rcItemBox.m_Rect.m_dRight = m_rcItemBox.m_Rect.m_dLeft + m_rcItemBox.m_nW - 1;
}

void cPlayer::OnMovedY() {
  m_CharaBox.PlaceY(m_dY);
  m_ShotBox.PlaceY(m_dY);
  m_rcItemBox.m_Rect.m_dTop = TruncToInt(m_dY) + m_rcItemBox.m_nOffY;
  m_rcItemBox.m_Rect.m_dBottom = m_rcItemBox.m_Rect.m_dTop + m_rcItemBox.m_nH - 1;
}

// Centres the 640-dot view on the hero unless the axis scrolls by itself, then clamps the hero and
// returns the clamp's code. At x 500 with width 24 the view goes to 500 - 308 = 192.
int32_t cPlayer::FollowScrollX() {
  cScrollAxis& axis = g_PlayField.ScrollX();
  if (!axis.m_nAuto) {
    double pos = m_dX - (320 - (m_nW >> 1));
    if (pos > axis.m_nScrollMax - 640) pos = axis.m_nScrollMax - 640;
    // Tested last, so the minimum wins when the scroll range is narrower than the view.
    if (pos < axis.m_nScrollMin) pos = axis.m_nScrollMin;
    axis.m_dPosition = pos;
  }
  const int32_t code = ClampX(m_bFloating ? 0 : 1);
  // ClampX may have changed m_dX, so the right edge is worked out after it.
  m_dRight = m_dX + m_nW - 1;
  return code;
}

int32_t cPlayer::FollowScrollY() {
  cScrollAxis& axis = g_PlayField.ScrollY();
  if (!axis.m_nAuto) {
    double pos = m_dY - (240 - (m_nH >> 1));
    if (pos > axis.m_nScrollMax - 480) pos = axis.m_nScrollMax - 480;
    if (pos < axis.m_nScrollMin) pos = axis.m_nScrollMin;
    axis.m_dPosition = pos;
  }
  const int32_t code = ClampY(m_bFloating ? 0 : 1);
  m_dBottom = m_dY + m_nH - 1;
  return code;
}

int32_t cPlayer::MoveX() {
  // An external speed replaces the hero's own movement for this step instead of adding to it.
  if (m_dExtSpeedX != 0) {
    m_dVX = m_dExtSpeedX;
  } else if (m_dMoveVX != 0) {
    ApplyFriction(m_dMoveVX, m_bFrictionX != 0);
    // Floor kind 3 changes the speed by p * (k - 1). With p 0.25, a value of 3 adds 0.5 in the
    // direction of movement, 1 changes nothing and 0 takes off 0.25, stopping at zero so the floor
    // cannot turn the hero round.
    if (m_nFloorTime != 0 && m_nFloorKind == 3) {
      const double p = PerFrameSpeed(m_dFloorUnit);
      const double k = m_dFloorValue;
      if (m_dMoveVX > 0) {
        m_dMoveVX += p * (k - 1);
        if (m_dMoveVX < 0) m_dMoveVX = 0;
      } else if (m_dMoveVX < 0) {
        m_dMoveVX -= p * (k - 1);
        if (m_dMoveVX > 0) m_dMoveVX = 0;
      }
    }
    m_dVX += m_dMoveVX;
  }
  const double limit = g_PlayField.m_dMaxSpeed;
  if (m_dVX > limit) m_dVX = limit;
  if (m_dVX < -limit) m_dVX = -limit;
  m_dX += m_dVX;
  FollowScrollX();
  // The clamp code from FollowScrollX is dropped; callers get 0 even at an edge.
  return 0;
}

int32_t cPlayer::MoveY() {
  ApplyExternalSpeed();
  // On foot m_dMoveVY is left out, and an external vertical speed shuts it out when floating too.
  if (m_dExtSpeedY == 0 && m_bFloating && m_dMoveVY != 0) {
    ApplyFriction(m_dMoveVY, m_bFrictionY != 0);
    m_dVY += m_dMoveVY;
  }
  const int32_t code = StepY(m_bFloating ? 0 : 2);
  FollowScrollY();
  // On foot, leaving at the bottom counts as a fall; a floating hero gets the plain edge code.
  if (!m_bFloating && (code == kEdgeMarginBelow || code == kEdgeBottom)) return kMoveFell;
  return code;
}

// Runs one flow pass and returns 1 when the hero is out of HP or the pass was cut short, otherwise
// 0.
int32_t cPlayer::RunFlows(bool deathOnly) {
  const cScrollAxis& ax = g_PlayField.ScrollX();
  const cScrollAxis& ay = g_PlayField.ScrollY();
  // The base speed is set afresh on each pass, so scroll speed does not add up. On foot m_dVY is
  // left alone in all three cases, which lets a jump or fall carry on.
  if (g_PlayField.m_bScrollCarryMode) {
    if (m_bFloating) {
      m_dVX = AxisSpeed(ax);
      m_dVY = AxisSpeed(ay);
    } else {
      m_dVX = 0;
    }
  } else if (m_bScreenLocked) {
    m_dVX = AxisSpeed(ax);
    if (m_bFloating) m_dVY = AxisSpeed(ay);
  } else {
    m_dVX = 0;
    if (m_bFloating) m_dVY = 0;
  }

  // Cleared before the flows run, since the tests after the pass read what the flows set.
  m_bGravityOff = 0;
  m_bHiddenNow = 0;
  m_bMoved = 0;
  m_bJumpHandled = 0;
  m_bDropDirections = m_bDropButtons = 0;
  m_bFrictionX = m_bFrictionY = 1;
  if (m_nCountdown > 0) --m_nCountdown;

  m_bDeathPass = deathOnly;
  m_bPassEnded = 0;
  m_bInFlowPass = 1;
  RunFlowPass(deathOnly);
  m_bInFlowPass = 0;
  // A pass cut short skips the idle pattern and the jump reset below.
  if (m_bPassEnded) return 1;

  ++m_nPassCount;
  if (!m_bMoved && m_dMoveVX == 0 && m_dMoveVY == 0) m_Anim.ChangePattern(m_bFloating ? 2 : 0, false);
  // No jump command ran in this pass, so the hold ends and the next press counts as a new one.
  if (!m_bJumpHandled) {
    m_nJumpHold = 0;
    m_bJumpReady = 1;
    m_bJumpBlocked = 0;
  }
  return m_nHp <= 0 ? 1 : 0;
}

// Acts on one jump command per pass and only on foot. It works out the speed, counts how long the
// key is held, starts or cuts the jump, and re-arms on the ground. Negative m_dVY is upward.
void cPlayer::StartJump(cJumpControl& jump) {
  if (m_bFloating || m_bJumpHandled) return;
  jump.ReadSettings();
  const int32_t mode = jump.m_Params[0];
  // Mode 0 counts as held without a key; other modes need a key condition, an input record and a
  // match.
  const bool held =
      mode == 0 || (jump.m_pLastKey && m_pInput && CheckKeyCondition(*m_pInput, *jump.m_pLastKey));
  const int32_t b = g_PlayField.m_nSubSteps;

  if (mode == 2) {
    const double f = g_PlayField.m_dSubSteps * 10;
    const double s = m_dMoveVX < 0 ? -m_dMoveVX : m_dMoveVX;
    const double full = jump.m_Params[1] / f;
    const double low = jump.m_Params[3] / f;
    // Height follows walking speed. With m_dSubSteps 1 and parameters 40, 6, 10, 2 the limits are
    // 4 and 1, so speed 2 gives (6 - 2) * 0.5 + 2 = 4, passed on as 64.
    int32_t height;
    if (s >= full)
      height = jump.m_Params[2];
    else if (s <= low)
      height = jump.m_Params[4];
    else
      height = TruncToInt((jump.m_Params[2] - jump.m_Params[4]) * (s / full) + jump.m_Params[4]);
    jump.m_dSpeed = JumpSpeedForHeight(height * 16.0);
  }

  if (held && !m_bJumpLocked) {
    ++m_nJumpHold;
    // Once the hold reaches m_nTime, m_bJumpRise is set and letting go no longer cuts the jump.
    // Before that, a jump can start only within the first b counts of the hold.
    if (m_nJumpHold >= jump.m_nTime) {
      if ((!m_bJumpRise || m_bRiding) && m_bJumpReady && !m_bJumpBlocked && (m_dVY < 0 || m_bRiding)) {
        m_bJumpRise = 1;
        m_bJumpReady = 0;
      }
    } else if (!m_bFalling && m_nJumpHold <= b && !(m_bJumpRise && !m_bRiding) && m_bJumpReady &&
               !m_bJumpBlocked && !m_bImpact && !jump.m_bStarted) {
      m_bJumping = 1;
      if (!m_bRiding) {
        m_dVY = jump.m_dSpeed;
        jump.m_bStarted = 1;
        RequestCharaSe(*this, jump.m_nSound);
      } else if (g_PlayField.m_nSubStepIndex == b) {
        // Off a moving platform only in the frame's last sub-step, a little higher.
        m_dVY = jump.m_dSpeed * 1.0199999809265137;
        m_bRiding = 0;
        jump.m_bStarted = 1;
        RequestCharaSe(*this, jump.m_nSound);
      }
    }
  } else {
    if (m_nJumpHold > 0 && m_nJumpHold < jump.m_nTime && !m_bJumpRise && !m_bJumpBlocked && !m_bJumpLocked &&
        !m_bImpact) {
      m_bRiding = 0;
      // An early release keeps 30% of the upward speed, so -10 becomes -3. Setting m_bJumpRise
      // next makes the cut happen once per jump.
      if (m_dVY < 0) m_dVY *= 0.3;
      m_bJumpRise = 1;
    }
    m_nJumpHold = 0;
    m_bJumpReady = 1;
    m_bJumpBlocked = 0;
  }

  if (IsOnSolidBlock() && m_dVY >= 0) {
    m_nJumpHold = 0;
    m_bJumpReady = 1;
    m_bJumpBlocked = 0;
    m_bImpact = 0;
    // With a key condition, m_bStarted is cleared only after release, so holding the key through a
    // landing does not jump again. Without one, landing is enough.
    if (!jump.m_pLastKey) {
      jump.m_bStarted = 0;
    } else if (!held) {
      jump.m_bStarted = 0;
      jump.m_nRemaining = 0;
    }
  }
  m_bJumpHandled = 1;
}

bool cPlayer::FlowPassShouldEnd() {
  // A death pass runs with no HP left, so it must not be stopped for that.
  if (m_bDeathPass || m_nHp > 0) return false;
  m_bPassEnded = 1;
  return true;
}

void cPlayer::OnFlowStepsDone() {
  // Cleared before the queued changes run, because flow changes wait while it is set.
  m_bInFlowPass = 0;
  // Taken out first: a change may install flows, never queue more.
  std::vector<cCommandData> queued;
  queued.swap(m_PendingFlowChanges);
  for (cCommandData& command : queued) ExecFlowChange(Context(), this, &command, true);
}

bool cPlayer::IsNotInContactList(int32_t itemKey) const {
  return std::find(m_Contacts.begin(), m_Contacts.end(), itemKey) == m_Contacts.end();
}

void cPlayer::RemoveFromContactList(int32_t itemKey) { m_Contacts.remove(itemKey); }

void cPlayer::ShowItemMessage(int32_t a, int32_t b, int32_t c) {
  // The pointer is tested before Context() is used; without a run the message is dropped.
  if (!m_pContext || !Context().m_pRun) return;
  ShowChipIconMessage(*Context().m_pRun, m_nKey, a, b, c);
}
