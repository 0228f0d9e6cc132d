// The settings of a command that an arrangement may change: per flow
// command kind, each setting's label and limits, and how it is read from and
// written to the command definition.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "flows/flow_instance.h"

class cCharaBase;
class cCommandData;

class cParamDesc {
 public:
  void Set(const std::string& label, int32_t minimum, int32_t maximum) {
    m_strLabel = label;
    m_nMin = minimum;
    m_nMax = maximum;
  }
  std::string m_strLabel;
  int32_t m_nMin = 0;
  int32_t m_nMax = 0;
};

// Indexed by flow command kind, then by descriptor index; item commands use
// the entry of their flow kind. Empty until BuildParamDescTable.
extern std::vector<std::vector<cParamDesc>> g_ParamDescTable;
void BuildParamDescTable();

// Reading and writing setting `desc` of a command, by flow kind; null for a
// kind that cannot be arranged. The getter widens the setting to int, the
// setter keeps the low bits the setting holds.
using ArrangeGetter = void (*)(int32_t& value, int32_t desc, cCommandData& command);
using ArrangeSetter = void (*)(int32_t value, int32_t desc, cCommandData& command);
extern const ArrangeGetter g_ArrangeGetters[40];
extern const ArrangeSetter g_ArrangeSetters[40];

// Arrangement parameters: target kind, descriptor, operation, source of the
// operand (0 common, 1 stage, 2 character variable), variable index.
constexpr int32_t kArrangeKind = 0;
constexpr int32_t kArrangeDesc = 1;
constexpr int32_t kArrangeOp = 2;
constexpr int32_t kArrangeSource = 3;
constexpr int32_t kArrangeVar = 4;

// Changes the command's setting when the arrangement is for its kind; the
// character's variables are the operand of source 2.
void ApplyArrangement(cCommandData& command, const cArrangement& arrangement, cCharaBase* chara);
