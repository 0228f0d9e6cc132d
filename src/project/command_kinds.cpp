#include "project/command_kinds.h"

namespace {

struct KindRow {
  const char* name;
  int32_t params;
};

// Flow command kinds in kind order.
constexpr KindRow kFlowKindRows[kFlowCommandKindCount] = {
    {"", 0},
    {"ウエイト", 0},
    {"直線移動", 0},
    {"地上折り返し移動", 0},
    {"円移動", 0},
    {"突撃移動", 0},
    {"誘導移動", 0},
    {"画面外回避移動", 0},
    {"移動の無効化", 0},
    {"向き変更", 1},
    {"ジャンプ", 5},
    {"ショット", 0},
    {"ソード", 0},
    {"ブロック召喚", 0},
    {"キャラ召喚", 0},
    {"アイテム召喚", 0},
    {"フローの操作", 3},
    {"ステージクリア", 9},
    {"ゲームウエイト", 1},
    {"メッセージ", 18},
    {"ワープ", 0},
    {"ターゲットの設定", 10},
    {"ステータスの操作", 18},
    {"ステータスの操作2", 3},
    {"消滅", 3},
    {"アイテムの取得", 2},
    {"グラフィックの変更", 3},
    {"基本アニメセットの変更", 1},
    {"アニメの実行", 1},
    {"エフェクトの実行", 8},
    {"キャラエフェクトの実行", 3},
    {"画面エフェクトの実行", 3},
    {"ピクチャーの表示", 15},
    {"画面の色を変更", 8},
    {"背景の変更", 2},
    {"効果音の再生", 1},
    {"BGMの再生", 2},
    {"コードの実行", 0},
    {"アレンジ", 5},
    {"ループ", 2},
};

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
  kinds[0] = {"", 0};
  kinds[1] = {"フローの変更", 2};
  // The rest are the flow kinds from the stage clear on, under the same names.
  for (int32_t k = 2; k < kItemCommandKindCount; ++k) {
    const KindRow& row = kFlowKindRows[k + kItemToFlowKindOffset];
    kinds[k].m_strName = row.name;
    kinds[k].m_nIntParams = row.params;
  }
  return kinds;
}

const std::array<cCommandKindDef, kFlowCommandKindCount> g_FlowCommandKinds = BuildFlowCommandKinds();
const std::array<cCommandKindDef, kItemCommandKindCount> g_ItemCommandKinds = BuildItemCommandKinds();

const cCommandKindDef* FindCommandKind(int32_t category, int32_t kind) {
  if (kind < 0) return nullptr;
  if (category == 0) return kind < kFlowCommandKindCount ? &g_FlowCommandKinds[kind] : nullptr;
  return kind < kItemCommandKindCount ? &g_ItemCommandKinds[kind] : nullptr;
}
