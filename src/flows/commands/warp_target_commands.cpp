// The warp and the target setting.
#include <algorithm>
#include <atomic>
#include <list>
#include <vector>

#include "core/checked.h"
#include "core/log.h"
#include "flows/commands/command_routines.h"
#include "play/objects/aiming.h"
#include "play/objects/block_collision.h"
#include "play/objects/chara.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/play_context.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"
#include "play/stage_run.h"
#include "project/command_data.h"
#include "project/system_data.h"

namespace {

// Warp modes and the coordinate kinds of mode 2.
constexpr int8_t kWarpByDirection = 0;
constexpr int8_t kWarpFromTarget = 1;
constexpr int8_t kWarpToPoint = 2;
// The reference kinds are consulted only in the point mode; the other two modes take a direction
// and a distance.
constexpr int8_t kPointRelative = 0;
constexpr int8_t kPointStage = 1;
constexpr int8_t kPointScreen = 2;

// Warps set a coordinate through MoveX and MoveY so that the clamp follows the assignment at once.
void MoveX(cCharaBase& c, double x) {
  c.m_dX = x;
  c.ClampPosX();
}

void MoveY(cCharaBase& c, double y) {
  c.m_dY = y;
  c.ClampPosY();
}

// Moves (x, y) by d in the direction of `code`; false for a code that is no direction.
bool StepByCode(int32_t code, double d, double& x, double& y) {
  // A diagonal step is scaled by kDiagonal on each axis instead of using the full distance twice.
  // Y grows downwards, so up subtracts.
  const double k = d * kDiagonal;
  switch (code) {
    case kDirCodeLeft:
      x -= d;
      return true;
    case kDirCodeRight:
      x += d;
      return true;
    case kDirCodeUp:
      y -= d;
      return true;
    case kDirCodeDown:
      y += d;
      return true;
    case kDirCodeUpLeft:
      x -= k, y -= k;
      return true;
    case kDirCodeDownLeft:
      x -= k, y += k;
      return true;
    case kDirCodeUpRight:
      x += k, y -= k;
      return true;
    case kDirCodeDownRight:
      x += k, y += k;
      return true;
    default:
      // x and y are untouched here, and the callers then skip the move.
      return false;
  }
}

// The direction choice on `on`: with the project switch, the input direction
// gives diagonals only to floating characters.
int32_t WarpDirection(const cCharaBase& on, int32_t choice) {
  const bool vertical = g_SystemData.m_bCompat721 ? on.m_bFloating != 0 : true;
  return on.ResolveDirection(choice, true, vertical);
}

// The characters of one object group as the target searches walk them.
class cTargetSearch : public cCharaSearchList {
 public:
  // The search holds its own list of pointers but does not own the characters, so it must not
  // outlive them. It is built for one search and then dropped.
  explicit cTargetSearch(std::vector<cCharaBase*> charas) : m_Charas(std::move(charas)) {}
  int32_t Count() const override { return static_cast<int32_t>(m_Charas.size()); }
  cGameObject* Object(int32_t i) const override { return At(i); }
  int32_t CharaId(int32_t i) const override { return At(i)->m_CharaData.m_nGroup6Value; }
  bool IsDead(int32_t i) const override { return At(i)->m_bDead != 0; }
  int32_t Invincibility(int32_t i) const override { return At(i)->m_CharaData.m_nInvincible; }
  bool IsBlockChara(int32_t i) const override {
    // Only a cChara can be a block character; for an object of another class the cast fails and
    // the answer is false.
    const auto* chara = dynamic_cast<const cChara*>(At(i));
    return chara && chara->m_bBlockChara;
  }

 private:
  // The index is not checked: i must be in 0..Count() - 1.
  cCharaBase* At(int32_t i) const { return m_Charas[static_cast<size_t>(i)]; }
  std::vector<cCharaBase*> m_Charas;
};

// The group is a linked list, while the search interface asks by index, so the pointers are copied
// into a vector.
cTargetSearch GroupSearch(const std::list<cCharaBase*>& group) {
  return cTargetSearch(std::vector<cCharaBase*>(group.begin(), group.end()));
}

// A search that found nothing passes null through, because dynamic_cast of a null pointer gives
// null.
cCharaBase* AsChara(cGameObject* object) { return dynamic_cast<cCharaBase*>(object); }

}  // namespace

int32_t CmdWarp(cPlayContext&, cCharaBase* c, cCommandData* command) {
  if (!c || !command) return 0;
  // The screen pin of an earlier warp is released first, even if this one turns out to have no
  // definition or no target.
  c->m_bFixedScreenX = 0;
  c->m_bFixedScreenY = 0;
  const cEdMove* move = command->m_pMove.get();
  if (!move) {
    static std::atomic<bool> logged{false};
    LogLineOnce(logged, "warp: a command without its movement definition does nothing");
    return 0;
  }
  // The position is saved before anything moves, for the way back if the destination is refused.
  const double savedX = c->m_dX, savedY = c->m_dY, savedRight = c->m_dRight, savedBottom = c->m_dBottom;
  // Distances count in units of 16 dots and grow with the clone index: distance 1, step 2 and
  // index 3 give (2 * 3 + 1) * 16 = 112 dots.
  const double d = (double(move->m_nDistanceStep) * c->m_nCloneIndex + move->m_nDistance) * 16.0;

  if (move->m_nPointMode == kWarpByDirection) {
    double x = c->m_dX, y = c->m_dY;
    const int32_t code = WarpDirection(*c, move->m_nDirection);
    if (StepByCode(code, d, x, y)) {
      // A straight step touches one axis only, so the other coordinate is neither written nor
      // clamped.
      if (code != kDirCodeUp && code != kDirCodeDown) MoveX(*c, x);
      if (code != kDirCodeLeft && code != kDirCodeRight) MoveY(*c, y);
    }
  } else if (move->m_nPointMode == kWarpFromTarget) {
    const cCharaBase* t = c->m_pTarget;
    if (!t) return 0;
    // The direction is resolved on the target, so a choice that depends on a character follows the
    // target and not the one that warps.
    const int32_t code = WarpDirection(*t, move->m_nDirection);
    // This is the position at which both drawn centres coincide. A target at 100 with offset 10
    // and width 40 has its centre at 110; a character with offset 5 and width 20 then goes to 105,
    // which puts its left edge at 100 and its centre at 110.
    const double baseX = t->m_dX - t->m_nDrawOffX + (t->m_nDrawW >> 1) + c->m_nDrawOffX - (c->m_nDrawW >> 1);
    const double baseY = t->m_dY - t->m_nDrawOffY + (t->m_nDrawH >> 1) + c->m_nDrawOffY - (c->m_nDrawH >> 1);
    double x = baseX, y = baseY;
    if (StepByCode(code, d, x, y)) {
      // Both axes are set even for a straight direction, because the centres have to be aligned on
      // both.
      MoveX(*c, x);
      MoveY(*c, y);
    }
  } else if (move->m_nPointMode == kWarpToPoint) {
    // A block is 32 dots wide, so block 2 with 5 extra dots gives 69.
    double dx = move->m_nTargetDotX + move->m_nTargetBlockX * 32.0;
    double dy = move->m_nTargetDotY + move->m_nTargetBlockY * 32.0;
    // The offsets are stored for a character facing left; the mirror switches apply only when it
    // faces right.
    if (c->m_bFacingRight) {
      if (move->m_bMirrorX) dx = -dx;
      if (move->m_bMirrorY) dy = -dy;
    }
    switch (move->m_nPointRef) {
      case kPointRelative:
        MoveX(*c, c->m_dX + dx);
        MoveY(*c, c->m_dY + dy);
        break;
      case kPointStage:
        // The block is set first and the dots are then added to the position that results. The
        // mirrored dx and dy are not used for a stage point.
        c->SetBlockX(move->m_nTargetBlockX);
        c->SetBlockY(move->m_nTargetBlockY);
        MoveX(*c, c->m_dX + move->m_nTargetDotX);
        MoveY(*c, c->m_dY + move->m_nTargetDotY);
        break;
      case kPointScreen:
        // Adding the scroll position turns a screen point into a stage position, and the draw
        // offset makes it the place of the drawn edge.
        MoveX(*c, c->m_nDrawOffX + g_PlayField.ScrollX().m_dPosition + dx);
        MoveY(*c, c->m_nDrawOffY + g_PlayField.ScrollY().m_dPosition + dy);
        break;
      default:
        break;
    }
  }

  // The screen rectangle has to follow the new position before it is read for the pin below.
  c->UpdateScreenRect();
  if (!c->IsInsideStage(false) || IsCharaBlocked(*c)) {
    // Refused: back where it was.
    c->m_dX = savedX;
    c->m_dY = savedY;
    c->m_dRight = savedRight;
    c->m_dBottom = savedBottom;
    c->ClampPosY();
    c->ClampPosX();
    c->UpdateScreenRect();
  } else if (!c->m_bFloating) {
    // A character that does not float loses its vertical speed on arrival, so an earlier fall or
    // jump does not carry on. A refused warp keeps it.
    c->m_dVY = 0;
  }
  if (move->m_nPointMode == kWarpToPoint && move->m_nPointRef == kPointScreen) {
    // Shown at exactly that screen spot in this frame, however the view moves.
    c->m_nFixedScreenX = c->m_rcScreen.m_nLeft;
    c->m_nFixedScreenY = c->m_rcScreen.m_nTop;
    c->m_bFixedScreenX = 1;
    c->m_bFixedScreenY = 1;
  }
  return 0;
}

int32_t CmdSetTarget(cPlayContext& context, cCharaBase* c, cCommandData* command) {
  if (!c || !command) return 0;
  const std::vector<int32_t>& p = command->m_Params;
  // m_Targeters is the reverse of m_pTarget. The old link is taken out before the pointer changes,
  // since afterwards the old target could no longer be reached from here.
  if (c->m_pTarget) {
    std::vector<cCharaBase*>& targeters = c->m_pTarget->m_Targeters;
    targeters.erase(std::remove(targeters.begin(), targeters.end(), c), targeters.end());
  }
  const int32_t whom = CheckedAt(p, 0);
  const bool allGroups = CheckedAt(p, 2) != 0;
  cCharaFilter filter;
  filter.m_bByCid = CheckedAt(p, 8) != 0;
  filter.m_nCid = CheckedAt(p, 9);
  filter.m_bExcludeKey = CheckedAt(p, 4) != 0;
  filter.m_bExcludeInvincible1 = CheckedAt(p, 5) != 0;
  filter.m_bExcludeInvincible2 = CheckedAt(p, 6) != 0;
  filter.m_bExcludeBlockCharas = CheckedAt(p, 7) != 0;
  filter.m_nKey = c->m_nKey;
  const int32_t range = CheckedAt(p, 3);
  // Without a run, the searches get the full number of empty groups, so a group lookup works as
  // usual and finds nobody.
  static std::vector<std::list<cCharaBase*>> noGroups(kGroupCount);
  const std::vector<std::list<cCharaBase*>>& groups =
      context.m_pRun ? context.m_pRun->m_CharaGroups : noGroups;
  auto group = [&](int32_t n) -> const std::list<cCharaBase*>& { return CheckedAt(groups, n); };

  switch (whom) {
    case 0:
      c->m_pTarget = g_Players.empty() ? nullptr : &g_Players.front();
      break;
    case 1:
      c->m_pTarget = c;
      break;
    case 2: {
      const double cx = c->ScreenCenterX(), cy = c->ScreenCenterY();
      if (allGroups) {
        // The nearest of each group is collected first, then the nearest among those is taken with
        // the same range and filter. Empty groups are left out.
        std::vector<cCharaBase*> nearest;
        for (int32_t g = 0; g < kGroupCount; ++g) {
          if (group(g).empty()) continue;
          if (cCharaBase* found = AsChara(FindNearestChara(cx, cy, GroupSearch(group(g)), range, filter)))
            nearest.push_back(found);
        }
        c->m_pTarget = nearest.empty()
                           ? nullptr
                           : AsChara(FindNearestChara(cx, cy, cTargetSearch(nearest), range, filter));
      } else {
        c->m_pTarget = AsChara(FindNearestChara(cx, cy, GroupSearch(group(CheckedAt(p, 1))), range, filter));
      }
      break;
    }
    case 3:
      if (allGroups) {
        c->m_pTarget = nullptr;
        // Groups are tried in ascending order and the first match ends the loop, so a lower group
        // number wins regardless of distance.
        for (int32_t g = 0; g < kGroupCount && !c->m_pTarget; ++g)
          if (!group(g).empty()) c->m_pTarget = AsChara(FindCharaByFilter(GroupSearch(group(g)), filter));
      } else {
        c->m_pTarget = AsChara(FindCharaByFilter(GroupSearch(group(CheckedAt(p, 1))), filter));
      }
      break;
    default:
      // An unknown choice keeps the old target, whose reverse link is restored below.
      break;
  }
  if (c->m_pTarget) {
    std::vector<cCharaBase*>& targeters = c->m_pTarget->m_Targeters;
    // The check keeps a character from being listed twice with the same target. A character that
    // targets itself appears in its own list.
    if (std::find(targeters.begin(), targeters.end(), c) == targeters.end()) targeters.push_back(c);
  }
  return 0;
}
