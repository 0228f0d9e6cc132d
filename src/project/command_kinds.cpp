/*
 * Tells for each command kind its name and how many integer parameters it has. The flow rows are
 * the single source: one builder copies them into the flow table, the other borrows most item
 * entries from them, and FindCommandKind picks the table by category. ValidateCommandParams cuts
 * or zero-fills a command's parameter list to the count given here, on load and on save, so
 * lowering a count drops stored values.
 */
#include "project/command_kinds.h"

namespace {

struct KindRow {
  eFlowCommandKind kind;
  const char* name;
  int32_t params;
};

constexpr KindRow kFlowKindRows[kFlowCommandKindCount] = {
    {kCmdNone, "", 0},
    {kCmdWait, "ウエイト", 0},
    {kCmdStraightMove, "直線移動", 0},
    {kCmdGroundTurnMove, "地上折り返し移動", 0},
    {kCmdCircleMove, "円移動", 0},
    {kCmdChargeMove, "突撃移動", 0},
    {kCmdHomingMove, "誘導移動", 0},
    {kCmdScreenAvoidMove, "画面外回避移動", 0},
    {kCmdStopMove, "移動の無効化", 0},
    {kCmdTurn, "向き変更", 1},
    {kCmdJump, "ジャンプ", 5},
    {kCmdShot, "ショット", 0},
    {kCmdSword, "ソード", 0},
    {kCmdSummonBlock, "ブロック召喚", 0},
    {kCmdSummonChara, "キャラ召喚", 0},
    {kCmdSummonItem, "アイテム召喚", 0},
    {kCmdFlowControl, "フローの操作", 3},
    {kCmdStageClear, "ステージクリア", 9},
    {kCmdGameWait, "ゲームウエイト", 1},
    {kCmdMessage, "メッセージ", 18},
    {kCmdWarp, "ワープ", 0},
    {kCmdSetTarget, "ターゲットの設定", 10},
    {kCmdStatusOperation, "ステータスの操作", 18},
    {kCmdStatusOperation2, "ステータスの操作2", 3},
    {kCmdVanish, "消滅", 3},
    {kCmdGetItem, "アイテムの取得", 2},
    {kCmdChangeGraphic, "グラフィックの変更", 3},
    {kCmdChangeAnimeSet, "基本アニメセットの変更", 1},
    {kCmdPlayAnime, "アニメの実行", 1},
    {kCmdEffect, "エフェクトの実行", 8},
    {kCmdCharaEffect, "キャラエフェクトの実行", 3},
    {kCmdScreenEffect, "画面エフェクトの実行", 3},
    {kCmdShowPicture, "ピクチャーの表示", 15},
    {kCmdScreenColor, "画面の色を変更", 8},
    {kCmdChangeBackground, "背景の変更", 2},
    {kCmdPlaySound, "効果音の再生", 1},
    {kCmdPlayBgm, "BGMの再生", 2},
    {kCmdRunCode, "コードの実行", 0},
    {kCmdArrange, "アレンジ", 5},
    {kCmdLoop, "ループ", 2},
};
// Rows are fetched by position and their kind field is not consulted there, so a misplaced row
// would give a kind another's name and count.
static_assert(RowsInKindOrder(kFlowKindRows));

}  // namespace

std::array<cCommandKindDef, kFlowCommandKindCount> BuildFlowCommandKinds() {
  std::array<cCommandKindDef, kFlowCommandKindCount> kinds;
  for (int32_t k = 0; k < kFlowCommandKindCount; ++k) {
    kinds[k].m_strName = kFlowKindRows[k].name;
    kinds[k].m_nIntParams = kFlowKindRows[k].params;
  }
  return kinds;
}

std::array<cCommandKindDef, kItemCommandKindCount> BuildItemCommandKinds() {
  std::array<cCommandKindDef, kItemCommandKindCount> kinds;
  kinds[kItemCmdNone] = {"", 0};
  kinds[kItemCmdFlowChange] = {"フローの変更", 2};
  // The rest are the flow kinds from the stage clear on, under the same names.
  for (int32_t k = kItemCmdStageClear; k < kItemCommandKindCount; ++k) {
    // The item stage clear, for example, lands on the flow stage clear row and gets its 9
    // parameters.
    const KindRow& row = kFlowKindRows[FlowKindOfItemKind(k)];
    kinds[k].m_strName = row.name;
    kinds[k].m_nIntParams = row.params;
  }
  return kinds;
}

const std::array<cCommandKindDef, kFlowCommandKindCount> g_FlowCommandKinds = BuildFlowCommandKinds();
// Built from the constant rows, not from g_FlowCommandKinds, so the order of these two definitions
// does not matter.
const std::array<cCommandKindDef, kItemCommandKindCount> g_ItemCommandKinds = BuildItemCommandKinds();

// Null for a kind outside its table; any non-zero category means items. Kind 0 is found in both
// tables, and ValidateCommandParams relies on that when it falls back to it without a null test.
const cCommandKindDef* FindCommandKind(int32_t category, int32_t kind) {
  if (kind < 0) return nullptr;
  if (category == 0) return kind < kFlowCommandKindCount ? &g_FlowCommandKinds[kind] : nullptr;
  return kind < kItemCommandKindCount ? &g_ItemCommandKinds[kind] : nullptr;
}
