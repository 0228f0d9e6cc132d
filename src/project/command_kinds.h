// The two closed sets of command kinds: flow commands (category 0) and item
// commands (any other category). A stored command's parameter list is sized
// from these tables when it is loaded.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Flow command kinds, as stored in a command's kind byte.
enum eFlowCommandKind : int32_t {
  kCmdNone = 0,
  kCmdWait = 1,
  kCmdStraightMove = 2,
  kCmdGroundTurnMove = 3,
  kCmdCircleMove = 4,
  kCmdChargeMove = 5,
  kCmdHomingMove = 6,
  kCmdScreenAvoidMove = 7,
  kCmdStopMove = 8,
  kCmdTurn = 9,
  kCmdJump = 10,
  kCmdShot = 11,
  kCmdSword = 12,
  kCmdSummonBlock = 13,
  kCmdSummonChara = 14,
  kCmdSummonItem = 15,
  kCmdFlowControl = 16,
  kCmdStageClear = 17,
  kCmdGameWait = 18,
  kCmdMessage = 19,
  kCmdWarp = 20,
  kCmdSetTarget = 21,
  kCmdStatusOperation = 22,
  kCmdStatusOperation2 = 23,
  kCmdVanish = 24,
  kCmdGetItem = 25,
  kCmdChangeGraphic = 26,
  kCmdChangeAnimeSet = 27,
  kCmdPlayAnime = 28,
  kCmdEffect = 29,
  kCmdCharaEffect = 30,
  kCmdScreenEffect = 31,
  kCmdShowPicture = 32,
  kCmdScreenColor = 33,
  kCmdChangeBackground = 34,
  kCmdPlaySound = 35,
  kCmdPlayBgm = 36,
  kCmdRunCode = 37,
  kCmdArrange = 38,
  kCmdLoop = 39,
};

// Item command kinds. From the stage clear on they are the flow kinds of the
// same names, in the same order.
enum eItemCommandKind : int32_t {
  kItemCmdNone = 0,
  kItemCmdFlowChange = 1,
  kItemCmdStageClear = 2,
  kItemCmdGameWait,
  kItemCmdMessage,
  kItemCmdWarp,
  kItemCmdSetTarget,
  kItemCmdStatusOperation,
  kItemCmdStatusOperation2,
  kItemCmdVanish,
  kItemCmdGetItem,
  kItemCmdChangeGraphic,
  kItemCmdChangeAnimeSet,
  kItemCmdPlayAnime,
  kItemCmdEffect,
  kItemCmdCharaEffect,
  kItemCmdScreenEffect,
  kItemCmdShowPicture,
  kItemCmdScreenColor,
  kItemCmdChangeBackground,
  kItemCmdPlaySound,
  kItemCmdPlayBgm,
  kItemCmdRunCode,
  kItemCmdArrange,
  kItemCmdLoop,
};

constexpr int32_t kFlowCommandKindCount = kCmdLoop + 1;
constexpr int32_t kItemCommandKindCount = kItemCmdLoop + 1;
// Item kind k from the stage clear on is flow kind k + this.
constexpr int32_t kItemToFlowKindOffset = int32_t{kCmdStageClear} - int32_t{kItemCmdStageClear};
// Both runs are contiguous, so equal ends make every pair line up.
static_assert(kItemCmdLoop + kItemToFlowKindOffset == kCmdLoop);

// The flow kind of an item kind, or -1 for the item list's own kinds (none
// and flow change), which have no flow twin.
constexpr int32_t FlowKindOfItemKind(int32_t itemKind) {
  return itemKind >= kItemCmdStageClear ? itemKind + kItemToFlowKindOffset : -1;
}

// True when row i of a table written by kind is the row of kind i, so a row
// cannot slip; the rows name their kind in a member `kind`.
template <typename Row, size_t N>
constexpr bool RowsInKindOrder(const Row (&rows)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (rows[i].kind != static_cast<int32_t>(i)) return false;
  return true;
}

struct cCommandKindDef {
  std::string m_strName;     // display name (Shift-JIS)
  int32_t m_nIntParams = 0;  // number of integer parameters of a command of this kind
};

std::array<cCommandKindDef, kFlowCommandKindCount> BuildFlowCommandKinds();
std::array<cCommandKindDef, kItemCommandKindCount> BuildItemCommandKinds();

extern const std::array<cCommandKindDef, kFlowCommandKindCount> g_FlowCommandKinds;
extern const std::array<cCommandKindDef, kItemCommandKindCount> g_ItemCommandKinds;

// The kind's row in the table of its category (0 flow, else item), or null
// for a kind outside that table.
const cCommandKindDef* FindCommandKind(int32_t category, int32_t kind);
