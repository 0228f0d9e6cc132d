/*
 * Carries shots and swords from launch to removal. Init turns per-frame launch values into
 * per-sub-step speeds and counters, AddShotToList files the shot, and StepShots moves it: Update
 * rebuilds the velocity, gravity and the two axis steps apply it, and the off-screen and block
 * tests decide whether it stays. A sword skips the velocity work and is placed against its owner
 * instead. The shot list owns the objects while the run's groups hold plain pointers to them by
 * side, so adding, removing and clearing have to touch both.
 */
#include "play/objects/shot.h"

#include <algorithm>
#include <cmath>

#include "core/checked.h"
#include "play/block_map.h"
#include "play/objects/aiming.h"
#include "play/objects/shot_def.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"
#include "play/stage_run.h"
#include "project/database_set.h"
#include "project/stage_data.h"
#include "project/sword_type_data.h"

cObjectList<cShot> g_ShotList;

// The index is the movement number that RunMovement switches on, 0 to 9, so the order has to match
// its codes; the eleventh label is empty.
const char* const kShotMovementLabels[11] = {"直進",
                                             "主人公を狙う",
                                             "近いキャラを狙う",
                                             "ターゲットを狙う",
                                             "主人公へ誘導",
                                             "近いキャラへ誘導（対象死亡時、誘導を無効化）",
                                             "ターゲットへ誘導",
                                             "近いキャラへ誘導（対象死亡時、対象を変更）",
                                             "ウェーブ",
                                             "落下",
                                             ""};

namespace {

// Pattern 0 plays once (the end code ends it); pattern 1 loops.
const cAnimFrame kShotOnce[] = {{0, 7, 0}, {1, 7, 0}, {2, 7, 0}, {kAnimEnd, 0, 0}};
const cAnimFrame kShotLoop[] = {{0, 8, 0}, {1, 8, 0}, {kAnimLoop, 0, 0}};
const cAnimFrame* const kShotPatterns[] = {kShotOnce, kShotLoop, nullptr};

double SubSteps() { return g_PlayField.SubSteps(); }

// An axis whose speed does not apply counts as standing still.
double ScrollSpeedOf(const cScrollAxis& axis) { return axis.SpeedApplies() ? axis.m_dSpeed : 0.0; }

}  // namespace

// Init replaces the whole definition with the caller's, so these settings last only until then.
cShot::cShot() {
  m_Def.SetDefaults();
  m_Def.m_nShot22 = 1;  // user side
  m_Def.m_bMirrorAngle = 1;
  m_Def.m_nShot17 = 1;  // x-offset mirror
  m_Def.m_nShot18 = 0;  // y-offset mirror
  m_Def.m_nSize = 1;
}

// The target is dereferenced here, so it must still exist; ForgetHomingShots nulls the pointer
// beforehand for the shots on a character's list.
cShot::~cShot() {
  if (!m_pTarget) return;
  auto& list = m_pTarget->m_HomingShots;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// For a sword the definition's movement number is the index of its sword type. Update leaves for
// UpdateSword before RunMovement could read it as a movement.
const cSwordTypeData* cShot::SwordType() const {
  if (m_bIsShot) return nullptr;
  const auto& types = g_DatabaseSet.SwordTypes();
  const int32_t t = shotdef::Movement(m_Def);
  if (t < 0 || t >= static_cast<int32_t>(types.size())) return nullptr;
  return &types[static_cast<size_t>(t)];
}

const cSwordFrameData* cShot::SwordFrame() const {
  const cSwordTypeData* type = SwordType();
  if (!type || m_nSwordFrame < 0 || m_nSwordFrame >= static_cast<int32_t>(type->m_Frames.size()))
    return nullptr;
  return &type->m_Frames[static_cast<size_t>(m_nSwordFrame)];
}

int32_t cShot::ZLayer() const { return shotdef::ZLayer(m_Def); }

void cShot::Init(int32_t key, const cCharaBase& owner, int32_t kind, const cEdShot& d,
                 const cShotLaunch& launch) {
  m_Def = d;
  if (m_Def.m_nSize == 0) m_Def.m_nSize = 1;
  const int32_t zoom = m_Def.m_nSize;
  // The horizontal launch speed decides the facing; a shot launched straight up or down takes its
  // owner's.
  const bool facingRight = launch.m_dVX > 0 ? true : (launch.m_dVX < 0 ? false : owner.m_bFacingRight != 0);

  m_bIsShot = kind == kShotKindSword ? 0 : 1;
  int32_t boxW = 16;
  int32_t boxH = 16;
  if (!m_bIsShot) {
    // A sword type without frames keeps the shot's box; the sword command never makes one.
    const cSwordTypeData* type = SwordType();
    if (type && !type->m_Frames.empty()) {
      boxW = type->m_Frames.front().m_nWidth;
      boxH = type->m_Frames.front().m_nHeight;
    }
  }
  m_nOwnerKey = owner.m_nKey;
  Setup(key, owner.m_nController, owner.m_nPlayerNo, shotdef::Side(m_Def), m_Def.m_nPicture, kShotPatterns,
        m_bIsShot ? 1 : 0, 0, 0, boxW, boxH, 16, 16, facingRight, 1, static_cast<int16_t>(launch.m_nIndex));
  // Both copies of the side change together: Setup was given the definition's side, while the
  // groups and the block test go by m_nSide.
  if (shotdef::UserSide(m_Def)) {
    shotdef::SetSide(m_Def, owner.m_nSide);
    m_nSide = owner.m_nSide;
  }

  if (!m_bIsShot) {
    m_nHitOffX = m_nHitOffY = 0;
    m_nHitW = boxW;
    m_nHitH = boxH;
  } else {
    const int32_t* size = owner.m_nController == 0 ? g_StageData.m_HeroShotSize : g_StageData.m_CharaShotSize;
    m_nHitW = size[0];
    m_nHitH = size[1];
    // Centres the hit box in the 16-dot cell: a width of 10 gives offset 3 and covers dots 3 to
    // 12.
    m_nHitOffX = 8 - (m_nHitW >> 1);
    m_nHitOffY = 8 - (m_nHitH >> 1);
  }
  // The unzoomed box is kept because ScaleHitBoxes multiplies from it; scaling an already scaled
  // box would compound the zoom.
  m_nBaseHitOffX = m_nHitOffX;
  m_nBaseHitOffY = m_nHitOffY;
  m_nBaseHitW = m_nHitW;
  m_nBaseHitH = m_nHitH;

  SetZoom(zoom, 1);
  m_dX = launch.m_nX;
  ClampXToMap();
  m_dY = launch.m_nY;
  ClampY(2);

  const double b = SubSteps();
  // Launch speeds are per frame, movement is per sub-step: 8 dots a frame over 4 sub-steps become
  // 2.
  m_dOwnVX = launch.m_dVX / b;
  m_dOwnVY = launch.m_dVY / b;

  if (shotdef::Accelerates(m_Def)) {
    // The settings are tenths, raised by one step per clone index: 5 with step 2 at index 3 gives
    // 1.1, then divided by the sub-steps.
    m_dAccel = (shotdef::Accel(m_Def) + shotdef::AccelStep(m_Def) * m_nCloneIndex) * 0.1 / b;
    m_bAccelerating = 1;
    SetAccelVector(m_dMoveVX, m_dMoveVY, launch.m_dVX, launch.m_dVY);
  } else {
    m_dAccel = 0;
    m_bAccelerating = 0;
    m_dMoveVX = m_dMoveVY = 0;
  }
  m_dVX = m_dVY = 0;
  m_bScreenLocked = shotdef::ScreenLocked(m_Def) ? 1 : 0;

  // Six frames to a tenth of a second: a lifetime of 5 with 4 sub-steps gives 120 sub-steps.
  if (shotdef::HasLifetime(m_Def)) m_nLifeLeft = TruncToInt(launch.m_nLifetime * b * 6);

  if (shotdef::HasRange(m_Def)) {
    // The shot's own width counts towards the range. Range 10 and width 16 leave 144 dots, which
    // at 2 dots a sub-step take 72 sub-steps.
    const double D = std::max(0, launch.m_nRange * 16 - m_nW);
    const double E = std::fabs(launch.m_dSpeed / b);
    if (D > 0 && E > 0) {
      m_nRangeLeft = TruncToInt(D / E);
    } else {
      // Without distance or speed the shot gets one frame, or less if it would cross more than its
      // own width in that time. With E at 0 the test fails, so the division by E is not reached.
      m_nRangeLeft = TruncToInt(b);
      if (TruncToInt(b * E) > m_nW) m_nRangeLeft = TruncToInt(m_nW / E);
    }
    if (m_nRangeLeft < b) {
      // The range is covered within one frame.
      const double sum = std::fabs(launch.m_dVX) + std::fabs(launch.m_dVY);
      // The speed is cut so that the distance fills the whole frame: 48 dots at 16 a sub-step
      // would take 3 of 4 sub-steps, so it flies 4 at 12.
      m_dOwnVX = sum > 0 ? (D / b) * launch.m_dVX / sum : 0.0;
      m_dOwnVY = sum > 0 ? (D / b) * launch.m_dVY / sum : 0.0;
      m_nRangeLeft = TruncToInt(b);
    }
  }

  // A step count of 0 is what the movements and UpdateSword take as the signal to set themselves
  // up.
  m_nStepCount = m_nSwordFrame = m_nTurnStep = m_nHomingEnd = m_bMoveDone = 0;
  m_pTarget = owner.m_pTarget;
}

void cShot::SetAccelVector(double& ax, double& ay, double vx, double vy) const {
  if (vx == 0 && vy == 0) {
    ax = ay = 0;
  } else if (vy == 0) {
    ax = vx > 0 ? PerFrameSpeed(m_dAccel) : -PerFrameSpeed(m_dAccel);
    ay = 0;
  } else if (vx == 0) {
    ax = 0;
    ay = vy > 0 ? PerFrameSpeed(m_dAccel) : -PerFrameSpeed(m_dAccel);
  } else {
    const double d = std::sqrt(vx * vx + vy * vy);
    ax = PerFrameSpeed(vx / d * m_dAccel);
    ay = PerFrameSpeed(vy / d * m_dAccel);
  }
}

// Sets the velocity the sub-step starts from, before the shot's own is added. While the shot is in
// flight, m_dVY is left alone unless it floats, so a falling shot keeps the speed it has gathered.
void cShot::ApplyScrollBase(bool stopped) {
  const cScrollAxis& ax = g_PlayField.ScrollX();
  const cScrollAxis& ay = g_PlayField.ScrollY();
  if (stopped) {
    // A shot held at its range rides the screen or stands still.
    if (m_bScreenLocked) {
      m_dVX = ScrollSpeedOf(ax);
      if (m_bFloating) m_dVY = ScrollSpeedOf(ay);
    } else {
      m_dVX = m_dVY = 0;
    }
    return;
  }
  if (!g_PlayField.m_bScrollCarryMode && m_bScreenLocked) {
    m_dVX = ScrollSpeedOf(ax);
    if (m_bFloating) m_dVY = ScrollSpeedOf(ay);
  } else {
    m_dVX = 0;
    if (m_bFloating) m_dVY = 0;
  }
}

// The order matters: the scroll base overwrites the velocity, the movement may change the own
// velocity, then acceleration and own velocity are added on top. True asks StepShots to remove the
// shot.
bool cShot::Update() {
  if (!m_bIsShot) return UpdateSword();
  ApplyScrollBase(false);
  RunMovement();
  // A shot that does not float takes its vertical acceleration straight into m_dVY, because its
  // own vertical speed is not added below.
  if (m_bAccelerating) {
    m_dOwnVX += m_dMoveVX;
    if (m_bFloating)
      m_dOwnVY += m_dMoveVY;
    else
      m_dVY += m_dMoveVY;
  }
  m_dVX += m_dOwnVX;
  if (m_bFloating) m_dVY += m_dOwnVY;
  if (shotdef::HasLifetime(m_Def)) {
    // Tested before counting down, so a count of 120 allows 120 moves and the next call removes
    // the shot.
    if (m_nLifeLeft <= 0) return true;
    --m_nLifeLeft;
  }
  if (m_dVX > 0)
    m_bFacingRight = 1;
  else if (m_dVX < 0)
    m_bFacingRight = 0;
  if (shotdef::HasRange(m_Def)) {
    if (m_nRangeLeft > 0) {
      --m_nRangeLeft;
      return false;
    }
    if (!shotdef::StopsAtRange(m_Def)) return true;
    // The counter stays at 0, so a stopped shot comes through here again each sub-step. Movement 0
    // makes RunMovement return at once, so nothing steers it any more.
    m_dOwnVX = m_dOwnVY = 0;
    m_Def.m_nMoveKind = 0;
    ApplyScrollBase(true);
  }
  return false;
}

// Every shot steps every sub-step, and its clamp's answer is not asked: the
// clamp is made here in full, so that inside the map (most shots) it is
// only the box's placement.
[[gnu::flatten]] int32_t cShot::StepX() {
  if (m_dMoveVX != 0) m_dVX += m_dMoveVX;
  if (m_dVX == 0) return 0;
  const double limit = g_PlayField.m_dMaxSpeed;
  // The limit holds for the sum of scroll, own speed and acceleration, not for each part.
  m_dVX = std::clamp(m_dVX, -limit, limit);
  m_dX += m_dVX;
  ClampXToMap();
  return 0;
}

// A shot's moves place its own hit box, without a call through the object:
// every shot moves every sub-step.
int32_t cShot::StepY() {
  if (m_dMoveVY != 0) m_dVY += m_dMoveVY;
  if (m_dVY != 0) {
    const auto moved = [this](int32_t) { cShot::OnMovedY(); };
    StepYThen(2, moved);
    // Clamped again only where the step left it past the map's edges (a
    // shot taller than the map): anywhere else that changes nothing.
    if (!(m_dY >= 0 && m_dY + m_nH - 1 < MoveAxisY().m_nMapSize)) ClampYThen(2, moved);
  }
  return 0;
}

// The qualified OnMovedX call avoids virtual dispatch. Results other than the border are folded
// into kEdgeInside.
int32_t cShot::ClampXToMap() {
  return ClampXThen(2, [this](int32_t) { cShot::OnMovedX(); }) == kEdgeBorder ? kEdgeBorder : kEdgeInside;
}

void cShot::ScaleHitBoxes(int32_t zoom) {
  m_nHitOffX = zoom * m_nBaseHitOffX;
  m_nHitOffY = zoom * m_nBaseHitOffY;
  m_nHitW = zoom * m_nBaseHitW;
  m_nHitH = zoom * m_nBaseHitH;
}

// Keeps the vertical centre in place: base height 16 going from zoom 1 to 3 moves the top up 16
// dots, and the centre stays 8 below the old top.
void cShot::AdjustYForZoom(int32_t newZoom, int32_t oldZoom) {
  if (newZoom == oldZoom) return;
  m_dY -= (newZoom - oldZoom) * (m_nBaseH >> 1);
  ClampY(2);
}

// The edges are inclusive, hence the -1: x 10.7 with offset 3 and width 10 gives 13 to 22.
void cShot::OnMovedX() {
  m_rcHit.m_dLeft = TruncToInt(m_dX) + m_nHitOffX;
  m_rcHit.m_dRight = m_rcHit.m_dLeft + m_nHitW - 1;
}

void cShot::OnMovedY() {
  m_rcHit.m_dTop = TruncToInt(m_dY) + m_nHitOffY;
  m_rcHit.m_dBottom = m_rcHit.m_dTop + m_nHitH - 1;
}

namespace {

// The corner test of a narrow shot whose kept answer does not hold, kept out
// of line: the test that the answer holds stays small and inline.
[[gnu::noinline]] bool CornerTestAfresh(const cShot& shot, uint64_t generation, int32_t shift) {
  bool plain = false;
  const bool hit = shot.CornerBlockTest(plain);
  // A cell with conditions (which may latch) or outside the map is asked afresh.
  shot.m_CornerMemo = {shot.m_nCol,  shot.m_nRow, shot.m_nRightCol,       shot.m_nBottomRow,
                       shot.m_nSide, shift,       plain ? generation : 0, hit};
  return hit;
}

// Every shot asks it every sub-step: inline into the shots' step.
[[gnu::always_inline]] inline bool ShotHitsBlock(const cShot& shot) {
  if (shotdef::PassesBlocks(shot.m_Def)) return false;
  // A box of up to 32 dots spans at most two columns of 32-dot cells; a wider one could have a
  // column between its corners.
  if (shot.m_nW <= 32) {
    const uint64_t generation = g_PlayField.BlockMap().Generation();
    const int32_t shift = g_PlayField.ScrollX().m_nShift;
    const cShot::cCornerMemo& memo = shot.m_CornerMemo;
    // The four cells with one comparison each way.
    const bool same =
        ((memo.col ^ shot.m_nCol) | (memo.row ^ shot.m_nRow) | (memo.rightCol ^ shot.m_nRightCol) |
         (memo.bottomRow ^ shot.m_nBottomRow) | (memo.side ^ shot.m_nSide) | (memo.shift ^ shift)) == 0;
    if (same & (memo.generation == generation)) return memo.hit;
    return CornerTestAfresh(shot, generation, shift);
  }
  return shot.HitsBlockWide();
}

}  // namespace

bool cShot::HitsBlock() const { return ShotHitsBlock(*this); }

// Width 40 is sampled at 0, 32 and 39: steps of one cell leave no column out, and the last sample
// is held to the far edge.
bool cShot::HitsBlockWide() const {
  cBlockMap& map = g_PlayField.BlockMap();
  const int32_t shift = g_PlayField.ScrollX().m_nShift;
  const int32_t left = TruncToInt(m_dX);
  const int32_t top = TruncToInt(m_dY);
  // Every 32 dots, and the far edges.
  for (int32_t dy = 0;; dy += 32) {
    const int32_t y = top + std::min(dy, m_nH - 1);
    for (int32_t dx = 0;; dx += 32) {
      const int32_t x = left + std::min(dx, m_nW - 1);
      if (map.HitFor(map.At(cBlockMap::Index(x >> 5, y >> 5, shift)), m_nSide) != 0) return true;
      if (dx >= m_nW - 1) break;
    }
    if (dy >= m_nH - 1) break;
  }
  return false;
}

// Places the sword anew each sub-step from its owner's screen rectangle plus the scroll position,
// which gives world dots. It ends when the owner, the type or the frame is missing, or after the
// last frame.
bool cShot::UpdateSword() {
  cCharaBase* owner = FindCharaByKey(m_nOwnerKey);
  if (!owner) return true;
  const cSwordTypeData* type = SwordType();
  const cSwordFrameData* frame = SwordFrame();
  if (!type || !frame) return true;
  owner->UpdateScreenRect();
  m_bFacingRight = owner->m_bFacingRight;
  const int32_t zoom = m_Def.m_nSize < 1 ? 1 : m_Def.m_nSize;
  // The first sub-step of a frame takes over that frame's size, since frames may differ; it must
  // precede the placement, which uses the drawn size.
  if (m_nStepCount == 0) {
    m_nBaseDrawW = m_nBaseW = m_nBaseHitW = frame->m_nWidth;
    m_nBaseDrawH = m_nBaseH = m_nBaseHitH = frame->m_nHeight;
    m_nDrawW = m_nW = m_nHitW = zoom * frame->m_nWidth;
    m_nDrawH = m_nH = m_nHitH = zoom * frame->m_nHeight;
  }
  const cScreenRect& o = owner->m_rcScreen;
  const double sx = g_PlayField.ScrollX().m_dPosition;
  const double sy = g_PlayField.ScrollY().m_dPosition;
  const bool right = owner->m_bFacingRight != 0;
  double x = 0;
  double y = 0;
  const double sideY = o.m_nTop + (owner->m_nDrawH >> 1) + sy - (m_nDrawH >> 1);
  const double midX = o.m_nLeft + (owner->m_nDrawW >> 1) + sx - (m_nDrawW >> 1);
  // Position 1 is behind the owner with the facing turned round, 2 above, 3 below, and other
  // values in front. The far edges are inclusive, so +1 sets the sword directly beside them.
  switch (frame->m_nPosition) {
    case 1:
      m_bFacingRight = !right;
      x = right ? o.m_nLeft + sx - m_nDrawW : sx + o.m_nRight + 1;
      y = sideY;
      break;
    case 2:
      x = midX;
      y = o.m_nTop + sy - m_nDrawH;
      break;
    case 3:
      x = midX;
      y = sy + o.m_nBottom + 1;
      break;
    default:
      x = right ? sx + o.m_nRight + 1 : sx + o.m_nLeft - m_nDrawW;
      y = sideY;
      break;
  }
  // The offsets grow with the zoom. Their flip flags count only while the owner faces right;
  // facing left uses them as stored.
  const double dx = zoom * static_cast<double>(frame->m_nValue1);
  const double dy = zoom * static_cast<double>(frame->m_nValue2);
  if (right) {
    x += frame->m_nValue3 ? -dx : dx;
    y += frame->m_nValue4 ? -dy : dy;
  } else {
    x += dx;
    y += dy;
  }
  m_dX = x;
  ClampXToMap();
  m_dY = y;
  ClampY(2);
  ++m_nStepCount;
  // The frame time is in tenths of a second. Value 1 with 4 sub-steps gives 24, so the frame holds
  // for counts 1 to 24 and changes on 25; value 0 still lasts one sub-step.
  if (static_cast<double>(frame->m_nValue10) * SubSteps() * 6 >= m_nStepCount) return false;
  m_nStepCount = 0;
  ++m_nSwordFrame;
  return m_nSwordFrame >= static_cast<int32_t>(type->m_Frames.size());
}

cShot& AddShotToList(cStageRun& run, std::unique_ptr<cShot> shot) {
  cShot& added = g_ShotList.Add(std::move(shot));
  int32_t g = added.m_nSide;
  // RemoveShot falls back to group 0 in the same way, so a shot with a bad side is found where it
  // was put. The side must not change while the shot is listed.
  if (g < 0 || g >= static_cast<int32_t>(run.m_ShotGroups.size())) {
    ReportBadIndex('V', g, static_cast<int32_t>(run.m_ShotGroups.size()), 12);
    g = 0;
  }
  run.m_ShotGroups[static_cast<size_t>(g)].push_back(&added);
  return added;
}

void RemoveShot(cStageRun& run, cShot& shot) {
  g_ShotList.Remove(shot, [&run](cShot& s) {
    s.m_bGone = 1;
    const int32_t g = s.m_nSide;
    const bool inRange = g >= 0 && g < static_cast<int32_t>(run.m_ShotGroups.size());
    run.m_ShotGroups[inRange ? static_cast<size_t>(g) : 0].remove(&s);
  });
}

// With the pointer nulled, the destructor of such a shot no longer reaches for this character.
void ForgetHomingShots(cCharaBase& chara) {
  for (cShot* s : chara.m_HomingShots)
    if (s->m_pTarget == &chara) s->m_pTarget = nullptr;
  chara.m_HomingShots.clear();
}

void ClearShots(cStageRun& run) {
  // The groups go first, since their pointers would dangle once the list is emptied.
  for (auto& group : run.m_ShotGroups) group.clear();
  g_ShotList.Clear();
}

void StepShots(cStageRun& run) {
  const auto& rules = g_StageData.m_OffscreenRules;
  // While this pass lives, removed shots stay in memory, so RemoveShot may be called on the
  // current one and the walk can go on.
  cObjectList<cShot>::cPass pass(g_ShotList);
  for (auto it = g_ShotList.begin(), end = g_ShotList.end(); it != end; ++it) {
    cShot& s = *it;
    // Shots lie scattered: the next few are asked for while this one moves.
    AskFor(it.Ahead(4), sizeof(cShot));
    if (s.m_bVanish || s.Update()) {
      RemoveShot(run, s);
      continue;
    }
    // Gravity comes before the steps so that it counts in this sub-step's move.
    s.ApplyGravity();
    s.StepY();
    s.StepX();
    if (run.m_nSubStepIndex == 1 && s.m_bIsShot) {
      // The hero's shots keep to the fourth rule, the others to the fifth.
      const size_t rule = s.m_nController == 0 ? 3 : 4;
      // A stage with too few rules skips the test. Swords are exempt, as they stay with their
      // owner.
      if (rule < rules.size() && s.IsOutOfRange(rules[rule])) {
        RemoveShot(run, s);
        continue;
      }
    }
    // Tested after both steps, so the shot is judged where it now stands.
    if (ShotHitsBlock(s)) RemoveShot(run, s);
  }
}
