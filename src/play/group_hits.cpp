#include "play/group_hits.h"

#include <algorithm>
#include <limits>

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
  const size_t groups = m_Run.m_CharaGroups.size();
  for (size_t i = 0; i < groups; ++i) {
    for (size_t j = i + 1; j < groups; ++j) {
      if (walk.Group(i).empty() || walk.Group(j).empty()) continue;
      cSnapshotGrid grid(walk.Group(j), bodyBox, walk.Group(i).size());
      for (size_t li = 0; li < walk.Group(i).size(); ++li) {
        cCharaBase* l = walk.Group(i)[li];
        if (!l) continue;
        // The members lie scattered, and most meet nothing: their boxes are
        // asked for a few ahead, and the rest of them is read only on a meeting.
        if (li + 4 < walk.Group(i).size())
          if (const cCharaBase* ahead = walk.Group(i)[li + 4]) __builtin_prefetch(&ahead->m_CharaBox);
        // L is judged once, at its first meeting: nothing has run since the
        // walk over the other group began, so it is judged as before it.
        int lTakes = -1;
        grid.Walk(l->m_CharaBox.Rect());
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
