// Characters against block characters: standing on them and riding along,
// bumping them from below, being pushed aside or crushed by them; and the
// hero against the edges of a view that scrolls by itself.
#include <cstdint>
#include <vector>

#include "core/log.h"
#include "play/objects/block_collision.h"
#include "play/objects/chara.h"
#include "play/objects/player.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"

namespace {

// Contact triggers of the flows.
constexpr int32_t kTriggerBlockChara = 5;
constexpr int32_t kTriggerRiding = 6;
constexpr int32_t kTriggerRiddenByHero = 16;
constexpr int32_t kTriggerTouched = 17;

// Riders look this far below their feet for what they ride.
constexpr double kRideReach = 5.0;

cRectD BoxOf(const cGameObject& o) { return {o.m_dX, o.m_dY, o.m_dRight, o.m_dBottom}; }

// The characters of a list of pointers, walked as references.
class cCharaRefs {
 public:
  // Holds the vector by reference and walks it with raw pointers, so a rebuild ends any walk in
  // progress: inside a loop over BlockCharas(), do not change g_CharaList and then ask for
  // BlockCharas() again.
  explicit cCharaRefs(const std::vector<cChara*>& list) : m_List(list) {}
  class cIter {
   public:
    explicit cIter(cChara* const* at) : m_pAt(at) {}
    cChara& operator*() const { return **m_pAt; }
    cIter& operator++() {
      ++m_pAt;
      return *this;
    }
    bool operator!=(const cIter& o) const { return m_pAt != o.m_pAt; }

   private:
    cChara* const* m_pAt;
  };
  cIter begin() const { return cIter(m_List.data()); }
  cIter end() const { return cIter(m_List.data() + m_List.size()); }
  bool Empty() const { return m_List.empty(); }

 private:
  const std::vector<cChara*>& m_List;
};

// The block characters of the list, in list order, found again only when the
// list has changed: every character looks at all of them every sub-step, and
// most characters are none. The look inlined, the finding not: it is asked
// several times a character a sub-step.
std::vector<cChara*> g_BlockCharas;
uint64_t g_nBlockCharasSeen = 0;

}  // namespace

// The change count at which the last search found no block characters, or 0 once it found some. It
// stands outside the unnamed namespaces, so other units can compare it with g_CharaList.Changes().
uint64_t g_nNoBlockCharasSeen = 0;

namespace {

// Keeps pointers into g_CharaList together with the change count they belong to. A character whose
// m_bBlockChara is set after this search is not picked up until the list reports another change.
[[gnu::noinline]] void FindBlockCharas() {
  g_nBlockCharasSeen = g_CharaList.Changes();
  g_BlockCharas.clear();
  for (cChara& x : g_CharaList)
    if (x.m_bBlockChara) g_BlockCharas.push_back(&x);
  g_nNoBlockCharasSeen = g_BlockCharas.empty() ? g_nBlockCharasSeen : 0;
}

inline cCharaRefs BlockCharas() {
  if (g_nBlockCharasSeen != g_CharaList.Changes()) FindBlockCharas();
  return cCharaRefs(g_BlockCharas);
}

// The flag is tested again because the kept list dates from the last search; the key test keeps a
// block character from colliding with itself.
bool TakesPart(const cChara& x, int32_t ownKey) {
  return x.m_bBlockChara && !x.m_bDead && x.m_bAppeared && x.m_nKey != ownKey;
}

// Overlap of `a` with `x` along one axis, from the inner edge, plus 1.
double OverlapSpan(double aLow, double aHigh, double xLow, double xHigh) {
  // With a from 10 to 41 and x from 30 to 61 the span is 41 - 30 + 1 = 12. With x from 0 to 15 the
  // second return gives 15 - 10 + 1 = 6.
  if (aHigh >= xLow && xLow > aLow) return aHigh - xLow + 1;
  return xHigh - aLow + 1;
}

// A candidate position of a push and the block character behind it.
struct cPush {
  double m_dAt = -1.0;  // -1 none
  double m_dSpeed = 0.0;
  cChara* m_pBy = nullptr;

  bool Has() const { return m_dAt != -1.0; }
  // On a tie the earlier block character in list order stays, with its speed and pointer.
  void TakeSmallest(double at, double speed, cChara& by) {
    if (Has() && m_dAt <= at) return;
    *this = {at, speed, &by};
  }
  void TakeLargest(double at, double speed, cChara& by) {
    if (Has() && m_dAt >= at) return;
    *this = {at, speed, &by};
  }
};

// The tightest limit found in each direction. The contact loops only gather these and move the
// character afterwards, so a push by one block character cannot alter the tests against the next.
struct cCandidates {
  cPush m_Left;
  cPush m_Right;
  cPush m_Head;
  cPush m_Land;
};

// Goes by key alone, so a dead or not yet appeared block character is found too, unlike in the
// overlap searches below, which ask TakesPart.
cChara* FindBlockChara(int32_t key) {
  for (cChara& x : BlockCharas())
    if (x.m_bBlockChara && x.m_nKey == key) return &x;
  return nullptr;
}

bool OverlapsAnyExcept(const cRectD& box, int32_t ownKey, int32_t exceptKey) {
  for (const cChara& x : BlockCharas())
    if (TakesPart(x, ownKey) && x.m_nKey != exceptKey && box.Overlaps(BoxOf(x))) return true;
  return false;
}

// Returns the first in list order, which need not be the nearest.
cChara* FirstOverlapping(const cRectD& box, int32_t ownKey) {
  for (cChara& x : BlockCharas())
    if (TakesPart(x, ownKey) && box.Overlaps(BoxOf(x))) return &x;
  return nullptr;
}

// SetTop and SetLeft clamp after each write, so the position read back may differ from the one
// asked for.
void SetTop(cCharaBase& q, double top) {
  q.m_dY = top;
  q.ClampPosY();
}

void SetLeft(cCharaBase& q, double left) {
  q.m_dX = left;
  q.ClampPosX();
}

// Contact with the very block character it rides does not count as a push; a null `by` does.
void SetPushed(cCharaBase& q, const cChara* by) {
  if (!(q.m_bRiding && by && by->m_nKey == q.m_nRiddenKey)) q.m_bPushed = 1;
}

// Q is squeezed down under the block character over its head.
void PushUnder(cCharaBase& q, cChara& x) {
  // Q takes over the block character's vertical speed and has its own jump blocked, so it moves
  // along below it. With a bottom edge at 131, Q's top goes to 132.
  q.m_dMoveVY = 0;
  q.m_bJumping = q.m_bJumpRise = q.m_bJumpBlocked = 1;
  q.m_dVY = x.m_dVY;
  SetTop(q, x.m_dBottom + 1);
}

// The box is a copy of where the block character stands now; RideBlockChara later measures its
// movement from this copy.
void TakeRide(cCharaBase& q, cChara& x) {
  q.m_nRiddenKey = x.m_nKey;
  q.m_RiddenBox = BoxOf(x);
}

// A side push found on the edge segment at `edgeX` from `top` to `bottom`.
bool SidePush(cCharaBase& q, cCandidates& c, cChara& x, bool right, double top, double bottom) {
  const double edge = right ? q.m_dRight : q.m_dX;
  if (!cRectD{edge, top, edge, bottom}.Overlaps(BoxOf(x))) return false;
  if (right) {
    q.m_bHitRight = 1;
    // The smallest position on the right, like the largest on the left, clears all block
    // characters met on that side. A block character starting at 200 puts a 32 wide Q at 200 - 32
    // - 0.5 = 167.5.
    c.m_Right.TakeSmallest(x.m_dX - q.m_nW - 0.5, x.m_dVX, x);
  } else {
    q.m_bHitLeft = 1;
    c.m_Left.TakeLargest(x.m_dRight + 1.5, x.m_dVX, x);
  }
  return true;
}

void Landing(cCharaBase& q, cCandidates& c, cChara& x) {
  // Only a rising block character sets the bottom flag; together with a top flag it means a crush
  // in EndGroundContact.
  if (x.m_dVY < 0) q.m_bHitBottom = 1;
  const bool had = c.m_Land.Has();
  const double before = c.m_Land.m_dAt;
  c.m_Land.TakeSmallest(x.m_dY - q.m_nH, x.m_dVY, x);
  // The ride follows the landing candidate: it is taken for the first one and again when a higher
  // top replaces it, so the key and box belong to the block character Q will stand on.
  if (!had || c.m_Land.m_dAt != before) TakeRide(q, x);
}

void Land(cCharaBase& q, const cPush& land) {
  q.m_dMoveVY = 0;
  // The triggers fire only when the ride begins; while it lasts, RideBlockChara fires them.
  if (!q.m_bRiding) {
    q.m_bRiding = 1;
    if (q.IsHero()) FireTrigger(*land.m_pBy, kTriggerRiddenByHero);
    FireTrigger(*land.m_pBy, kTriggerTouched);
  }
  SetTop(q, land.m_dAt);
  q.m_dVY = 0;
  q.m_nFallCount = 0;
  q.m_bJumping = q.m_bJumpRise = 0;
  q.m_bFalling = 0;
  q.m_bImpact = 0;
  // For the hero the jump block is lifted on the first entry of g_Players and not on q; with an
  // empty list nothing is lifted.
  if (!q.IsHero())
    q.m_bJumpBlocked = 0;
  else if (!g_Players.empty())
    g_Players.front().m_bJumpBlocked = 0;
}

// Backs out of map blocks toward the side whose contact flag is set, in steps of 0.1 while a
// corner still lies in a block. 15 steps make at most 1.5 dots, just the gap SidePush leaves on
// the left.
[[gnu::noinline]] void Unstick(cCharaBase& q) {
  struct cStep {
    int32_t cCharaBaseFields::*flag;
    bool x;
    double by;
  };
  static constexpr cStep kSteps[] = {{&cCharaBaseFields::m_bHitLeft, true, -0.1},
                                     {&cCharaBaseFields::m_bHitRight, true, 0.1},
                                     {&cCharaBaseFields::m_bHitTop, false, -0.1},
                                     {&cCharaBaseFields::m_bHitBottom, false, 0.1}};
  for (const cStep& step : kSteps) {
    if (!(q.*step.flag)) continue;
    for (int32_t i = 0; i < 15 && q.CornerBlockTest(); ++i) {
      if (step.x)
        SetLeft(q, q.m_dX + step.by);
      else
        SetTop(q, q.m_dY + step.by);
    }
  }
}

[[gnu::noinline]] void RidingUpkeep(cCharaBase& q) {
  // An upward external speed throws the rider off before any block character is looked for.
  if (q.m_dExtSpeedY < 0) {
    q.StopRiding(true);
    return;
  }
  // The ridden block character is preferred while it is still within reach, so neighbours side by
  // side do not trade the ride; only then does any other one under the feet take over.
  cChara* ridden = IsOnRiddenBlockChara(q) ? FindBlockChara(q.m_nRiddenKey) : FindBlockCharaUnderFeet(q);
  if (!ridden) {
    q.StopRiding(true);
    return;
  }
  q.m_nFallCount = 0;
  q.m_bImpact = 0;
  // Renews the stored box even for the same block character; without this RideBlockChara would add
  // the movement already ridden a second time.
  TakeRide(q, *ridden);
}

// The end of a ground character's contacts: the triggers, a crush, the push
// out of the blocks and the ride's upkeep. Inlined: on the stages without
// block characters every character on foot asks it every sub-step, untouched
// (the constants fold the wedge test away), and seldom has a contact flag set.
[[gnu::always_inline]] inline int32_t EndGroundContact(cCharaBase& q, bool touched, bool landed,
                                                       const cRectD& before) {
  // Untouched, not riding and without a contact flag (nearly every
  // character on foot, every sub-step): nothing below has anything to do.
  if (!touched && !q.HasContactsToKeep()) return kCollideNone;
  // A rider counts as in contact even when its box overlaps nothing.
  if (touched || q.m_bRiding) {
    FireTrigger(q, kTriggerBlockChara);
    if (q.m_bRiding) FireTrigger(q, kTriggerRiding);
  }
  // Untouched, the box has not moved and no corner can lie in a block character.
  if ((q.m_bHitLeft && q.m_bHitRight) || (q.m_bHitTop && q.m_bHitBottom) || (touched && IsWedged(q, before)))
    return kCollideDies;
  // Without a contact flag there is nothing to unstick.
  if (q.m_bHitLeft | q.m_bHitRight | q.m_bHitTop | q.m_bHitBottom) Unstick(q);
  // A landing in this pass has just stored its ride through Landing, so only the other riders need
  // the search.
  if (q.m_bRiding && !landed) RidingUpkeep(q);
  return kCollideNone;
}

// Asked only where block characters stand (ContactBlockCharas takes the
// stages without them).
int32_t ContactGround(cCharaBase& q) {
  const double b = g_PlayField.SubSteps();
  // Both limits shrink with the sub-steps, as the distance covered in each does: with 4 sub-steps
  // e is 0.1 and fast is 0.5.
  const double e = 0.4 / b;
  const double fast = 2 / b;
  const double L = q.m_dX;
  const double T = q.m_dY;
  const double R = q.m_dRight;
  const double B = q.m_dBottom;
  const double mid = T + q.m_nH / 2;
  const cRectD before = BoxOf(q);
  const cRectD head{L, T, R, mid};
  // The lowest third of the box, narrowed by 1 on either side, so that merely brushing a wall with
  // an edge is no landing.
  const cRectD feet{L + 1, B - q.m_nH / 3, R - 1, B};
  cCandidates c;
  bool touched = false;
  bool landed = false;

  for (cChara& x : BlockCharas()) {
    if (!TakesPart(x, q.m_nKey)) continue;
    const cRectD xb = BoxOf(x);
    if (!before.Overlaps(xb)) continue;
    touched = true;
    // The upper half decides first. An overlap reaching it is a missed landing, a bump from below
    // or a side push; landing with the feet is considered only when the upper half is free.
    if (head.Overlaps(xb)) {
      const double dw = OverlapSpan(head.m_dLeft, head.m_dRight, xb.m_dLeft, xb.m_dRight);
      const double dh = OverlapSpan(head.m_dTop, head.m_dBottom, xb.m_dTop, xb.m_dBottom);
      const cRectD qs = q.m_SavedBox;
      const cRectD xs = x.m_SavedBox;
      if (q.m_dVY > fast && qs.Overlaps(xs) && qs.m_dTop < xs.m_dTop) {
        // Falling fast, it passed the top within one sub-step.
        DebugLogLine("D Hit");
        Landing(q, c, x);
      } else if ((dw - dh > e && B > xb.m_dBottom) ||
                 (qs.Overlaps(xs) && qs.m_dTop > xs.m_dTop && !qs.Overlaps(xb))) {
        if (x.m_dVY > 0) q.m_bHitTop = 1;
        // The lowest bottom edge wins, so Q ends up below all block characters it bumped.
        c.m_Head.TakeLargest(xb.m_dBottom + 1, x.m_dVY, x);
        // Rising on a ride into something overhead marks the bottom as well. If the upper block
        // character is moving down, both flags are set and Q is crushed.
        if (q.m_bRiding && q.m_dVY < 0) q.m_bHitBottom = 1;
      } else {
        // The side Q moves toward is tried first and the other only if that edge misses, so one
        // block character pushes from one side here.
        const bool rightFirst = q.m_dVX >= 0;
        if (!SidePush(q, c, x, rightFirst, T, mid)) SidePush(q, c, x, !rightFirst, T, mid);
      }
      continue;
    }
    const double w = OverlapSpan(L, R, xb.m_dLeft, xb.m_dRight);
    const double h = OverlapSpan(T, B, xb.m_dTop, xb.m_dBottom);
    // An overlap narrower than high is a side contact; otherwise it is a landing if the feet are
    // in it. 4 wide and 10 high pushes Q aside.
    if (w < h) {
      SidePush(q, c, x, true, T, B);
      SidePush(q, c, x, false, T, B);
    } else if (feet.Overlaps(xb)) {
      Landing(q, c, x);
    }
  }

  const bool bothSides = c.m_Left.Has() && c.m_Right.Has();
  bool squeezed = false;
  // A landing takes precedence over a bump overhead: with both found, the head candidate is not
  // applied.
  if (!c.m_Head.Has() || c.m_Land.Has()) {
    if (bothSides && !c.m_Land.Has()) {
      if (cChara* over = FirstOverlapping(head, q.m_nKey)) PushUnder(q, *over);
      // Being held from both sides is no crush here. Clearing the two flags keeps EndGroundContact
      // from returning kCollideDies for them, and the side pushes below are skipped.
      q.m_bHitLeft = q.m_bHitRight = 0;
      squeezed = true;
    } else if (c.m_Land.Has()) {
      // The cell rectangle is still the one before the landing.
      if (!bothSides && c.m_Land.m_dSpeed > 0 && q.CornerBlockTest()) {
        // The block character is going down while Q's corners already meet a map block: the ride
        // is given up and the landing position not applied.
        q.m_bRiding = 0;
      } else {
        Land(q, c.m_Land);
        landed = true;
      }
    }
  }
  if (!squeezed) {
    if (c.m_Head.Has() && !c.m_Land.Has()) {
      // The box as it would be with its top pushed down and its bottom left in place. If the block
      // character overhead is moving up, Q is not pushed when this box meets another one or its
      // corners are in the map.
      cRectD raised = BoxOf(q);
      raised.m_dTop = c.m_Head.m_dAt;
      const bool refused =
          c.m_Head.m_dSpeed < 0 &&
          (q.CornerBlockTest() || OverlapsAnyExcept(raised, q.m_nKey, c.m_Head.m_pBy->m_nKey));
      if (!refused) {
        SetTop(q, c.m_Head.m_dAt);
        q.m_bJumping = q.m_bJumpRise = q.m_bJumpBlocked = 1;
        q.m_dMoveVY = 0;
        q.m_dVY = c.m_Head.m_dSpeed;
        q.ClampPosY();
        // The push down may have driven Q into the map, so the map's vertical collision runs again
        // at the new place.
        CollideMapYBoth(q);
      }
    }
    // The left push is applied before the right one, so with both the right one decides the final
    // position.
    for (const cPush* side : {&c.m_Left, &c.m_Right}) {
      if (!side->Has()) continue;
      q.m_dMoveVX = 0;
      SetPushed(q, side->m_pBy);
      SetLeft(q, side->m_dAt);
    }
    if (bothSides && !c.m_Land.Has()) {
      // Reached only with a head candidate, since both sides without one were handled as squeezed
      // above. The side pushes are undone, and Q goes under whatever covers the upper half it had
      // on entry.
      SetLeft(q, before.m_dLeft);
      if (cChara* over = FirstOverlapping(head, q.m_nKey)) {
        if (over->m_dVY > 0) q.m_bHitTop = 1;
        PushUnder(q, *over);
      }
    }
  }

  return EndGroundContact(q, touched, landed, before);
}

// Floating characters have no landing or ride: the four edges are treated alike, and each contact
// only pushes back or kills.
int32_t ContactFloating(cCharaBase& q) {
  if (BlockCharas().Empty()) return kCollideNone;
  const double L = q.m_dX;
  const double T = q.m_dY;
  const double R = q.m_dRight;
  const double B = q.m_dBottom;
  const cRectD box = BoxOf(q);
  cCandidates c;
  bool touched = false;
  for (cChara& x : BlockCharas()) {
    if (!TakesPart(x, q.m_nKey)) continue;
    const cRectD xb = BoxOf(x);
    if (!box.Overlaps(xb)) continue;
    touched = true;
    const double w = OverlapSpan(L, R, xb.m_dLeft, xb.m_dRight);
    const double h = OverlapSpan(T, B, xb.m_dTop, xb.m_dBottom);
    // A wide, flat overlap is a contact from above or below, any other from the side; equal spans
    // count as side. The edge strips leave out the corners by 1, so a corner alone gives no
    // candidate.
    if (w > h) {
      if (cRectD{L + 1, T, R - 1, T}.Overlaps(xb)) {
        q.m_bHitTop = 1;
        c.m_Head.TakeLargest(xb.m_dBottom + 1, x.m_dVY, x);
      }
      if (cRectD{L + 1, B, R - 1, B}.Overlaps(xb)) {
        q.m_bHitBottom = 1;
        c.m_Land.TakeSmallest(xb.m_dTop - q.m_nH, x.m_dVY, x);
      }
    } else {
      if (cRectD{L, T + 1, L, B - 1}.Overlaps(xb)) {
        q.m_bHitLeft = 1;
        c.m_Left.TakeLargest(xb.m_dRight + 1, x.m_dVX, x);
      }
      if (cRectD{R, T + 1, R, B - 1}.Overlaps(xb)) {
        q.m_bHitRight = 1;
        c.m_Right.TakeSmallest(xb.m_dLeft - q.m_nW, x.m_dVX, x);
      }
    }
  }
  if (touched) FireTrigger(q, kTriggerBlockChara);
  const bool any = c.m_Left.Has() || c.m_Right.Has() || c.m_Head.Has() || c.m_Land.Has();
  // The trigger above has already fired by now, also for a character that dies of the contact.
  if (q.DiesOnBlocks()) return any ? kCollideDies : kCollideNone;

  // A block character moving into Q while Q moves along with it does not push
  // it back; Q is pushed out on the other axis instead.
  if (c.m_Left.Has()) {
    q.m_dMoveVX = 0;
    // With the block character on the left at speed -2 and Q at 0, the left flag is dropped and Q
    // is moved vertically; with Q at -1 it is set to the right of the block character instead.
    if (c.m_Left.m_dSpeed < 0 && q.m_dVX >= 0) {
      q.m_bHitLeft = 0;
      PushOutOfBlockCharas(q, true);
    } else {
      q.m_bPushed = 1;
      SetLeft(q, c.m_Left.m_dAt);
    }
  }
  if (c.m_Right.Has()) {
    q.m_dMoveVX = 0;
    if (c.m_Right.m_dSpeed > 0 && q.m_dVX <= 0) {
      q.m_bHitRight = 0;
      PushOutOfBlockCharas(q, true);
    } else {
      q.m_bPushed = 1;
      SetLeft(q, c.m_Right.m_dAt);
    }
  }
  if (c.m_Head.Has()) {
    q.m_dMoveVY = 0;
    if (c.m_Head.m_dSpeed < 0 && q.m_dVY >= 0) {
      q.m_bHitTop = 0;
      PushOutOfBlockCharas(q, false);
    } else {
      SetTop(q, c.m_Head.m_dAt);
    }
  }
  if (c.m_Land.Has()) {
    q.m_dMoveVY = 0;
    if (c.m_Land.m_dSpeed > 0 && q.m_dVY <= 0) {
      q.m_bHitBottom = 0;
      PushOutOfBlockCharas(q, false);
      return kCollideNone;
    }
    SetTop(q, c.m_Land.m_dAt);
  }
  return kCollideNone;
}

}  // namespace

int32_t ContactBlockCharas(cCharaBase& chara) {
  bool untouched;
  return ContactBlockCharas(chara, untouched);
}

// `untouched` is set only where the contact is known to have had nothing to do. False does not
// prove a contact: ContactGround leaves it false even if no box overlapped.
int32_t ContactBlockCharas(cCharaBase& chara, bool& untouched) {
  untouched = false;
  if (chara.PassesThroughBlocks()) {
    untouched = true;
    return kCollideNone;
  }
  // Most stages have no block characters, and then none is met.
  const bool none = BlockCharas().Empty();
  if (chara.m_bFloating) {
    untouched = none;
    return none ? kCollideNone : ContactFloating(chara);
  }
  if (none) {
    // As EndGroundContact leaves it at once.
    untouched = !chara.HasContactsToKeep();
    // Contact flags or a ride can remain although no block character is left, and they still need
    // the crush test, the unsticking and the end of the ride.
    return EndGroundContact(chara, false, false, BoxOf(chara));
  }
  return ContactGround(chara);
}

// Settles one axis only and leaves the speeds alone. The edges are those on entry, and Q moves
// only after all block characters have been looked at.
void PushOutOfBlockCharas(cCharaBase& q, bool vertical) {
  const double L = q.m_dX;
  const double T = q.m_dY;
  const double R = q.m_dRight;
  const double B = q.m_dBottom;
  cPush first;
  cPush second;
  for (cChara& x : BlockCharas()) {
    if (!TakesPart(x, q.m_nKey)) continue;
    const cRectD xb = BoxOf(x);
    if (!BoxOf(q).Overlaps(xb)) continue;
    if (vertical) {
      if (cRectD{L + 1, T, R - 1, T}.Overlaps(xb)) {
        q.m_bHitTop = 1;
        first.TakeLargest(xb.m_dBottom + 1, x.m_dVY, x);
      }
      if (cRectD{L, B, R, B}.Overlaps(xb)) {
        q.m_bHitBottom = 1;
        second.TakeSmallest(xb.m_dTop - q.m_nH, x.m_dVY, x);
      }
    } else {
      if (cRectD{L, T + 1, L, B - 1}.Overlaps(xb)) {
        q.m_bHitLeft = 1;
        first.TakeLargest(xb.m_dRight + 1, x.m_dVX, x);
      }
      if (cRectD{R, T, R, B}.Overlaps(xb)) {
        q.m_bHitRight = 1;
        second.TakeSmallest(xb.m_dLeft - q.m_nW, x.m_dVX, x);
      }
    }
  }
  // The second push is applied last, so the bottom or right contact decides when both sides are
  // met.
  for (const cPush* push : {&first, &second}) {
    if (!push->Has()) continue;
    if (vertical) {
      SetTop(q, push->m_dAt);
    } else {
      SetPushed(q, push->m_pBy);
      SetLeft(q, push->m_dAt);
    }
  }
}

int32_t RideBlockChara(cCharaBase& q) {
  if (!q.m_bRiding || q.m_bFloating) return 0;
  cChara* x = FindBlockChara(q.m_nRiddenKey);
  if (!x) return 0;
  // Carries the rider by the distance since TakeRide stored the box: from 100 to 103 adds 3. The
  // box is not renewed here, so a second call before the next contact pass would add the same
  // distance again.
  q.m_dVX += x->m_dX - q.m_RiddenBox.m_dLeft;
  // Vertical movement replaces the rider's speed instead of adding to it, and only for a block
  // character that floats or falls.
  if (x->m_bFloating || x->m_bFalling) q.m_dVY = x->m_dY - q.m_RiddenBox.m_dTop;
  if (q.IsHero()) FireTrigger(*x, kTriggerRiddenByHero);
  FireTrigger(*x, kTriggerTouched);
  return 0;
}

bool AnyBlockCharas() { return !BlockCharas().Empty(); }

bool IsOverlappingBlockChara(const cCharaBase& chara) {
  if (chara.PassesThroughBlocks()) return false;
  return FirstOverlapping(BoxOf(chara), chara.m_nKey) != nullptr;
}

bool IsOverlappingBlockCharaExcept(const cCharaBase& chara, int32_t key) {
  if (chara.PassesThroughBlocks()) return false;
  return OverlapsAnyExcept(BoxOf(chara), chara.m_nKey, key);
}

// Looks only at the block character with the stored key. With the feet at 199 the strip reaches to
// 204, so a small gap does not end the ride.
bool IsOnRiddenBlockChara(const cCharaBase& q) {
  const cRectD below{q.m_dX, q.m_dBottom, q.m_dRight, q.m_dBottom + kRideReach};
  for (const cChara& x : BlockCharas())
    if (TakesPart(x, q.m_nKey) && x.m_nKey == q.m_nRiddenKey) return below.Overlaps(BoxOf(x));
  return false;
}

cChara* FindBlockCharaUnderFeet(const cCharaBase& q) {
  return FirstOverlapping({q.m_dX, q.m_dBottom, q.m_dRight, q.m_dBottom + kRideReach}, q.m_nKey);
}

// Wedged means that each of the four corners lies in some block character, be it in the box now or
// in the one before the pushes. Different block characters may cover different corners.
bool IsWedged(const cCharaBase& q, const cRectD& before) {
  const cRectD now = BoxOf(q);
  auto corners = [](const cRectD& r, int32_t i) {
    const double x = (i & 1) ? r.m_dRight : r.m_dLeft;
    // Bit 0 of the index picks the right edge and bit 1 the bottom one. The bottom corners are
    // taken one dot higher, so that touching the ground with the lowest line alone does not cover
    // them.
    const double y = (i & 2) ? r.m_dBottom - 1 : r.m_dTop;
    return cRectD{x, y, x, y};
  };
  for (int32_t i = 0; i < 4; ++i) {
    const cRectD a = corners(now, i);
    const cRectD b = corners(before, i);
    bool covered = false;
    for (const cChara& x : BlockCharas()) {
      if (!TakesPart(x, q.m_nKey)) continue;
      const cRectD xb = BoxOf(x);
      if (a.Overlaps(xb) || b.Overlaps(xb)) {
        covered = true;
        break;
      }
    }
    if (!covered) return false;
  }
  return true;
}

void cCharaBase::StopRiding(bool setPushed) {
  m_bRiding = 0;
  // An external vertical speed is still at work on the character, so its speed is kept; otherwise
  // the speed taken from the ride ends with it.
  if (m_dExtSpeedY == 0) m_dVY = 0;
  if (setPushed) m_bPushed = 1;
}

// Does nothing on an axis without automatic scrolling unless the hero floats. The screen rectangle
// must be renewed first, as both edge tests read it.
void ClampHeroToViewX(cPlayer& hero) {
  const cScrollAxis& axis = g_PlayField.ScrollX();
  if (!axis.m_nAuto && !hero.m_bFloating) return;
  hero.UpdateDrawRect();
  if (hero.m_rcScreen.m_nLeft + hero.m_nDrawOffX < 0) {
    hero.m_bHitLeft = 1;
    SetLeft(hero, axis.m_dPosition);
  } else if (hero.m_rcScreen.m_nRight - hero.m_nDrawOffX + 1 >= 640) {
    hero.m_bHitRight = 1;
    // With the view at 1000 and a hero 20 wide this gives 1000 + 640 - 20 - 1 = 1619.
    SetLeft(hero, axis.m_dPosition + 640 - hero.m_nW - 1);
  }
}

int32_t ClampHeroToViewY(cPlayer& hero) {
  const cScrollAxis& axis = g_PlayField.ScrollY();
  if (!axis.m_nAuto && !hero.m_bFloating) return kCollideNone;
  hero.UpdateDrawRect();
  if (hero.m_rcScreen.m_nTop + hero.m_nDrawOffY < 0) {
    hero.m_bHitTop = 1;
    SetTop(hero, axis.m_dPosition);
  } else if (hero.m_rcScreen.m_nBottom - hero.m_nDrawOffY + 1 >= 480) {
    hero.m_bHitBottom = 1;
    SetTop(hero, axis.m_dPosition + 480 - hero.m_nH - 1);
    // Only the bottom edge kills, and only a hero on foot; a floating one is just held inside.
    if (!hero.m_bFloating) return kCollideDies;
  }
  return kCollideNone;
}
