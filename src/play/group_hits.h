// Hits between the groups of a stage: characters of other groups meeting
// body to body, with their damage, knock-back, invincibility, per-attacker
// immunity and deaths. The shot passes are in shot_hits.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "play/lease.h"

class cCharaBase;
class cGameScene;
struct cStageRun;

// Triggers of the hits on the character that was hit or touched.
constexpr int32_t kTriggerHitByPower = 1;
constexpr int32_t kTriggerHitByImpact = 2;
constexpr int32_t kTriggerBodyContact = 4;

// An impact strength after the target's resistance: brought toward zero by
// it (never past zero) and at most 20 either way.
int8_t ReduceImpact(int8_t strength, int8_t resistance);

// The scene a character plays in; null for a character outside one (a test's).
cGameScene* SceneOf(const cCharaBase& chara);

// The characters of every group as a pass began. A pass that calls into flows
// (a death, an item) may summon or remove characters meanwhile: the walk
// keeps to the members it started with, and Refresh drops the ones that have
// left their group since. Held with a pass over g_CharaList, so that a
// removed character stays readable until the walk ends.
class cGroupWalk {
 public:
  explicit cGroupWalk(const cStageRun& run);
  // Null where the member has left its group.
  const std::vector<cCharaBase*>& Group(size_t g) const { return (*m_Groups)[g]; }
  void Refresh();

 private:
  const cStageRun& m_Run;
  cLease<std::vector<std::vector<cCharaBase*>>> m_Groups;
};
