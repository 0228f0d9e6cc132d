// Vocabulary of the effect kinds: names, performance notes and, per kind, the
// definition (label, range, default) of each of its five parameters p0..p4.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct cEffectParamDef {
  cEffectParamDef() = default;
  cEffectParamDef(std::string label, int16_t minimum, int16_t maximum, int16_t def)
      : m_sLabel(std::move(label)), m_nMin(minimum), m_nMax(maximum), m_nDefault(def) {}

  std::string m_sLabel;  // empty: the kind has no such parameter
  int16_t m_nMin = 0;
  int16_t m_nMax = 0;
  int16_t m_nDefault = 0;
};

constexpr int kCharaEffectKindCount = 17;  // kind 0 and kinds 1..16
constexpr int kScrEffectKindCount = 14;    // kind 0 and kinds 1..13
constexpr int kEffectParamsPerKind = 5;

// Name and note of kind k at index k - 1; the last entry is "".
extern const std::vector<std::string> g_CharaEffectNames;
extern const std::vector<std::string> g_CharaEffectNotes;
extern const std::vector<std::string> g_ScrEffectNames;
extern const std::vector<std::string> g_ScrEffectNotes;

// Parameter p (0..4) of kind k at index 5k + p; row 0 is empty.
extern const std::vector<cEffectParamDef> g_CharaEffectParamDefs;
extern const std::vector<cEffectParamDef> g_ScrEffectParamDefs;

// The definition of parameter p (0..4) of kind k; an empty definition for a
// kind or parameter outside the table.
const cEffectParamDef& CharaEffectParamDef(int32_t kind, int32_t param);
const cEffectParamDef& ScrEffectParamDef(int32_t kind, int32_t param);
