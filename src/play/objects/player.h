// The hero: the character a player's input steers. Its sizes come from the
// stage settings and change with its form; the view follows it on the axes
// that do not scroll by themselves; its jump is driven by a jump command.
// Drawing of its display boxes and of the limited view is in player_draw.cpp.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "play/objects/chara_base.h"
#include "project/command_data.h"

class cInputState;

// One of the hero's four display boxes (32 bytes).
struct cHitBoxView {
  int32_t m_nKind = 0;    // 0 body, 1 hit box, 2 item box, 3 shot box
  int32_t m_nMode = 0;    // 0 hidden, 1 filled, 2 frame
  int32_t m_nColour = 0;  // palette number
  int32_t m_nX = 0;
  int32_t m_nY = 0;
  int32_t m_nW = 0;
  int32_t m_nH = 0;
  int32_t m_nFrame = 0;  // 0..31
};
static_assert(sizeof(cHitBoxView) == 32);

constexpr int32_t kHitBoxBody = 0;
constexpr int32_t kHitBoxHit = 1;
constexpr int32_t kHitBoxItem = 2;
constexpr int32_t kHitBoxShot = 3;
// The first palette entry of each of the eight animated colour groups.
constexpr int32_t kHitBoxColourBase = 208;

// An item box: its rectangle, then its offsets and size (zoomed, then not).
struct cItemBox {
  cRectD m_Rect;
  int32_t m_nOffX = 0;
  int32_t m_nOffY = 0;
  int32_t m_nW = 0;
  int32_t m_nH = 0;
  int32_t m_nBaseOffX = 0;
  int32_t m_nBaseOffY = 0;
  int32_t m_nBaseW = 0;
  int32_t m_nBaseH = 0;
};

// A pending parameter arrangement of an item command list.
struct cItemArrangement {
  cCommandData m_Command;
};

// Sizes the hero takes from the stage, by box and form (0 on foot, 1 floating).
struct cHeroSize {
  int32_t m_nOffX = 0;
  int32_t m_nOffY = 0;
  int32_t m_nW = 0;
  int32_t m_nH = 0;
};

class cPlayer : public cCharaBase {
 public:
  cInputState* m_pInput = nullptr;
  int32_t m_nJumpHold = 0;
  int32_t m_bJumpReady = 0;
  int32_t m_bJumpLocked = 0;
  double m_dFloorUnit = 0.0;
  int32_t m_bJumpHandled = 0;
  int32_t m_bDropDirections = 0;
  int32_t m_bDropButtons = 0;
  int32_t m_bPrevFacingRight = 0;
  std::list<int32_t> m_Contacts;
  int32_t m_nFloorKind = 0;
  double m_dFloorValue = 0.0;
  int32_t m_nFloorTime = 0;
  int32_t m_nPassCount = 0;
  cItemBox m_rcItemBox;
  std::vector<cHitBoxView> m_HitBoxes;
  std::vector<cCommandData> m_PendingFlowChanges;
  std::list<cItemArrangement> m_ItemArrangements;
  // Set when the hero has found no ground for the fall threshold.
  int32_t m_bFell = 0;
  // The last-block-hit cell of the previous frame.
  const cMapCell* m_pPrevLastHitCell = nullptr;
  // The flow pass being run is a death pass; it ended early.
  int32_t m_bDeathPass = 0;
  int32_t m_bPassEnded = 0;
  // Its flows are being stepped: flow changes of item lists wait.
  int32_t m_bInFlowPass = 0;

  cPlayer() = default;
  cPlayer(const cPlayer& other) = default;
  cPlayer& operator=(const cPlayer& other) = default;
  ~cPlayer() override = default;

  void ScaleHitBoxes(int32_t zoom) override;
  void OnMovedX() override;
  void OnMovedY() override;
  int32_t ClampPosX() override { return FollowScrollX(); }
  int32_t ClampPosY() override { return FollowScrollY(); }
  int32_t MoveX() override;
  int32_t MoveY() override;
  int32_t RunFlows(bool deathOnly) override;
  // A pass that is not a death pass ends when the hero has no HP left.
  bool FlowPassShouldEnd() override;
  // The flow changes queued during the pass, in order.
  void OnFlowStepsDone() override;
  int32_t FlowInputPlayer() const override { return m_nPlayerNo; }
  void StartJump(cJumpControl& jump) override;

  // The definition is the hero's placement; the spawn point is its cell's.
  void Init(int32_t key, const cCharaData& definition, double spawnX, double spawnY, int16_t copyIndex);
  void SetForm(int32_t form, bool applyZoom);
  void BuildHitBoxes();
  cHeroSize BodySize(bool floating) const;
  // The rising chip icon of an item it took: picture kind, graphic, frame.
  void ShowItemMessage(int32_t a, int32_t b, int32_t c);

  int32_t FollowScrollX();
  int32_t FollowScrollY();

  void LatchPrevious() { m_pPrevLastHitCell = m_pLastHitCell; }
  void LatchDirection() { m_bPrevFacingRight = m_bFacingRight; }
  bool IsNotInContactList(int32_t itemKey) const;
  void RemoveFromContactList(int32_t itemKey);

  // Drawing (player_draw.cpp).
  void DrawWithHitBoxes(DDSURFACEDATA* target, bool noAdvance);
  void DrawViewOverlay(DDSURFACEDATA* target);
  // Where the view's part of the spotlight mask begins: the hole on the hero,
  // or ahead of it by its sight in modes 2 and 4, never off the mask.
  void ViewOverlaySource(int32_t maskW, int32_t maskH, int32_t& sx, int32_t& sy) const;

  // The character's state, then the hero's own.
  template <class H>
  void HashState(H& h) const {
    cCharaBase::HashState(h);
    h(m_nJumpHold, m_bJumpReady, m_nPassCount, m_nFloorKind, m_dFloorValue, m_nFloorTime);
    // The items it touches and what item lists left for the next list (a
    // hero with neither hashes as before either existed).
    if (m_Contacts.empty() && m_ItemArrangements.empty()) return;
    h(static_cast<uint64_t>(m_Contacts.size()), static_cast<uint64_t>(m_ItemArrangements.size()));
    for (int32_t key : m_Contacts) h(key);
  }
};

// The heroes of the run; hero 0 is the one others aim at and follow.
extern std::vector<cPlayer> g_Players;
