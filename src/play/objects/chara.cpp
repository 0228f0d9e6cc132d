/*
 * Sets up a computer character from its definition, runs its flows for a step and keeps its boxes
 * and edge codes in line with its movement. Set-up decides first whether it is a block character,
 * since body size, hit boxes and later scaling depend on that. RunFlows resets the speeds and
 * per-step flags, lets the flows act and reports whether the character is finished;
 * FlowPassShouldEnd can stop that pass early through flags the two share. Jumps and the blinking
 * drop-item mark work on the same state.
 */
#include "play/objects/chara.h"

#include "flows/flow_instance.h"
#include "flows/flow_pass.h"
#include "play/objects/chip_graphic.h"
#include "play/play_context.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"
#include "project/item_data.h"
#include "project/stage_data.h"

namespace {

// Activation areas of a definition.
constexpr int32_t kAreaXOnly = 1;
constexpr int32_t kAreaYOnly = 2;
constexpr int32_t kAreaEverywhere = 3;

// Patterns of an anime set.
constexpr int32_t kPatternStand = 0;
constexpr int32_t kPatternFlyingStand = 2;

// What the character reads of a scroll axis as its base speed: nothing while
// the axis is held at a limit.
double AxisSpeed(const cScrollAxis& axis) { return axis.m_bHeld ? 0.0 : axis.m_dSpeed; }

void SetBox(cHitBox& box, int32_t offX, int32_t offY, int32_t w, int32_t h) {
  box.m_nOffX = box.m_nBaseOffX = offX;
  box.m_nOffY = box.m_nBaseOffY = offY;
  box.m_nW = box.m_nBaseW = w;
  box.m_nH = box.m_nBaseH = h;
}

}  // namespace

void cChara::SetupCharaOnStage(int32_t key, const cCharaData& definition, const cItem* drop, double x,
                               double y, int16_t copyIndex) {
  cCharaData d = definition;
  // Works on a copy, so the stage's definition keeps its 0 while this character gets size 1.
  if (d.m_nSize == 0) d.m_nSize = 1;
  Setup(&d, x, y, copyIndex);
  m_bBlockChara = m_CharaData.m_bOffsetB != 0 ? 1 : 0;

  const cStageData& s = g_StageData;
  const bool flying = m_CharaData.m_nFlying != 0;
  int32_t w = kCellDots;
  int32_t h = kCellDots;
  int32_t offX = 0;
  int32_t offY = 0;
  // A block character keeps the full cell. Others read a width and height pair by form: flying
  // takes entries 2 and 3. In a cell of 32 dots a width of 20 is centred at offset 6.
  if (!m_bBlockChara) {
    const int32_t form = flying ? 1 : 0;
    w = s.m_CharaBodySize[form * 2];
    h = s.m_CharaBodySize[form * 2 + 1];
    offX = (kCellDots - w) >> 1;
    offY = s.m_bCharaBodyBottom[form] ? kCellDots - h : (kCellDots - h) >> 1;
  }
  const int32_t controller = m_CharaData.m_nRole == 0 ? 0 : 1;
  cGameObject::Setup(key, controller, m_CharaData.m_nGroup1Value, m_CharaData.m_nSide,
                     m_CharaData.m_nPictureIndex, nullptr, 0, offX, offY, w, h, kCellDots, kCellDots,
                     m_CharaData.m_nFacing != 1, m_CharaData.m_nFlying, copyIndex);

  if (m_bBlockChara) {
    SetBox(m_CharaBox, 0, 0, kCellDots, kCellDots);
    SetBox(m_ShotBox, 0, 0, kCellDots, kCellDots);
  } else {
    switch (m_CharaData.m_nBodyKind) {
      case 0: {
        const int32_t form = m_bFloating ? 1 : 0;
        SetCollisionBox(s.m_bCharaHitFlag[form] != 0, s.m_CharaHitSize[form * 2],
                        s.m_CharaHitSize[form * 2 + 1]);
        break;
      }
      case 1:
        SetCollisionBox(false, s.m_CharaHitSize1[0], s.m_CharaHitSize1[1]);
        break;
      case 2:
        SetCollisionBox(false, s.m_CharaShotSize[0], s.m_CharaShotSize[1]);
        break;
      case 3:
        SetCollisionBox(false, m_nDrawW, m_nDrawH);
        break;
      default:
        break;
    }
    const int32_t sw = s.m_CharaHitSize1[0];
    const int32_t sh = s.m_CharaHitSize1[1];
    // Centred 16 dots into the drawn cell, then made relative to the body by taking off its draw
    // offset: with sw 20 and an offset of 6, 16 - 10 - 6 = 0.
    SetBox(m_ShotBox, 16 - sw / 2 - m_nDrawOffX, 16 - sh / 2 - m_nDrawOffY, sw, sh);
  }

  SetZoom(Zoom(), 1);
  m_bActivated = 0;
  m_nMarkBlink = 0;

  m_DropItem = drop ? *drop : cItem{};
  m_bDropHeld = drop ? 1 : 0;

  const int32_t area = m_CharaData.m_nActivationOptC;
  // An area limited to one axis means that the other axis of the view is ignored; everywhere
  // ignores both.
  m_bIgnoreViewX = area == kAreaYOnly || area == kAreaEverywhere;
  m_bIgnoreViewY = area == kAreaXOnly || area == kAreaEverywhere;
  m_bWasActivated = 0;

  m_Anim.SetPattern(m_bFloating ? kPatternFlyingStand : kPatternStand, true);
  SetFlows(m_CharaData.m_Flows, false, 0);
}

void cChara::SetCharaTilePosition(int32_t col, int32_t row) { SetBlockPosition(col, row); }

void cChara::ScaleHitBoxes(int32_t zoom) {
  // Reads m_nW and m_nH instead of the zoom, so the body size must be up to date before this runs.
  if (m_bBlockChara) {
    // A block character's boxes are its block.
    SetBox(m_CharaBox, 0, 0, m_nW, m_nH);
    SetBox(m_ShotBox, 0, 0, m_nW, m_nH);
    return;
  }
  m_CharaBox.Scale(zoom);
  m_ShotBox.Scale(zoom);
}

void cChara::OnMovedX() { PlaceBoxesX(TruncToInt(m_dX)); }

void cChara::OnMovedY() { PlaceBoxesY(TruncToInt(m_dY)); }

int32_t cChara::ClampWideX(int32_t code) {
  ClampPosX();
  return code == kEdgeBorder ? kMoveLeftStageX : code;
}

int32_t cChara::ClampTallY(int32_t code) {
  ClampPosY();
  return MoveYCode(code);
}

int32_t cChara::RunFlows(bool deathOnly) {
  // A character locked to the screen starts from the scroll speed and so keeps its place in the
  // view. On foot the vertical speed is left as it was, because a fall or jump carries over.
  if (!g_PlayField.m_bScrollCarryMode && m_bScreenLocked) {
    m_dVX = AxisSpeed(g_PlayField.ScrollX());
    if (m_bFloating) m_dVY = AxisSpeed(g_PlayField.ScrollY());
  } else {
    m_dVX = 0;
    if (m_bFloating) m_dVY = 0;
  }
  m_bGravityOff = 0;
  m_bFrictionX = m_bFrictionY = 1;
  if (m_nCountdown > 0) --m_nCountdown;
  m_bHiddenNow = 0;
  m_bMoved = 0;

  // Both must be set before the pass: FlowPassShouldEnd reads the first and raises the second.
  m_bDeathPass = deathOnly;
  m_bPassEnded = 0;
  if (m_pContext) RunFlowPassOf(*this, deathOnly);
  if (m_bPassEnded) return 1;
  if (!m_bMoved && m_dMoveVX == 0 && m_dMoveVY == 0) {
    // Asked first here: most passes find the character standing already.
    const int32_t stand = m_bFloating ? kPatternFlyingStand : kPatternStand;
    if (m_Anim.m_nPattern != stand) m_Anim.ChangePattern(stand, true);
  }
  return m_nHp <= 0 ? 1 : 0;
}

bool cChara::FlowPassShouldEnd() {
  bool end = m_bRemoved != 0;
  // Without hit points an ordinary pass ends, except inside a death flow. A death pass goes on, or
  // no death flow could run; only removal ends it.
  if (!end && !m_bDeathPass && m_nHp <= 0) {
    // A death flow that is still running goes on in an ordinary pass.
    const cFlowInstance* flow = m_pContext ? Context().m_pCurFlow : nullptr;
    end = !flow || !flow->m_pFlow || flow->m_pFlow->m_nTrigger != kTriggerDeath;
  }
  if (end) m_bPassEnded = 1;
  return end;
}

void cChara::StartJump(cJumpControl& jump) {
  // A refused jump makes no sound and changes nothing.
  if (JumpRefusal() != 0) return;
  RequestCharaSe(*this, jump.m_nSound);
  m_dVY = jump.m_dSpeed;
  m_bJumping = m_bJumpRise = 1;
  // Ends the ride, so that RideBlockChara no longer carries the character along in the air.
  m_bRiding = 0;
}

bool cChara::RectsOverlap(double left, double top, double right, double bottom) const {
  // Edges count as inside: boxes ending at 31 and starting at 31 overlap, 31 and 32 do not.
  return !(m_dX > right || m_dRight < left || m_dY > bottom || m_dBottom < top);
}

bool cChara::DrawCharaMark(DDSURFACEDATA* target) {
  if (!m_bDropHeld || !m_bInView || m_CharaData.m_bHidden || m_DropItem.m_bHidden) return false;
  // Draws 1 to 63 stay hidden, 64 to 96 show the mark, then the count restarts. Draws out of view
  // are not counted, so the blink pauses there.
  if (++m_nMarkBlink < kMarkShownFrom) return false;
  const auto& items = g_StageData.m_ItemPlacements;
  if (target && m_DropItem.m_nDef >= 0 && static_cast<size_t>(m_DropItem.m_nDef) < items.size()) {
    const cItemData& item = items[static_cast<size_t>(m_DropItem.m_nDef)];
    const int32_t x = m_rcScreen.m_nLeft + m_nDrawW / 2 - m_DropItem.m_nDrawW / 4;
    const int32_t y = m_rcScreen.m_nTop - m_DropItem.m_nDrawH / 2;
    DrawChipIcon(target, x, y, item.m_nPictureKind, item.m_nPictureIndex, item.m_nPictureFrame);
  }
  if (m_nMarkBlink >= kMarkCycle) m_nMarkBlink = 0;
  return true;
}
