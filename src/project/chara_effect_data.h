// Character effects: a kind and its five parameters p0..p4 (p0 the running
// time in tenths of a second).
#pragma once
#include <cstdint>
#include <string>

#include "core/data_record.h"

constexpr int kEffectParamCount = 5;

class cCharaEffectData : public cDataRecord {
 public:
  cCharaEffectData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cCharaEffectData)
  void Load(cDataFile* file) override;

  int32_t m_nKind = 1;  // 0: no effect
  int32_t m_nParams[kEffectParamCount] = {0, 0, 0, 0, 0};
  std::string m_sName;
};

// Files before this version lack the parameter that later versions added to
// some kinds; loading fills it with the parameter's default.
constexpr int32_t kEffectParamUpgradeVersion = 511;
