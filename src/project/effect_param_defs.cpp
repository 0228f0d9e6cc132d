/*
 * Builds the tables that describe the effect kinds and looks up parameter definitions in them.
 * Names and notes are lists without a kind 0, while the definitions lie in one flat table per
 * effect family, five cells to a kind, starting with an empty row for kind 0. The tables are
 * filled once during static initialisation, and both public lookups go through ParamDefAt, which
 * answers with the shared empty definition when the kind or parameter is out of range. Character
 * and screen effects number their kinds separately, so a kind number means nothing without its
 * family.
 */
#include "project/effect_param_defs.h"

namespace {
using D = cEffectParamDef;

// Fills the unused cells and is also what failed lookups refer to. It must stay above the tables,
// which copy it while they are built.
const D kNone;
// p0 of every kind: the running time in tenths of a second.
D RunTime(int16_t def) { return D("実行時間(1/10s)", 1, 9999, def); }

// Sixteen names and the closing empty string. Kind 0 has no name, so kind 6 (点滅) is found at index
// 5.
std::vector<std::string> BuildCharaEffectNames() {
  return {"破裂",   "分割（横）", "分割（縦）", "波（横）", "波（縦）", "点滅",
          "回転A",  "回転B",      "回転（奥）", "円",       "拡大",     "レンズ",
          "色変化", "半透明",     "モザイク",   "ぼかし",   ""};
}

// One note per name, in the same order, so a kind inserted in one list must be inserted in the
// other. Each note has two lines, with Direct3D on and with it off; the plain text leaves both
// without a remark.
std::vector<std::string> BuildCharaEffectNotes() {
  const std::string plain = "Direct3D有効時：\nDirect3D無効時：";
  const std::string bitSlow = "Direct3D有効時：やや遅い\nDirect3D無効時：やや遅い";
  return {plain,
          plain,
          plain,
          bitSlow,
          bitSlow,
          "Direct3D有効時：速い\nDirect3D無効時：速い",
          "Direct3D有効時：回転Aと回転Bは同じ\nDirect3D無効時：巨大キャラには実行速度重視",
          "Direct3D有効時：回転Aと回転Bは同じ\nDirect3D無効時：やや遅い。巨大キャラには描画精度重視",
          plain,
          bitSlow,
          plain,
          "Direct3D有効時：遅過ぎ\nDirect3D無効時：遅い",
          "Direct3D有効時：\nDirect3D無効時：画面が8bit色→精度悪い、16bit色以上→やや遅い",
          "Direct3D有効時：\nDirect3D無効時：画面が8bit色→精度悪い、16bit色以上→遅過ぎ",
          "Direct3D有効時：遅い\nDirect3D無効時：画面が16bit色以上だと遅い",
          "Direct3D有効時：遅い\nDirect3D無効時：画面が16bit色以上でのみ有効。遅い",
          ""};
}

// A cell's place is its meaning: kind 4, p3 is at 4 × 5 + 3 = 23, the number of waves. Each row
// must keep five cells, padded with kNone, because one missing cell would shift every later kind.
// The kind numbers at the right do not always stand on a row's last cell: the one for kind 9 is on
// its third, and the two kNone after it still belong to kind 9.
std::vector<D> BuildCharaEffectParamDefs() {
  // Definitions shared by several kinds. A kind with other limits writes its own: kinds 1 to 3
  // allow positions up to 999, kind 9 up to 9999.
  const D startPos("開始位置(dot)", 0, 999, 0), endPos("終了位置(dot)", 0, 999, 32);
  const D split("分割数", 2, 16, 4);
  const D startWidth("開始幅(dot)", 0, 999, 0), endWidth("終了幅(dot)", 0, 999, 32);
  const D waves("波の数", 2, 16, 2), waveRough("波の粗さ(dot)", 1, 4, 2);
  const D startAngle("開始角度", 0, 9999, 0), endAngle("終了角度", 0, 9999, 1440);
  return {
      kNone,
      kNone,
      kNone,
      kNone,
      kNone,  // 0
      RunTime(5),
      startPos,
      endPos,
      kNone,
      kNone,  // 1 破裂
      RunTime(5),
      startPos,
      endPos,
      split,
      kNone,  // 2 分割（横）
      RunTime(5),
      startPos,
      endPos,
      split,
      kNone,  // 3 分割（縦）
      RunTime(5),
      startWidth,
      endWidth,
      waves,
      waveRough,  // 4 波（横）
      RunTime(5),
      startWidth,
      endWidth,
      waves,
      waveRough,  // 5 波（縦）
      RunTime(10),
      D("点滅間隔(1/60s)", 1, 9999, 2),
      kNone,
      kNone,
      kNone,  // 6 点滅
      RunTime(10),
      startAngle,
      endAngle,
      kNone,
      kNone,  // 7 回転A
      RunTime(10),
      startAngle,
      endAngle,
      kNone,
      kNone,  // 8 回転B
      RunTime(10),
      D("開始位置(dot)", 0, 9999, 0),
      D("終了位置(dot)", 0, 9999, 256),  // 9 回転（奥）
      kNone,
      kNone,
      RunTime(5),
      D("開始半径(dot)", 0, 32, 32),
      D("終了半径(dot)", 0, 32, 0),  // 10 円
      D("円の粗さ(dot)", 1, 4, 2),
      kNone,
      RunTime(10),
      D("開始幅(dot)", 0, 320, 32),
      D("終了幅(dot)", 0, 320, 64),
      kNone,
      kNone,  // 11 拡大
      RunTime(10),
      D("開始距離", 0, 100, 100),
      D("終了距離", 0, 100, 5),  // 12 レンズ
      D("ズレX(dot)", -16, 16, 0),
      D("ズレY(dot)", -16, 16, 0),
      RunTime(10),
      D("開始合成度", 1, 4, 1),
      D("終了合成度", 1, 4, 1),
      D("色", 16, 207, 16),  // 13 色変化
      kNone,
      RunTime(10),
      D("点滅間隔(1/60s)", 1, 9999, 9999),
      kNone,
      kNone,
      kNone,  // 14 半透明
      RunTime(10),
      D("開始強度", 1, 16, 1),
      D("終了強度", 1, 16, 8),
      kNone,
      kNone,  // 15 モザイク
      RunTime(10),
      D("開始強度", 1, 4, 1),
      D("終了強度", 1, 4, 4),
      kNone,
      kNone,  // 16 ぼかし
  };
}

// Thirteen names and the closing empty string. Some names also occur among the character effects
// under another number: 点滅 is kind 8 here and kind 6 there.
std::vector<std::string> BuildScrEffectNames() {
  return {"移動", "振動（横）", "振動（縦）", "分割（横）", "分割（縦）", "波（横）", "波（縦）",
          "点滅", "回転",       "円",         "拡大",       "レンズ",     "モザイク", ""};
}

// Kept in step with the screen names, index k - 1 for kind k.
std::vector<std::string> BuildScrEffectNotes() {
  const std::string plain = "Direct3D有効時：\nDirect3D無効時：";
  const std::string bitSlow = "Direct3D有効時：やや遅い\nDirect3D無効時：やや遅い";
  return {plain,
          plain,
          plain,
          plain,
          plain,
          bitSlow,
          bitSlow,
          "Direct3D有効時：速い\nDirect3D無効時：速い",
          "Direct3D有効時：\nDirect3D無効時：遅い",
          bitSlow,
          "Direct3D有効時：\nDirect3D無効時：やや遅い",
          "Direct3D有効時：遅過ぎ\nDirect3D無効時：遅過ぎ",
          "Direct3D有効時：遅過ぎ\nDirect3D無効時：画面が16bit色以上だと遅過ぎ",
          ""};
}

// The cell order is relied on by cScreenEffectAnim::Prepare. To reverse an effect it exchanges p1
// with p3 and p2 with p4 for kind 1, and p1 with p2 for kinds 4 to 13 except 8, so start and end
// values must keep these places.
std::vector<D> BuildScrEffectParamDefs() {
  // Every screen kind starts from 10 tenths, one second; among the character kinds, 1 to 5 and 10
  // start from 5.
  const D rt = RunTime(10);
  const D startAngle("開始角度", 0, 9999, 0), endAngle("終了角度", 0, 9999, 1440);
  return {
      kNone,
      kNone,
      kNone,
      kNone,
      kNone,  // 0
      rt,
      D("開始座標X(dot)", -640, 640, 0),
      D("開始座標Y(dot)", -480, 480, 0),  // 1 移動
      D("終了座標X(dot)", -640, 640, 640),
      D("終了座標Y(dot)", -480, 480, 0),
      rt,
      D("振動幅(dot)", 1, 640, 4),
      D("振動回数", 1, 9999, 4),
      kNone,
      kNone,  // 2 振動（横）
      rt,
      D("振動幅(dot)", 1, 480, 4),
      D("振動回数", 1, 9999, 4),
      kNone,
      kNone,  // 3 振動（縦）
      rt,
      D("開始位置(dot)", 0, 640, 0),
      D("終了位置(dot)", 0, 640, 640),  // 4 分割（横）
      D("分割数", 2, 240, 15),
      kNone,
      rt,
      D("開始位置(dot)", 0, 480, 0),
      D("終了位置(dot)", 0, 480, 480),  // 5 分割（縦）
      D("分割数", 2, 320, 20),
      kNone,
      rt,
      D("開始幅(dot)", 0, 640, 0),
      D("終了幅(dot)", 0, 640, 640),  // 6 波（横）
      D("波の数", 2, 240, 4),
      D("波の粗さ(dot)", 1, 48, 8),
      rt,
      D("開始幅(dot)", 0, 480, 0),
      D("終了幅(dot)", 0, 480, 480),  // 7 波（縦）
      D("波の数", 2, 320, 4),
      D("波の粗さ(dot)", 1, 64, 10),
      rt,
      D("点滅間隔(1/60s)", 1, 9999, 10),
      kNone,
      kNone,
      kNone,  // 8 点滅
      rt,
      startAngle,
      endAngle,
      kNone,
      kNone,  // 9 回転
      rt,
      D("開始半径(dot)", 0, 640, 640),
      D("終了半径(dot)", 0, 640, 0),  // 10 円
      D("円の粗さ(dot)", 1, 48, 8),
      kNone,
      rt,
      D("開始幅(dot)", 0, 6400, 640),
      D("終了幅(dot)", 0, 6400, 1280),
      kNone,
      kNone,  // 11 拡大
      rt,
      D("開始距離", 0, 1500, 1500),
      D("終了距離", 0, 1500, 5),  // 12 レンズ
      D("ズレX(dot)", -320, 320, 0),
      D("ズレY(dot)", -240, 240, 0),
      rt,
      D("開始強度", 1, 240, 1),
      D("終了強度", 1, 240, 60),
      kNone,
      kNone,  // 13 モザイク
  };
}

const cEffectParamDef& ParamDefAt(const std::vector<cEffectParamDef>& table, int32_t kind, int32_t param) {
  // The parameter needs its own check: kind 3 with parameter 5 would give index 20, which is p0 of
  // kind 4. Negative numbers are turned away before the casts to an unsigned type.
  if (kind < 0 || param < 0 || param >= kEffectParamsPerKind) return kNone;
  size_t index = static_cast<size_t>(kind) * kEffectParamsPerKind + static_cast<size_t>(param);
  // The table's size limits the kind: the character table has 17 × 5 = 85 cells, so kind 17 starts
  // at 85 and gets the empty definition. Either result has static storage, so the reference stays
  // valid while the program runs.
  return index < table.size() ? table[index] : kNone;
}
}  // namespace

// Built in this order before the program's entry runs; never changed after.
const std::vector<std::string> g_CharaEffectNames = BuildCharaEffectNames();
const std::vector<std::string> g_CharaEffectNotes = BuildCharaEffectNotes();
// Other files' static initialisers must not read these tables, since the order of initialisation
// between files is not fixed.
const std::vector<cEffectParamDef> g_CharaEffectParamDefs = BuildCharaEffectParamDefs();
const std::vector<std::string> g_ScrEffectNames = BuildScrEffectNames();
const std::vector<std::string> g_ScrEffectNotes = BuildScrEffectNotes();
const std::vector<cEffectParamDef> g_ScrEffectParamDefs = BuildScrEffectParamDefs();

// Kind 14 is valid here, but falls outside the shorter screen table.
const cEffectParamDef& CharaEffectParamDef(int32_t kind, int32_t param) {
  return ParamDefAt(g_CharaEffectParamDefs, kind, param);
}

const cEffectParamDef& ScrEffectParamDef(int32_t kind, int32_t param) {
  return ParamDefAt(g_ScrEffectParamDefs, kind, param);
}
