// The two closed sets of command kinds: flow commands (category 0) and item
// commands (any other category). A stored command's parameter list is sized
// from these tables when it is loaded.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct cCommandKindDef {
  std::string m_strName;     // display name (Shift-JIS)
  int32_t m_nIntParams = 0;  // number of integer parameters of a command of this kind
};

constexpr int32_t kFlowCommandKindCount = 40;
constexpr int32_t kItemCommandKindCount = 25;
// Item kind k from 2 up is flow kind k + 15.
constexpr int32_t kItemToFlowKindOffset = 15;

std::array<cCommandKindDef, kFlowCommandKindCount> BuildFlowCommandKinds();
std::array<cCommandKindDef, kItemCommandKindCount> BuildItemCommandKinds();

extern const std::array<cCommandKindDef, kFlowCommandKindCount> g_FlowCommandKinds;
extern const std::array<cCommandKindDef, kItemCommandKindCount> g_ItemCommandKinds;

// The kind's row in the table of its category (0 flow, else item), or null
// for a kind outside that table.
const cCommandKindDef* FindCommandKind(int32_t category, int32_t kind);
