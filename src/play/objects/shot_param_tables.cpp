/*
 * Flat lookup tables for the shot formations and movements, addressed by position alone: entry
 * times three plus the parameter number, so the distance of formation 5 sits at index 15. Leaving
 * out one kNone would shift the rows after it onto the wrong parameters.
 */
#include "play/objects/shot_param_tables.h"

namespace {
const cEffectParamDef kNone{"", 0, 0, 0};
}  // namespace

const std::vector<cEffectParamDef> g_FormationParamDefs = {
    {"間隔(hbl)", 0, 40, 0},
    kNone,
    kNone,  // 直進A
    {"間隔(hbl)", 0, 40, 0},
    kNone,
    kNone,  // 直進B
    {"角度", 0, 180, 30},
    kNone,
    kNone,  // 拡散
    {"間隔(hbl)", 0, 40, 0},
    {"列の数", 1, 50, 1},
    {"列の間隔(hbl)", 0, 40, 0},  // 落雷
    kNone,
    kNone,
    kNone,  // 爆発
    {"距離(hbl)", 0, 40, 6},
    kNone,
    kNone,  // 包囲
};

// Ten entries of three rows; movement 8, for example, has its wave rows at 24 to 26.
const std::vector<cEffectParamDef> g_ShotMoveParamDefs = {
    kNone,
    kNone,
    kNone,
    {"軌道変更(hbl)", 0, 40, 0},
    kNone,
    kNone,
    {"軌道変更(hbl)", 0, 40, 0},
    {"対象勢力", 0, 7, 0},
    kNone,
    {"軌道変更(hbl)", 0, 40, 0},
    kNone,
    kNone,
    {"誘導開始(hbl)", 0, 40, 0},
    {"誘導終了(hbl)", 0, 999, 999},
    kNone,
    {"誘導開始(hbl)", 0, 40, 0},
    {"誘導終了(hbl)", 0, 999, 999},
    {"対象勢力", 0, 7, 0},
    {"誘導開始(hbl)", 0, 40, 0},
    {"誘導終了(hbl)", 0, 999, 999},
    kNone,
    {"誘導開始(hbl)", 0, 40, 0},
    {"誘導終了(hbl)", 0, 999, 999},
    {"対象勢力", 0, 7, 0},
    {"波の最大(hbl)", 0, 100, 4},
    {"波の速度", 0, 100, 4},
    {"開始角度", 0, 359, 0},
    {"軌道変更(hbl)", 0, 40, 0},
    kNone,
    kNone,
};
