// The shot passes of the group hits: shots against the characters of the
// other groups, then shots of different groups against each other. Both walk
// copies of the group lists and hold the shot list, so a shot that vanishes
// while they run (a carried item's commands may vanish shots) is only taken
// out of the list when the walk is over. A shot meets only the characters a
// grid of their boxes gives it, in the group's order; a hit that may move
// boxes sends the rest of the walk over every character and has the grid
// built again for the next shot.
#include "play/shot_hits.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "play/box_grid.h"
#include "play/display/hit_effect.h"
#include "play/game_scene.h"
#include "play/item_apply.h"
#include "play/objects/chara.h"
#include "play/objects/item.h"
#include "play/objects/player.h"
#include "play/objects/shot.h"
#include "play/objects/shot_def.h"
#include "play/play_field.h"
#include "play/play_host.h"
#include "project/common_palette.h"
#include "project/stage_data.h"

namespace {

constexpr int32_t kTriggerPower = 1;
constexpr int32_t kTriggerImpact = 2;
constexpr int32_t kTriggerShotHit = 7;
constexpr int32_t kDamageCap = 999999;

// A copy of a group list into a leased vector, which keeps its room.
template <class T>
class cSnapshot {
 public:
  explicit cSnapshot(const std::list<T*>& group) { m_List->assign(group.begin(), group.end()); }
  // The same, asking for `field` of each member as the walk passes it: the
  // members' reads then overlap the walk along the list.
  // The list's size is known, so each member is written in place.
  template <class Field>
  cSnapshot(const std::list<T*>& group, Field field) {
    m_List->resize(group.size());
    T** to = m_List->data();
    for (T* o : group) {
      *to++ = o;
      __builtin_prefetch(field(o));
    }
  }
  const std::vector<T*>& operator*() const { return *m_List; }

 private:
  cLease<std::vector<T*>> m_List;
};

// The grid of a group's shot boxes, kept from one sub-step to the next (the
// crowd moves a little between), lent to one pass at a time: a pass run from
// within the pass finds it out and builds a grid of its own. Which grid
// answers changes no hit: every answer is tested against the boxes.
class cKeptGridLoan {
 public:
  explicit cKeptGridLoan(size_t group) {
    cKept& kept = Kept()[group];
    if (!kept.out) {
      kept.out = true;
      m_pKept = &kept;
    }
  }
  ~cKeptGridLoan() {
    if (m_pKept) m_pKept->out = false;
  }
  cKeptGridLoan(const cKeptGridLoan&) = delete;
  cKeptGridLoan& operator=(const cKeptGridLoan&) = delete;
  cKeptBoxGrid* Grid() const { return m_pKept ? &m_pKept->grid : nullptr; }

 private:
  struct cKept {
    cKeptBoxGrid grid;
    bool out = false;
  };
  static std::array<cKept, kGroupCount>& Kept() {
    thread_local std::array<cKept, kGroupCount> kept;
    return kept;
  }
  cKept* m_pKept = nullptr;
};

// What the pass reads of a shot it walks, asked for a few shots ahead: they
// lie scattered.
void AskForShot(const cShot& shot) {
  __builtin_prefetch(&shot.m_rcHit);
  __builtin_prefetch(&shot.m_bGone);
}

// The passes hold the shot list, so a shot taken out stays readable until they end.
bool Live(const cShot* shot) { return !shot->m_bGone && !shot->m_bVanish; }

bool ShotPassRuns(const cStageRun& run) {
  const int64_t i = static_cast<int64_t>(run.m_nSubStepIndex) - 1;
  if (i < 0 || i >= static_cast<int64_t>(run.m_CharaSubSteps.size())) return true;
  return run.m_CharaSubSteps[static_cast<size_t>(i)] != 0;
}

bool HasEffectOnHit(const cShot& shot) {
  return shotdef::Power(shot.m_Def) != 0 || shotdef::Impact(shot.m_Def) != 0 ||
         shotdef::ItemPalette(shot.m_Def) != 0;
}

// A shot's carried item (1 the common palette, 2 the stage's) on the first
// player: 0, or what ends the pass. An entry past its palette carries nothing.
// `ran` is set when the item was applied (its commands may move anything).
int32_t ApplyCarriedItem(cGameScene& scene, const cShot& shot, bool& ran) {
  const int32_t palette = shotdef::ItemPalette(shot.m_Def);
  if (palette != 1 && palette != 2) return 0;
  const auto& list = palette == 1 ? g_CommonPalette.m_Items : g_StageData.m_ItemPalette;
  const int32_t entry = shotdef::ItemEntry(shot.m_Def);
  if (entry < 0 || entry >= static_cast<int32_t>(list.size()) || g_Players.empty()) return 0;
  cItem item;
  item.Init(0, list[static_cast<size_t>(entry)], false);
  item.m_bAppeared = 1;
  ran = true;
  return ApplyHitEffect(scene, &item, &g_Players.front());
}

// The scene hears of no trigger (it keeps cPlayContext's OnTrigger), so a
// trigger fired on one of its characters whose flows wait for none of its
// kind only clears the scene's current flow, as the trigger's walk would.
static_assert(std::is_same_v<decltype(&cGameScene::OnTrigger), void (cPlayContext::*)(cCharaBase&, int32_t)>,
              "the shot pass fires its trigger without telling the scene");
class cShotHitTrigger {
 public:
  // A scene of a kind derived from the scene's may hear of them.
  // Off with the grids, no meeting is passed by: every pair is walked whole.
  explicit cShotHitTrigger(cGameScene& scene)
      : m_Scene(scene), m_bDeaf(typeid(scene) == typeid(cGameScene)), m_bPassesBy(g_bHitPassGrid) {}
  void Fire(cCharaBase& k) const {
    if (PassesBy(k))
      m_Scene.ClearCurrent();
    else
      FireTrigger(k, kTriggerShotHit);
  }
  // Whether firing it on `k` would do nothing at all: it would only clear
  // the scene's current flow, which is clear.
  bool DoesNothing(const cCharaBase& k) const { return m_bPassesBy && PassesBy(k) && CurrentClear(); }
  bool CurrentClear() const { return !m_Scene.m_pCurChara && !m_Scene.m_pCurFlow && !m_Scene.m_pCurCommand; }
  // Whether it would only clear the current flow on every one of them.
  template <class T>
  bool PassesByAll(const std::vector<T*>& charas) const {
    if (!m_bDeaf) return false;
    for (const T* k : charas)
      if (!PassesBy(*k)) return false;
    return true;
  }

 private:
  bool PassesBy(const cCharaBase& k) const {
    return m_bDeaf && k.m_pContext == &m_Scene && !k.MayWaitFor(kTriggerShotHit);
  }

  cGameScene& m_Scene;
  bool m_bDeaf;
  bool m_bPassesBy;
};

// One shot against one character of another group: 0, or what ends the pass.
// `moved` is set when what ran may have moved boxes or changed the groups: a
// death runs the character's flows at once, and an item its commands. A
// trigger only marks flows, which start in the flow pass. `effects`: whether
// the shot has an effect on a hit, which nothing in here changes; `meets`:
// whether the boxes are known to meet (the grid has tested them).
int32_t ShotMeetsChara(cGameScene& scene, const cShotHitTrigger& trigger, cShot& shot, bool effects,
                       cCharaBase& k, bool meets, bool onScreenOnly, bool& remove, bool& moved) {
  // The boxes first: the cheaper test, and neither changes anything.
  if (!meets && !BoxesMeet(k.m_ShotBox.Rect(), shot.HitRect())) return 0;
  // A shot without an effect only fires the trigger, which on most
  // characters (a crowd whose flows wait for no shot hit) does nothing once
  // the first meeting has cleared the scene's current flow: then nothing
  // else of the character need be read.
  if (!effects && trigger.DoesNothing(k)) return 0;
  if ((onScreenOnly && !k.m_bInView) || !k.m_bAppeared || k.m_bDead || k.m_CharaData.m_nInvincible == 2)
    return 0;
  // Most shots have hit nobody yet. A piercing shot meets the ones it hit
  // last again and again while it passes through them: they are sought first.
  auto& hit = shot.m_HitCharas;
  if (!hit.empty() && std::find(hit.rbegin(), hit.rend(), &k) != hit.rend()) return 0;
  trigger.Fire(k);
  if (!effects || k.IsInvincible()) return 0;
  if (TakeShotHit(scene, k, shot)) {
    if (!k.IsHero()) scene.m_Host.RequestSe(9);
    moved = true;
    if (const int32_t r = scene.KillByHit(k); r == 1 || r == 2) return r;
  } else {
    scene.m_Host.RequestSe(7);
    k.StartInvincibility();
  }
  const bool pierces =
      k.IsBlockChara() ? shotdef::PiercesBlockCharas(shot.m_Def) : shotdef::PiercesCharas(shot.m_Def);
  if (shot.IsSword() || pierces)
    hit.push_back(&k);
  else
    remove = true;
  return ApplyCarriedItem(scene, shot, moved);
}

}  // namespace

void ApplyImpactFromShot(cCharaBase& chara, const cShot& shot) {
  const int8_t strength = shotdef::Impact(shot.m_Def);
  if (shot.IsSword())
    chara.ApplyImpact(strength, shot.FacingSign(), 0);
  else
    chara.ApplyImpact(strength, shot.m_dVX, shot.m_dVY);
}

int32_t TakeShotHit(cGameScene& scene, cCharaBase& chara, cShot& shot) {
  const int32_t power = shotdef::Power(shot.m_Def);
  int64_t damage = power;
  if (damage > 0) damage = std::clamp<int64_t>(damage - chara.m_CharaData.m_nDefence, 0, kDamageCap);
  const int32_t result = chara.ChangeHp(static_cast<int32_t>(-damage), false, true);
  if (const int32_t effect = shotdef::HitEffect(shot.m_Def); effect != 0)
    AddHitEffect(scene, effect, chara.m_ShotBox.Rect(), shot.HitRect(),
                 shot.m_Def.m_nSize < 1 ? 1 : shot.m_Def.m_nSize);
  ApplyImpactFromShot(chara, shot);
  if (power != 0) FireTrigger(chara, kTriggerPower);
  if (shotdef::Impact(shot.m_Def) != 0) FireTrigger(chara, kTriggerImpact);
  return result;
}

int32_t CheckShotHits(cGameScene& scene) {
  cStageRun& run = scene.m_Run;
  if (!ShotPassRuns(run)) return 0;
  const bool onScreenOnly = g_PlayField.m_bHitsOnlyOnScreen;
  cObjectList<cShot>::cPass pass(g_ShotList);
  const cShotHitTrigger trigger(scene);
  const auto shotBox = [](const cCharaBase* c) { return c->m_ShotBox.Rect(); };
  for (int32_t s = 0; s < kGroupCount; ++s) {
    if (run.m_ShotGroups[static_cast<size_t>(s)].empty()) continue;
    for (int32_t g = 0; g < kGroupCount; ++g) {
      if (g == s || run.m_CharaGroups[static_cast<size_t>(g)].empty()) continue;
      const cSnapshot charaList(run.m_CharaGroups[static_cast<size_t>(g)],
                                [](const cCharaBase* c) { return &c->m_ShotBox; });
      const cSnapshot shotList(run.m_ShotGroups[static_cast<size_t>(s)]);
      const auto& charas = *charaList;
      const auto& shots = *shotList;
      const cKeptGridLoan kept(static_cast<size_t>(g));
      cSnapshotGrid grid(charas, shotBox, shots.size(), kept.Grid());
      // Whether the trigger passes every character of the group by (-1: not
      // asked since the pass began or since something ran that may have
      // changed their flows).
      int32_t allPassBy = -1;
      for (size_t i = 0; i < shots.size(); ++i) {
        cShot* shot = shots[i];
        if (i + 4 < shots.size()) AskForShot(*shots[i + 4]);
        if (!Live(shot) || (onScreenOnly && !shot->m_bInView)) continue;
        const bool effects = HasEffectOnHit(*shot);
        // A shot without an effect, while the current flow is clear, does
        // nothing on a character that the trigger passes by (as
        // ShotMeetsChara has it): with every one of them such, whatever it
        // meets, it need not look. Off with the grids: every pair is walked.
        if (g_bHitPassGrid && !effects && trigger.CurrentClear()) {
          if (allPassBy < 0) allPassBy = trigger.PassesByAll(charas) ? 1 : 0;
          if (allPassBy) continue;
        }
        bool remove = false;
        grid.Walk(shot->HitRect());
        size_t count = grid.Count();
        if (count == 0) continue;
        for (size_t n = 0; n < count; ++n) {
          if (!Live(shot)) break;
          bool moved = false;
          const int32_t r = ShotMeetsChara(scene, trigger, *shot, effects, *charas[grid.At(n)], grid.Meets(),
                                           onScreenOnly, remove, moved);
          if (r) return r;
          if (moved) {
            grid.Moved(n, count);
            allPassBy = -1;
          }
        }
        if (remove && Live(shot)) RemoveShot(run, *shot);
      }
    }
  }
  return 0;
}

void CheckShotClashes(cGameScene& scene) {
  cStageRun& run = scene.m_Run;
  cObjectList<cShot>::cPass pass(g_ShotList);
  const auto box = [](const cShot& s) { return cRectD{s.m_dX, s.m_dY, s.m_dRight, s.m_dBottom}; };
  // Taking a shot out moves no box, so one grid serves a whole walk.
  for (int32_t i = 0; i < kGroupCount; ++i) {
    for (int32_t j = i + 1; j < kGroupCount; ++j) {
      if (run.m_ShotGroups[static_cast<size_t>(i)].empty() ||
          run.m_ShotGroups[static_cast<size_t>(j)].empty())
        continue;
      const cSnapshot otherList(run.m_ShotGroups[static_cast<size_t>(j)]);
      const cSnapshot shotList(run.m_ShotGroups[static_cast<size_t>(i)]);
      const auto& others = *otherList;
      const auto& shots = *shotList;
      cSnapshotGrid grid(
          others, [&box](const cShot* s) { return box(*s); }, shots.size());
      for (cShot* r : shots) {
        if (!Live(r)) continue;
        bool rGoes = false;
        grid.Walk(box(*r));
        for (size_t n = 0; n < grid.Count(); ++n) {
          cShot* q = others[grid.At(n)];
          if (!Live(q) || !BoxesMeet(box(*r), box(*q))) continue;
          const bool rc = shotdef::Clashes(r->m_Def);
          const bool qc = shotdef::Clashes(q->m_Def);
          if (!rc && !qc) continue;
          bool qGoes = false;
          if (rc && qc) {
            const int8_t rs = shotdef::ClashStrength(r->m_Def);
            const int8_t qs = shotdef::ClashStrength(q->m_Def);
            qGoes = qs <= rs;
            rGoes = rGoes || rs <= qs;
          } else if (qc) {
            qGoes = true;
          } else {
            rGoes = true;
          }
          if (qGoes) RemoveShot(run, *q);
        }
        if (rGoes) RemoveShot(run, *r);
      }
    }
  }
}
