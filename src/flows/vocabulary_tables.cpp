/*
 * Defines the option labels and the status and state-flag definitions that the header declares. A
 * label's place in its list stands for the value, so an entry inserted in the middle shifts the
 * names of the values after it. The state-flag definitions copy their value names out of the lists
 * through LabelsUpToTerminator while globals are being initialised. Globals of one source file are
 * initialised from top to bottom, so the lists must stay above the definitions that read them. The
 * header's extern declarations are also what gives these const objects external linkage.
 */
#include "flows/vocabulary_tables.h"

#include "project/flow_data.h"

// Each list in value order, closed by "" (the condition kinds have no
// terminator; the two size lists end in two empty entries).
const cLabelList g_LblConditionKind = {"",
                                       "コモン変数条件",
                                       "ステージ変数条件",
                                       "キャラ変数条件",
                                       "ステータス条件",
                                       "ステータス条件2",
                                       "ステータス条件3",
                                       "距離条件"};
const cLabelList g_LblConditionMode = {"全ての条件が真なら成立", "1つ以上の条件が真なら成立", ""};
const cLabelList g_LblHeroOrTarget = {"主人公", "ターゲット", ""};
const cLabelList g_LblDistanceAxis = {"横", "前", "後", "縦", "前Y", "後Y", "円", ""};
const cLabelList g_LblInsideOutside = {"以内", "外", ""};
const cLabelList g_LblController = {"プレイヤー", "コンピューター", ""};
// The label is not the value here: "1" stands at index 0.
const cLabelList g_LblPlayerNo = {"1", ""};
const cLabelList g_LblFlying = {"OFF", "ON (ブロックをすり抜ける)", "ON (ブロックに当たる)",
                                "ON (ブロックに当たると即死)", ""};
const cLabelList g_LblInvincible = {"OFF", "ON (ショットが当たる)", "ON (ショットがすり抜ける)", ""};
// ON is value 1 here, but value 0 in g_LblOn, which has no OFF entry.
const cLabelList g_LblOffOn = {"OFF", "ON", ""};
// From index 1 on, entry i reads ×(i+1) squared: index 1 is ×4 and index 9 is ×100.
const cLabelList g_LblGiant = {"しない", "×4",  "×9",  "×16",  "×25", "×36",
                               "×49",    "×64", "×81", "×100", "",    ""};
// The same factors as g_LblGiant but without its leading entry, so each sits one index lower: ×4
// is 0 here and 1 there.
const cLabelList g_LblZoom = {"×4", "×9", "×16", "×25", "×36", "×49", "×64", "×81", "×100", "", ""};
const cLabelList g_LblSightShape = {"画面内全て",           "キャラを中心とした円形",
                                    "キャラの前方に円形",   "キャラを中心とした正方形",
                                    "キャラの前方に正方形", ""};
const cLabelList g_LblHitRange = {"キャラ対キャラの当たり判定範囲（推奨）",
                                  "キャラ対ショットの当たり判定範囲", "ショット対キャラの当たり判定範囲",
                                  "32×32", ""};
const cLabelList g_LblActiveArea = {"画面内", "X座標のみ画面内", "Y座標のみ画面内", "全範囲", ""};
const cLabelList g_LblAppearMode = {"範囲かグループが真なら成立",
                                    "一度範囲かグループが真になると、以後無条件で成立",
                                    "範囲とグループが偽なら成立", ""};
const cLabelList g_LblStatusState = {"左向き", "右向き", "ブロックに乗っている(ブロックキャラも含む)",
                                     "画面内にいる", ""};
const cLabelList g_LblKeyMode = {"全てのキーが真なら成立", "1つ以上のキーが真なら成立",
                                 "1つだけキーが真なら成立", ""};
// The neutral state is written "--" because an empty string at index 0 would end the list before
// its first name.
const cLabelList g_LblKeyState = {"--", "押", "離", ""};
// "-" takes index 0, so A is 1 and Z is 26. g_LblFlowGroup and g_LblFlowIdOrAll keep the same
// letter positions.
const cLabelList g_LblFlowId = {"-", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", ""};
const cLabelList g_LblFlowGroup = {"-", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                   "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", ""};
// The trigger names are the flow records' own, with the list's terminator.
const cLabelList g_LblTrigger = [] {
  // Copies the labels in their own order, so a trigger has the same index here as in
  // g_FlowTriggerLabels; the terminator then lands at index kFlowTriggerCount.
  cLabelList list(g_FlowTriggerLabels, g_FlowTriggerLabels + kFlowTriggerCount);
  list.emplace_back("");
  return list;
}();
const cLabelList g_LblFlowOperation = {"開始", "終了", "一時停止", "再開", "削除", "永久停止", ""};
const cLabelList g_LblFlowScope = {"このフロー", "このフロー以外全て", "IDで指定", ""};
const cLabelList g_LblSelfOrTarget = {"自分", "ターゲット", ""};
const cLabelList g_LblSelfTargetSystem = {"自分", "ターゲット", "システム", ""};
const cLabelList g_LblHeroOrTarget2 = {"主人公", "ターゲット", ""};
const cLabelList g_LblHeroTargetSystem = {"主人公", "ターゲット", "システム", ""};
const cLabelList g_LblStatusOrVariable = {"ステータス", "変数", ""};
const cLabelList g_LblValueSource = {"定数", "乱数", "ステータス", "変数", ""};
const cLabelList g_LblVarScope2 = {"コモン変数", "ステージ変数", ""};
const cLabelList g_LblPercentMode = {"通常の計算", "最大値に対する％で指定", "現在値に対する％で指定", ""};
const cLabelList g_LblOn = {"ON", ""};
// Extends g_LblVarScope2 at the end, so values 0 and 1 mean the same in both lists.
const cLabelList g_LblVarScope3 = {"コモン変数", "ステージ変数", "キャラ変数", ""};
const cLabelList g_LblFlowChangeOp = {"追加", "変更", "削除", ""};
const cLabelList g_LblFlowIdOrAll = {"全て削除", "A", "B", "C", "D", "E", "F", "G", "H", "I",
                                     "J",        "K", "L", "M", "N", "O", "P", "Q", "R", "S",
                                     "T",        "U", "V", "W", "X", "Y", "Z", ""};
const cLabelList g_LblStageClearMode = {"次のステージへ", "番号で指定", "パスで指定", "ワールドクリア", ""};
const cLabelList g_LblNextFacing = {"左向き", "右向き", "ステージクリア時の向きと同じ", ""};
const cLabelList g_LblMessagePosition = {
    "画面中央に表示",   "自分の上に表示",     "自分の下に表示", "自分の中心に表示",   "主人公の上に表示",
    "主人公の下に表示", "主人公の中心に表示", "画面座標で指定", "ステージ座標で指定", ""};
const cLabelList g_LblMessageEnd = {"進行キーが押されるまで表示", "ステージ終了まで表示", "時間で指定", ""};
const cLabelList g_LblTargetWhom = {"主人公", "自分", "最も近いキャラ", "キャラ(キャラIDで指定)", ""};
const cLabelList g_LblTargetRange = {"全範囲（画面内のキャラ優先）", "全範囲", "画面内", ""};
const cLabelList g_LblVanishWhat = {"キャラ", "ショット", ""};
// The range lists do not share an order: 画面内 is 0 here but 2 in g_LblTargetRange, so a value from
// one must not be looked up in the other.
const cLabelList g_LblVanishRange = {"画面内", "全範囲", ""};
const cLabelList g_LblPalette = {"コモンパレット", "ステージパレット", ""};
const cLabelList g_LblCommonPaletteOnly = {"コモンパレット", ""};
const cLabelList g_LblDisplayPosition = {"画面中央に表示", "キャラの中心に表示", "主人公の中心に表示",
                                         "画面座標で指定", "ステージ座標で指定", ""};
const cLabelList g_LblPictureEnd = {"進行キーが押されるまで表示", "ステージ終了まで表示", "時間で指定", ""};
const cLabelList g_LblPlayMode = {"通常実行", "反転実行", "往復実行", ""};
const cLabelList g_LblShowHide = {"表示", "非表示", "反転(表示⇔非表示)", ""};
const cLabelList g_LblMoveTarget = {"方向で指定", "目標座標で指定", ""};
const cLabelList g_LblWarpMode = {"方向と距離で指定", "ターゲットからの方向と距離で指定", "目標座標で指定",
                                  ""};
const cLabelList g_LblDirection = {"前", "後",   "左",   "右",   "前Y",  "後Y",      "上",
                                   "下", "左上", "左下", "右上", "右下", "入力方向", ""};
const cLabelList g_LblCoordKind4 = {"配置位置からの相対座標", "相対座標", "絶対座標", "画面座標", ""};
// Lacks the first entry of g_LblCoordKind4, so every kind is one lower: 絶対座標 is 1 here and 2
// there.
const cLabelList g_LblCoordKind3 = {"相対座標", "絶対座標", "画面座標", ""};
const cLabelList g_LblRotation = {"右回り", "左回り", "左向きなら右回り、右向きなら左回り",
                                  "左向きなら左回り、右向きなら右回り", ""};
const cLabelList g_LblTurn = {"左を向く",
                              "右を向く",
                              "ターゲットがいる方を向く",
                              "ターゲットがいる方の逆を向く",
                              "最後にブロックが当たった方を向く",
                              "最後にブロックが当たった方の逆を向く",
                              ""};
const cLabelList g_LblSpeedTimeDistance = {"時間と速度を指定", "時間と距離を指定", "速度と距離を指定", ""};
const cLabelList g_LblTimeOrSpeed = {"時間を指定", "速度を指定", ""};
const cLabelList g_LblJumpHeight = {"高さがキーで調節できない", "高さがキーで調節できる(主人公のみ有効)",
                                    "慣性移動速度に応じて高さを決定(主人公のみ有効)", ""};
const cLabelList g_LblDistanceUnit = {"(hbl)で指定", "(dot)で指定", ""};

// Copies labels until the first empty one, keeping their indices. Trailing empty entries drop out,
// so the twelve entries of g_LblGiant give ten names. A list without a terminator is copied to its
// end, but g_LblConditionKind gives no names at all because its first entry is empty.
std::vector<std::string> LabelsUpToTerminator(const cLabelList& list) {
  std::vector<std::string> names;
  for (const std::string& label : list) {
    if (label.empty()) break;
    names.push_back(label);
  }
  return names;
}

namespace {

// Bound shared by both status tables, used for value ranges and change ranges alike, so editing it
// moves them together.
constexpr int32_t kBig = 999999;

// Holds the same labels as g_LblOffOn but is a separate list; the state flags below read this one,
// so an edit to g_LblOffOn does not reach them.
const cLabelList kOffOnValues = {"OFF", "ON", ""};

}  // namespace

// Rows are filled by position, and all columns after the name are int32_t, so swapped numbers
// still compile. A missing row compiles too and leaves an empty definition at the end, while one
// row too many is an error. The second pair of bounds reaches below zero even where the value
// cannot: HP runs from 0 to 999999, its change from -999999 to 999999.
const std::array<cStatusDef, kCharaStatusCount> g_CharaStatusDefs = {{
    {"キャラ変数", -kBig, kBig, -kBig, kBig, 0, 0, 1},
    {"HP", 0, kBig, -kBig, kBig, 0, 1, 1},
    {"SP", 0, kBig, -kBig, kBig, 0, 1, 1},
    {"最大HP", 0, kBig, -kBig, kBig, 0, 0, 1},
    {"最大SP", 0, kBig, -kBig, kBig, 0, 0, 1},
    {"キャラID", 0, 99, -99, 99, 0, 0, 0},
    {"Z座標", 0, 8, -8, 8, 0, 0, 0},
    {"マーク番号", 0, 119, -121, 119, 0, 0, 0},
    {"視界範囲(hbl)", 0, 40, -40, 40, 0, 0, 1},
    {"体当たりの威力", -kBig, kBig, -kBig, kBig, 0, 0, 1},
    {"体当たりの衝撃", -20, 20, -20, 20, 0, 0, 1},
    {"防御力", 0, kBig, -kBig, kBig, 0, 0, 1},
    {"衝撃耐性", 0, 20, -20, 20, 0, 0, 1},
    {"止まりやすさ", 0, 200, -200, 200, 0, 0, 1},
    {"倒したら獲得するスコア", -kBig, kBig, -kBig, kBig, 0, 0, 1},
}};

// The time row allows 0 to 999 with changes of -999 to 999, enough to go from either end to the
// other in one step. The scroll speeds are signed, and their two ranges are equal.
const std::array<cStatusDef, kSystemStatusCount> g_SystemStatusDefs = {{
    {"時間", 0, 999, -999, 999, 0, 0, 1},
    {"横スクロール速度", -480, 480, -480, 480, 0, 0, 1},
    {"縦スクロール速度", -480, 480, -480, 480, 0, 0, 1},
    {"スコア", 0, kBig, -kBig, kBig, 0, 0, 1},
    {"残り人数", 0, 99, -99, 99, 0, 0, 1},
}};

// Each row has m_nMax - m_nMin + 1 value names: 飛行 runs from 0 to 3 with four, 巨大化 from 1 to 10
// with ten. A label added to one of these lists therefore needs the row's maximum raised as well.
// 巨大化 starts at 1, so a name's index there is the value minus m_nMin.
const std::array<cStateFlagDef, kStateFlagCount> g_StateFlagDefs = {{
    {"消滅", 0, 0, 0, LabelsUpToTerminator(g_LblOn)},
    {"透明", 0, 1, 0, LabelsUpToTerminator(kOffOnValues)},
    {"向き固定", 0, 1, 0, LabelsUpToTerminator(kOffOnValues)},
    {"飛行", 0, 3, 0, LabelsUpToTerminator(g_LblFlying)},
    {"無敵", 0, 2, 0, LabelsUpToTerminator(g_LblInvincible)},
    {"巨大化", 1, 10, 1, LabelsUpToTerminator(g_LblGiant)},
    {"オートスクロールとシンクロ", 0, 1, 0, LabelsUpToTerminator(kOffOnValues)},
}};

// Both elements take the member defaults: no name, a range of 0 to 0 and no value names.
const std::array<cStateFlagDef, 2> g_SpareStateFlagDefs = {};
