/*
 * Loads character and screen effect entries through one shared upgrade step. The record is read
 * first, because the step picks its rows by the kind just read; it then overwrites the listed
 * parameters of old files with their defaults.
 */
#include "project/chara_effect_data.h"

#include "project/effect_param_defs.h"
#include "project/scr_effect_data.h"

namespace {
// Parameters that files before version 511 lack, per kind; they load as the
// parameter's present default. Parameters are numbered 0..4 here (p0..p4).
struct cParamUpgradeRow {
  int32_t kind;
  int32_t param;
};
// For example, {10, 3} gives an entry of kind 10 the default of p3.
constexpr cParamUpgradeRow kCharaEffectUpgrades[] = {{4, 4}, {5, 4}, {10, 3}};
constexpr cParamUpgradeRow kScrEffectUpgrades[] = {{6, 4}, {7, 4}, {10, 3}};

template <size_t N>
void UpgradeParams(cCharaEffectData& entry, const cParamUpgradeRow (&rows)[N],
                   const cEffectParamDef& (*def)(int32_t, int32_t)) {
  if (static_cast<int32_t>(g_FileVersion) >= kEffectParamUpgradeVersion) return;
  for (const auto& row : rows)
    if (entry.m_nKind == row.kind) entry.m_nParams[row.param] = def(row.kind, row.param).m_nDefault;
}
}  // namespace

cCharaEffectData::cCharaEffectData() {
  RegisterMembers(kCurrentDataVersion);
  ResetMembers();
  m_nKind = 1;
}

// The version is ignored: every file version stores the same members, so old files need new
// values, not another layout.
void cCharaEffectData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nKind);
  KV_REGN4(m_nParams, kEffectParamCount);
  KV_REGSTR(m_sName);
}

void cCharaEffectData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  UpgradeParams(*this, kCharaEffectUpgrades, CharaEffectParamDef);
}

void cScrEffectData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  UpgradeParams(*this, kScrEffectUpgrades, ScrEffectParamDef);
}
