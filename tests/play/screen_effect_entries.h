// Screen-effect entries made by a test and prepared as the start-up prepares
// the database's: forward from the list, reversed from its working copy.
// Entry 0 is the empty effect.
#pragma once
#include <array>
#include <deque>
#include <utility>
#include <vector>

#include "project/effect_anim.h"
#include "project/scr_effect_data.h"

struct cScreenEffectEntries {
  using Params = std::array<int32_t, 5>;
  std::deque<cScrEffectData> list, work;

  void Define(const std::vector<std::pair<int32_t, Params>>& defs) {
    list.clear();
    work.clear();
    list.emplace_back().m_nKind = 0;
    work.emplace_back().m_nKind = 0;
    for (const auto& [kind, p] : defs) {
      for (auto* db : {&list, &work}) {
        cScrEffectData& e = db->emplace_back();
        e.m_nKind = kind;
        for (int i = 0; i < 5; ++i) e.m_nParams[i] = p[static_cast<size_t>(i)];
      }
    }
    g_ScreenEffectAnims.assign(list.size(), {});
    g_ScreenEffectAnimsRev.assign(list.size(), {});
    for (size_t i = 0; i < list.size(); ++i) {
      g_ScreenEffectAnims[i].Prepare(static_cast<int32_t>(i), list[i], 0);
      g_ScreenEffectAnimsRev[i].Prepare(static_cast<int32_t>(i), work[i], 1);
    }
  }
  ~cScreenEffectEntries() {
    g_ScreenEffectAnims.clear();
    g_ScreenEffectAnimsRev.clear();
  }
};
