// A computer character of the running stage: the character base with the
// drop item it holds, the activation rules that keep it asleep until it
// comes into view, its own movement, clamps and flow step, and its set-up
// from a definition and a placement.
#pragma once
#include <cstdint>
#include <vector>

#include "play/objects/chara_base.h"
#include "play/objects/item.h"
#include "play/objects/object_list.h"

struct DDSURFACEDATA;

// Draws of the drop-item mark: hidden below the first, a cycle of the second.
constexpr int32_t kMarkShownFrom = 64;
constexpr int32_t kMarkCycle = 96;

// The fields every sub-step reads, gathered at the start of each part,
// share as few lines as they can.
class cChara : public cCharaBase {
 public:
  // Its own small fields together, the drop item (large, rarely read) last.
  int32_t m_nDef = 0;        // index in the stage's placement list
  int32_t m_nGroup = 0;      // its side 0..7, the group list it is in
  int32_t m_nDropItem = -1;  // item id held as the drop item
  int32_t m_bBlockChara = 0;
  uint8_t m_bMet = 0;       // once-only appearance conditions were met
  int32_t m_bDropHeld = 0;  // m_DropItem holds an item
  int32_t m_nMarkBlink = 0;
  int32_t m_bIgnoreViewX = 0;
  int32_t m_bIgnoreViewY = 0;
  int32_t m_bWasActivated = 0;

 private:
  // Set during a flow pass: it is a death pass, and it ended early.
  int32_t m_bDeathPass = 0;
  int32_t m_bPassEnded = 0;

 public:
  cItem m_DropItem;

  cChara() = default;
  cChara(const cChara& other) = default;
  cChara& operator=(const cChara& other) = default;
  ~cChara() override = default;

  void ScaleHitBoxes(int32_t zoom) override;
  // Final, so that its own moves run them inline.
  void OnMovedX() final;
  void OnMovedY() final;
  // Both boxes placed at `left` (`top`), TruncToInt of the position.
  void PlaceBoxesX(int32_t left) {
    m_CharaBox.PlaceXAt(left);
    m_ShotBox.PlaceXAt(left);
  }
  void PlaceBoxesY(int32_t top) {
    m_CharaBox.PlaceYAt(top);
    m_ShotBox.PlaceYAt(top);
  }
  cItem* GetDropItem() override { return m_bDropHeld ? &m_DropItem : nullptr; }
  int32_t ClampPosX() override { return ClampX(2); }
  int32_t ClampPosY() override { return ClampY(2); }
  // Final, so that the moves against the blocks have them inline (below).
  int32_t MoveX() final;
  int32_t MoveY() final;
  // The rest of a move for a box wider (taller) than the map, out of line.
  [[gnu::noinline]] int32_t ClampWideX(int32_t code);
  [[gnu::noinline]] int32_t ClampTallY(int32_t code);
  // A vertical step's edge code as MoveY reports it.
  int32_t MoveYCode(int32_t code) const {
    if (m_bFloating) return code == kEdgeBorder || code == kEdgeBottom ? kMoveLeftStageY : code;
    return code == kEdgeMarginBelow || code == kEdgeBottom ? kMoveFell : code;
  }
  int32_t RunFlows(bool deathOnly) override;
  // Final, so that its own flow pass runs them directly.
  bool FlowPassShouldEnd() final;
  void OnFlowStepsDone() final {}
  void StartJump(cJumpControl& jump) override;
  bool JumpRefused() const final { return JumpRefusal() != 0; }
  bool IsBlockChara() const override { return m_bBlockChara != 0; }

  // `drop` is the item it holds (copied), or null.
  void SetupCharaOnStage(int32_t key, const cCharaData& definition, const cItem* drop, double x, double y,
                         int16_t copyIndex);
  void SetCharaTilePosition(int32_t col, int32_t row);
  // `groups` are the play's activation-group flags. Both inline (below):
  // the activity walk asks them of every character every sub-step.
  bool UpdateOnScreenState(std::vector<uint8_t>& groups) {
    const cViewPlace view = cViewPlace::Now();
    return UpdateOnScreenState(groups, IsInViewAxes(view, false, false), view);
  }
  // `inView`: IsInView(), just asked by the caller; a character that ignores
  // neither axis of the view is on screen just when it is in view. `view`:
  // cViewPlace::Now(), taken once by a walk over the characters.
  bool UpdateOnScreenState(std::vector<uint8_t>& groups, bool inView, const cViewPlace& view);
  bool TryActivate(const std::vector<uint8_t>& groups) { return TryActivate(groups, cViewPlace::Now()); }
  bool TryActivate(const std::vector<uint8_t>& groups, const cViewPlace& view);
  bool RectsOverlap(double left, double top, double right, double bottom) const;
  // Whether the mark showed in this draw.
  bool DrawCharaMark(DDSURFACEDATA* target);

  // Whether the jump refusal of StartJump holds, and by which value.
  int32_t JumpRefusal() const;

  // The placement, then the character's state (the mark's blink is the
  // drawing's, which a run without pictures leaves out).
  template <class H>
  void HashState(H& h) const {
    h(m_nDef, m_nGroup, m_nDropItem, m_bBlockChara, m_bMet, m_bDropHeld, m_bIgnoreViewX, m_bIgnoreViewY,
      m_bWasActivated, m_bOnScreen, m_bPushed, m_bRiding, m_nRiddenKey, m_nFallCount, m_bJumpBlocked,
      m_bImpact);
    cCharaBase::HashState(h);
  }
};

// A damaged definition may name any group: one outside the play's flags has none.
template <class V>
auto ActivationGroupFlag(V& groups, int32_t group) -> decltype(&groups[0]) {
  if (group < 0 || static_cast<size_t>(group) >= groups.size()) return nullptr;
  return &groups[static_cast<size_t>(group)];
}

// Inline: the moves against the blocks run both every sub-step.
inline int32_t cChara::MoveX() {
  if (m_dExtSpeedX != 0) {
    m_dVX = m_dExtSpeedX;
  } else if (m_dMoveVX != 0) {
    ApplyFriction(m_dMoveVX, m_bFrictionX != 0);
    m_dVX += m_dMoveVX;
  }
  // The step cannot change the axis, only the map size the width is held to.
  const cScrollAxis& axis = MoveAxisX();
  const int32_t code = StepXThen(2, [this](int32_t left) { PlaceBoxesX(left); });
  // The step's clamp holds it in the map already, unless it is wider than the map.
  if (m_nW > axis.m_nMapSize) [[unlikely]]
    return ClampWideX(code);
  return code == kEdgeBorder ? kMoveLeftStageX : code;
}

inline int32_t cChara::MoveY() {
  ApplyExternalSpeed();
  if (m_dExtSpeedY == 0 && m_bFloating && m_dMoveVY != 0) {
    ApplyFriction(m_dMoveVY, m_bFrictionY != 0);
    m_dVY += m_dMoveVY;
  }
  const cScrollAxis& axis = MoveAxisY();
  const int32_t code = StepYThen(2, [this](int32_t top) { PlaceBoxesY(top); });
  if (m_nH > axis.m_nMapSize) [[unlikely]]
    return ClampTallY(code);
  return MoveYCode(code);
}

inline bool cChara::UpdateOnScreenState(std::vector<uint8_t>& groups, bool inView, const cViewPlace& view) {
  const bool onScreen = m_bIgnoreViewX || m_bIgnoreViewY
                            ? IsInViewAxes(view, m_bIgnoreViewX != 0, m_bIgnoreViewY != 0)
                            : inView;
  m_bOnScreen = onScreen ? 1 : 0;
  if (m_bOnScreen && m_CharaData.m_bActivationGroupOn)
    if (uint8_t* flag = ActivationGroupFlag(groups, m_CharaData.m_nActivationGroup)) *flag = 1;
  return m_bOnScreen != 0;
}

inline bool cChara::TryActivate(const std::vector<uint8_t>& groups, const cViewPlace& view) {
  bool active = m_bOnScreen != 0;
  if (!active && m_CharaData.m_bActivationGroupOn) {
    const uint8_t* flag = ActivationGroupFlag(groups, m_CharaData.m_nActivationGroup);
    active = flag && *flag;
  }
  // A ground character woken once sleeps again only when it stands.
  if (!active && !m_bFloating) active = m_bJumping || (m_bWasActivated && m_bFalling);
  if (!active) return false;
  m_bWasActivated = 1;
  if (m_CharaData.m_nActivationOptD == 1) m_bIgnoreViewX = m_bIgnoreViewY = 1;
  UpdateDrawRect(view);
  return true;
}

inline int32_t cChara::JumpRefusal() const {
  if (m_bFalling) return m_bFalling;
  if (m_bJumpBlocked) return m_bJumpBlocked;
  if (m_bImpact) return m_bImpact;
  return m_nFallCount;
}

// The computer characters of the running stage, in placement order.
extern cObjectList<cChara> g_CharaList;
