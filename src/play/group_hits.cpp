#include "play/group_hits.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>

#include "play/box_grid.h"
#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/objects/player.h"
#include "play/play_field.h"
#include "play/play_host.h"
#include "play/shot_hits.h"
#include "play/stage_step.h"
#include "project/system_data.h"

namespace {

// System sounds of the hits.
constexpr int32_t kSeBodyHit = 7;
constexpr int32_t kSeHeroLost = 8;
constexpr int32_t kSeCharaDown = 9;

// What takes part in the body hits.
bool TakesBodyHits(const cCharaBase& c) {
  if (g_PlayField.m_bHitsOnlyOnScreen && !c.m_bInView) return false;
  return !c.IsBlockChara() && c.m_bAppeared && !c.m_bDead;
}

bool HitsBody(const cCharaBase& c) { return c.m_CharaData.m_nAttack != 0 || c.m_CharaData.m_nImpact != 0; }

void ClearAfterDeath(cGameScene& scene) {
  scene.StageClear();
  scene.m_nStep = kGameStepStageClear;
}

// A group too small for a grid against a large one, either way round (the
// hero's few against the crowd): one walk over the large group's boxes,
// each against the few boxes of the small one, finds what each member of
// group i meets, instead of a walk for each member or of each member's
// own box for a few tests. What it found holds until a hit may have moved
// boxes; from then on every member is walked whole, as the grid's walk does.
class cFewWalk {
 public:
  cFewWalk(const std::vector<cCharaBase*>& is, const std::vector<cCharaBase*>& js) : m_Is(is), m_Js(js) {}
  void Walk(size_t member) {
    m_bAll = m_bMoved;
    if (m_bAll) return;
    if (!m_bFound) Find();
    const std::vector<cMeeting>& found = *m_Found;
    m_nFrom = First(member);
    size_t to = m_nFrom;
    while (to < found.size() && found[to].member == member) ++to;
    m_nCount = to - m_nFrom;
  }
  size_t Count() const { return m_bAll ? m_Js.size() : m_nCount; }
  size_t At(size_t n) const { return m_bAll ? n : (*m_Found)[m_nFrom + n].other; }
  // The first member from `member` on that the walk gives anything to
  // (one past the last where none): every one once boxes may have moved.
  size_t NextToWalk(size_t member) {
    if (m_bMoved) return member;
    if (!m_bFound) Find();
    const size_t at = First(member);
    return at < m_Found->size() ? (*m_Found)[at].member : m_Is.size();
  }
  void Moved(size_t& n, size_t& count) {
    m_bMoved = true;
    if (m_bAll) return;
    n = At(n);
    count = m_Js.size();
    m_bAll = true;
  }

 private:
  // A member of group i and one of group j whose boxes meet. What was found
  // is ordered by the member of group i, and then as group j walks them.
  struct cMeeting {
    uint32_t member, other;
  };
  // The first meeting of `member` or of a member after it. Most members of
  // the many meet nothing, so only the meetings are kept, not a start for
  // every member.
  size_t First(size_t member) const {
    const std::vector<cMeeting>& found = *m_Found;
    return static_cast<size_t>(std::lower_bound(found.begin(), found.end(), member,
                                                [](const cMeeting& m, size_t at) { return m.member < at; }) -
                               found.begin());
  }
  // The few boxes (none where a member has left its group, or takes no body
  // hits: the pass passes its every meeting by, and nothing that may change
  // that runs before a hit may have moved boxes, when what was found is
  // dropped).
  struct cFew {
    cRectD boxes[kGridLookups];
    bool present[kGridLookups];
    size_t count;
    // What every box that meets one of them meets; most of the many meet none.
    cRectD bounds = {kFar, kFar, -kFar, -kFar};
    explicit cFew(const std::vector<cCharaBase*>& group) : count(group.size()) {
      for (size_t f = 0; f < count; ++f) {
        present[f] = group[f] != nullptr && TakesBodyHits(*group[f]);
        boxes[f] = present[f] ? group[f]->m_CharaBox.Rect() : cRectD{};
        if (!present[f]) continue;
        // Asked so that a NaN edge, which meets nothing, widens nothing.
        const cRectD& b = boxes[f];
        if (b.m_dLeft < bounds.m_dLeft) bounds.m_dLeft = b.m_dLeft;
        if (b.m_dTop < bounds.m_dTop) bounds.m_dTop = b.m_dTop;
        if (b.m_dRight > bounds.m_dRight) bounds.m_dRight = b.m_dRight;
        if (b.m_dBottom > bounds.m_dBottom) bounds.m_dBottom = b.m_dBottom;
      }
    }
    bool Near(const cRectD& box) const { return OverlapsPaired(bounds, box); }
    bool Meets(size_t f, const cRectD& box) const { return present[f] & OverlapsPaired(boxes[f], box); }
    static constexpr double kFar = std::numeric_limits<double>::infinity();
  };
  // The large group's boxes, asked for a few ahead: they lie scattered.
  // Each is given every member, null where it has left its group.
  // The list's size and place are read once: what `each` writes might be
  // them as far as the compiler knows.
  template <class Each>
  static void WalkMany(const std::vector<cCharaBase*>& many, Each each) {
    cCharaBase* const* const members = many.data();
    const size_t n = many.size();
    for (size_t m = 0; m < n; ++m) {
      if (m + 8 < n)
        if (const cCharaBase* ahead = members[m + 8]) __builtin_prefetch(&ahead->m_CharaBox);
      each(m, members[m]);
    }
  }
  void Find() {
    m_bFound = true;
    std::vector<cMeeting>& found = *m_Found;
    found.clear();
    if (m_Is.size() < kGridLookups) {
      // Met in the large group's order: each meeting as the index into it
      // and the member of the few, then put in the few's order.
      const cFew few(m_Is);
      std::vector<uint32_t>& pairs = *m_Pairs;
      pairs.clear();
      WalkMany(m_Js, [&](size_t n, const cCharaBase* c) {
        if (!c) return;
        const cRectD box = c->m_CharaBox.Rect();
        if (!few.Near(box)) return;
        for (size_t l = 0; l < few.count; ++l)
          if (few.Meets(l, box)) pairs.push_back(static_cast<uint32_t>(n * kGridLookups + l));
      });
      size_t fill[kGridLookups + 1] = {};
      for (const uint32_t p : pairs) ++fill[p % kGridLookups + 1];
      for (size_t l = 0; l < kGridLookups; ++l) fill[l + 1] += fill[l];
      found.resize(pairs.size());
      for (const uint32_t p : pairs)
        found[fill[p % kGridLookups]++] = {static_cast<uint32_t>(p % kGridLookups),
                                           static_cast<uint32_t>(p / kGridLookups)};
      return;
    }
    // Met in group i's order already.
    const cFew few(m_Js);
    WalkMany(m_Is, [&](size_t l, const cCharaBase* c) {
      if (!c) return;
      const cRectD box = c->m_CharaBox.Rect();
      if (!few.Near(box)) return;
      for (size_t n = 0; n < few.count; ++n)
        if (few.Meets(n, box)) found.push_back({static_cast<uint32_t>(l), static_cast<uint32_t>(n)});
    });
  }

  const std::vector<cCharaBase*>& m_Is;
  const std::vector<cCharaBase*>& m_Js;
  cLease<std::vector<uint32_t>> m_Pairs;
  cLease<std::vector<cMeeting>> m_Found;
  size_t m_nFrom = 0, m_nCount = 0;
  bool m_bFound = false;
  bool m_bMoved = false;
  bool m_bAll = true;
};

// Which members the walk over group j gives member `li` of group i.
template <class Grid>
void WalkFor(Grid& grid, size_t, const cCharaBase& l) {
  grid.Walk(l.m_CharaBox.Rect());
}
void WalkFor(cFewWalk& walk, size_t li, const cCharaBase&) { walk.Walk(li); }

}  // namespace

cGameScene* SceneOf(const cCharaBase& chara) { return dynamic_cast<cGameScene*>(chara.m_pContext); }

cGroupWalk::cGroupWalk(const cStageRun& run) : m_Run(run) {
  m_Groups->resize(run.m_CharaGroups.size());
  for (size_t g = 0; g < m_Groups->size(); ++g)
    (*m_Groups)[g].assign(run.m_CharaGroups[g].begin(), run.m_CharaGroups[g].end());
}

void cGroupWalk::Refresh() {
  for (size_t g = 0; g < m_Groups->size(); ++g) {
    const auto& now = m_Run.m_CharaGroups[g];
    for (cCharaBase*& member : (*m_Groups)[g])
      if (member && std::find(now.begin(), now.end(), member) == now.end()) member = nullptr;
  }
}

int32_t cGameScene::CheckGroupHits() {
  // Nothing a pass removes is destroyed before every pass is over.
  cObjectList<cChara>::cPass pass(g_CharaList);
  if (const int32_t r = CheckShotHits(*this)) return r;
  if (const int32_t r = CheckBodyHits()) return r;
  CheckShotClashes(*this);
  return 0;
}

int32_t cGameScene::CheckBodyHits() {
  cObjectList<cChara>::cPass pass(g_CharaList);
  cGroupWalk walk(m_Run);
  // One that has left its group has no box to look up; the walk passes it by.
  const auto bodyBox = [](const cCharaBase* c) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    return c ? c->m_CharaBox.Rect() : cRectD{kNone, kNone, kNone, kNone};
  };
  // Each member of group i against the members of group j the walk gives it:
  // 0, or what ends the pass.
  const auto pairs = [&](size_t i, size_t j, auto& grid) -> int32_t {
    constexpr bool kFew = std::is_same_v<std::remove_cvref_t<decltype(grid)>, cFewWalk>;
    for (size_t li = 0; li < walk.Group(i).size(); ++li) {
      // The few walk knows which members meet nothing: they are passed by.
      if constexpr (kFew)
        if ((li = grid.NextToWalk(li)) == walk.Group(i).size()) break;
      cCharaBase* l = walk.Group(i)[li];
      if (!l) continue;
      // The members lie scattered, and most meet nothing: their boxes are
      // asked for a few ahead (the few walk has read them all already), and
      // the rest of them is read only on a meeting.
      if constexpr (!kFew)
        if (li + 4 < walk.Group(i).size())
          if (const cCharaBase* ahead = walk.Group(i)[li + 4]) __builtin_prefetch(&ahead->m_CharaBox);
      // L is judged once, at its first meeting: nothing has run since the
      // walk over the other group began, so it is judged as before it.
      int lTakes = -1;
      WalkFor(grid, li, *l);
      for (size_t k = 0, count = grid.Count(); k < count && walk.Group(i)[li]; ++k) {
        const size_t ni = grid.At(k);
        cCharaBase* n = walk.Group(j)[ni];
        // The boxes first: the cheaper test, and neither changes anything.
        if (!n || !l->m_CharaBox.Rect().Overlaps(n->m_CharaBox.Rect())) continue;
        if (lTakes < 0) lTakes = TakesBodyHits(*l) ? 1 : 0;
        if (!lTakes) break;
        if (!TakesBodyHits(*n)) continue;
        FireTrigger(*l, kTriggerBodyContact);
        FireTrigger(*n, kTriggerBodyContact);
        // Both hits land before either death is dealt with.
        const bool lHit = HitsBody(*n) && !l->IsImmuneTo(n->m_nKey);
        const int32_t lDown = lHit ? l->TakeCharaHit(*n) : 0;
        const bool nHit = HitsBody(*l) && !n->IsImmuneTo(l->m_nKey);
        const int32_t nDown = nHit ? n->TakeCharaHit(*l) : 0;
        if (lHit || nHit) m_Host.RequestSe(kSeBodyHit);
        const struct {
          bool hit;
          int32_t down;
          size_t group, at;
          int32_t otherKey;
        } outcomes[2] = {{lHit, lDown, i, li, n->m_nKey}, {nHit, nDown, j, ni, l->m_nKey}};
        // A death runs the character's flows at once, which may move anything.
        bool moved = false;
        for (const auto& o : outcomes) {
          cCharaBase* x = walk.Group(o.group)[o.at];
          if (!o.hit || !x) continue;
          if (!o.down) {
            x->AddHitImmunity(o.otherKey);
            continue;
          }
          if (!x->IsHero()) m_Host.RequestSe(kSeCharaDown);
          moved = true;
          const int32_t r = KillByHit(*x);
          if (r == 1 || r == 2) return r;
          walk.Refresh();
        }
        if (moved) grid.Moved(k, count);
      }
    }
    return 0;
  };
  const size_t groups = m_Run.m_CharaGroups.size();
  for (size_t i = 0; i < groups; ++i) {
    for (size_t j = i + 1; j < groups; ++j) {
      if (walk.Group(i).empty() || walk.Group(j).empty()) continue;
      int32_t r = 0;
      const size_t fewer = std::min(walk.Group(i).size(), walk.Group(j).size());
      const size_t more = std::max(walk.Group(i).size(), walk.Group(j).size());
      if (g_bHitPassGrid && fewer < kGridLookups && more >= kGridLookups) {
        cFewWalk few(walk.Group(i), walk.Group(j));
        r = pairs(i, j, few);
      } else {
        cSnapshotGrid grid(walk.Group(j), bodyBox, walk.Group(i).size());
        r = pairs(i, j, grid);
      }
      if (r) return r;
    }
  }
  return 0;
}

int32_t cGameScene::ResolveDeath(cCharaBase& chara) {
  if (chara.m_nController == 0) {
    m_Host.RequestSe(kSeHeroLost);
    if (chara.Die() == 1)
      ClearAfterDeath(*this);
    else
      m_Run.m_bHeroDying = 1;
    return 2;
  }
  if (chara.m_bDead || chara.Die() != 1) return 0;
  ClearAfterDeath(*this);
  return 1;
}

int32_t cGameScene::KillByHit(cCharaBase& chara) {
  if (chara.IsHero()) return 2;
  if (chara.m_bDead) return 0;
  return chara.Die();
}

int32_t cGameScene::CheckDeaths() {
  cStageRun& run = m_Run;
  if (cPlayer* hero = run.Hero(); hero && run.m_bHeroPlaced && hero->m_nHp <= 0) {
    ResolveDeath(*hero);
    return 1;
  }
  // A character killed by a hit may stay for its death effect.
  const bool keepDead = g_SystemData.m_nDefeatOrder != 0;
  cObjectList<cChara>::cPass pass(g_CharaList);
  for (cChara& c : g_CharaList) {
    if (c.m_bRemoved) {
      RemoveChara(run, c);
      continue;
    }
    if (c.m_nHp > 0) continue;
    const bool wasDead = c.m_bDead != 0;
    const int32_t r = ResolveDeath(c);
    if (!keepDead || r == 1) RemoveChara(run, c);
    // One that lies dead already has had its sound.
    else if (!wasDead)
      m_Host.RequestSe(kSeCharaDown);
    if (r != 0) return 1;
  }
  return 0;
}
