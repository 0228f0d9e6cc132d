/*
 * Records which kinds of commands, shots and effects a run reaches, by swapping the flow and item
 * command tables for wrappers while a cCoverage exists. Each wrapper counts its own kind, calls
 * the saved executor and then looks for an effect that was started; ObserveFrame adds the effects
 * found running. g_pActive points to the innermost count, which alone receives what the wrappers
 * see. Counts nest, so they have to end in the reverse order of their start.
 */
#include "shell/harness/coverage.h"

#include <array>
#include <cstddef>
#include <utility>

#include "flows/commands/command_tables.h"
#include "flows/flow_instance.h"
#include "flows/flow_owner.h"
#include "play/objects/chara.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/objects/shot_def.h"
#include "play/play_context.h"
#include "play/stage_run.h"
#include "project/chara_effect_data.h"
#include "project/command_data.h"
#include "project/command_kinds.h"

// The rows are indexed by eCategory, so their order has to match it. Both ends are included:
// shotmove 0 to 9 is ten kinds.
const cCoverage::cCategoryDef cCoverage::kCategories[kCategoryCount] = {
    {"flow", kCmdWait, kCmdLoop},
    {"item", kItemCmdFlowChange, kItemCmdLoop},
    {"move", kCmdStraightMove, kCmdStopMove},
    {"shotmove", 0, 9},
    {"formation", 0, 5},
    {"charaeffect", 1, 16},
    {"screeneffect", 0, 13},
};

namespace {

cCoverage* g_pActive = nullptr;
std::array<cCommandExecutor, kFlowCommandKindCount> g_SavedExecutors;
std::array<cItemCommandHandler, kItemCommandKindCount> g_SavedItemHandlers;

void CountShot(cCoverage& c, const cCommandInstance* command, const cCharaBase* chara) {
  // The shot command fires on its first tick of every round.
  if (!chara || !command || command->m_nTickCount != 0 || !command->m_pCommand) return;
  const cEdShot* d = command->m_pCommand->m_pShot.get();
  if (!d) return;
  c.Count(cCoverage::kFormation, shotdef::Formation(*d));
  c.Count(cCoverage::kShotMove, shotdef::Movement(*d));
}

// After a command of flow kind `kind` (an item's by its flow twin): the
// effect it started, read from where it went.
void CountStarted(cCoverage& c, int32_t kind, cPlayContext& context, const cCharaBase* chara) {
  if (kind == kCmdCharaEffect && chara) {
    const cCharaEffectAnim& a = chara->m_CharaEffect;
    if (a.m_nNumber != 0 && a.m_pDef) c.Count(cCoverage::kCharaEffect, a.m_pDef->m_nKind);
  } else if (kind == kCmdScreenEffect && context.m_pRun) {
    const cScreenEffectAnim& a = context.m_pRun->m_Transition;
    if (a.m_nNumber != 0) c.Count(cCoverage::kScreenEffect, a.m_nKind);
  }
}

template <size_t K>
int32_t CountedExecutor(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  // Held in a local so that the counts before and after the call go to the same object.
  cCoverage* c = g_pActive;
  if (c) {
    c->Count(cCoverage::kFlow, int32_t(K));
    // The same kind is offered to both categories; Count drops it where it is out of range.
    c->Count(cCoverage::kMove, int32_t(K));
    // Read before the executor runs, since the tick count is to be the one the command enters
    // with.
    if constexpr (K == size_t{kCmdShot}) CountShot(*c, command, chara);
  }
  const int32_t result = g_SavedExecutors[K](context, chara, command);
  if (c) CountStarted(*c, int32_t(K), context, chara);
  return result;
}

template <size_t K>
int32_t CountedItemHandler(cPlayContext& context, cCharaBase* chara, cCommandData* command) {
  cCoverage* c = g_pActive;
  if (c) c->Count(cCoverage::kItem, int32_t(K));
  const int32_t result = g_SavedItemHandlers[K](context, chara, command);
  if (c) CountStarted(*c, FlowKindOfItemKind(int32_t(K)), context, chara);
  return result;
}

template <size_t... K>
constexpr std::array<cCommandExecutor, sizeof...(K)> Executors(std::index_sequence<K...>) {
  // The sequence runs from 0, so entry K holds the wrapper for kind K, which then finds the
  // original at the same index.
  return {CountedExecutor<K>...};
}
template <size_t... K>
constexpr std::array<cItemCommandHandler, sizeof...(K)> ItemHandlers(std::index_sequence<K...>) {
  return {CountedItemHandler<K>...};
}

void CountLoop(const cCommandData& loop) {
  if (!g_pActive) return;
  if (loop.m_nCategory == 0)
    g_pActive->Count(cCoverage::kFlow, kCmdLoop);
  else
    g_pActive->Count(cCoverage::kItem, kItemCmdLoop);
}

void CountRunning(cCoverage& c, const cCharaBase& chara) {
  const cCharaEffectAnim& a = chara.m_CharaEffect;
  if (a.m_nNumber != 0 && a.m_pDef) c.Count(cCoverage::kCharaEffect, a.m_pDef->m_nKind);
}

}  // namespace

cCoverage::cCoverage() : m_pOuter(g_pActive) {
  // Inside another count the tables are wrapped already: wrapping the
  // wrappers would have them call themselves.
  if (!m_pOuter) {
    // The originals are saved before the tables are overwritten; the wrappers call through these
    // copies.
    g_SavedExecutors = g_CommandExecutors;
    g_SavedItemHandlers = g_ItemCommandHandlers;
    g_CommandExecutors = Executors(std::make_index_sequence<kFlowCommandKindCount>());
    g_ItemCommandHandlers = ItemHandlers(std::make_index_sequence<kItemCommandKindCount>());
    g_OnLoopExpanded = CountLoop;
  }
  g_pActive = this;
}

cCoverage::~cCoverage() {
  // Hands counting back to the outer object; only the outermost one puts the tables back.
  g_pActive = m_pOuter;
  if (m_pOuter) return;
  g_CommandExecutors = g_SavedExecutors;
  g_ItemCommandHandlers = g_SavedItemHandlers;
  g_OnLoopExpanded = nullptr;
}

void cCoverage::Count(eCategory category, int32_t kind) {
  const cCategoryDef& def = kCategories[category];
  // Out-of-range kinds (a damaged entry) are drawn plainly or not at all.
  if (kind >= def.first && kind <= def.last) m_Reached[category].insert(kind);
}

// Catches running effects however they were started. A kind already recorded is not added twice,
// so seeing it on many frames changes nothing; run may be null.
void cCoverage::ObserveFrame(const cStageRun* run) {
  for (const cChara& c : g_CharaList) CountRunning(*this, c);
  for (const cPlayer& p : g_Players) CountRunning(*this, p);
  if (run && run->m_Transition.m_nNumber != 0) Count(kScreenEffect, run->m_Transition.m_nKind);
}

// With only formation 2 reached out of 0 to 5 the result is 0, 1, 3, 4, 5.
std::vector<int32_t> cCoverage::Missing(eCategory category) const {
  std::vector<int32_t> missing;
  const cCategoryDef& def = kCategories[category];
  for (int32_t k = def.first; k <= def.last; ++k)
    if (!m_Reached[category].count(k)) missing.push_back(k);
  return missing;
}

namespace {

// " k", appended in place.
void AppendNumber(std::string& out, int32_t k) {
  out += ' ';
  out += std::to_string(k);
}

}  // namespace

// That same case gives the lines "formation 2" and "missing formation 0 1 3 4 5"; a category with
// nothing missing gets no second line.
std::string cCoverage::Report() const {
  std::string out;
  for (int32_t c = 0; c < kCategoryCount; ++c) {
    out += kCategories[c].name;
    for (int32_t k : m_Reached[c]) AppendNumber(out, k);
    out += "\n";
  }
  for (int32_t c = 0; c < kCategoryCount; ++c) {
    const std::vector<int32_t> missing = Missing(static_cast<eCategory>(c));
    if (missing.empty()) continue;
    out += std::string("missing ") + kCategories[c].name;
    for (int32_t k : missing) AppendNumber(out, k);
    out += "\n";
  }
  return out;
}
