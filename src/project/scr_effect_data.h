// Screen effects: the same layout as character effects, another kind list.
#pragma once
#include "project/chara_effect_data.h"

class cScrEffectData : public cCharaEffectData {
 public:
  cScrEffectData() = default;
  void Load(cDataFile* file) override;
  KV_RECORD_PLAN(cScrEffectData)
};
