// Arrangements: the settings each command kind offers for change, and the
// change itself, applied to a command definition before it runs.
#include <atomic>
#include <cstdint>
#include <limits>

#include "core/checked.h"
#include "core/log.h"
#include "core/stored_ints.h"
#include "flows/code/code_eval.h"
#include "flows/commands/command_routines.h"
#include "flows/commands/param_desc.h"
#include "flows/conditions.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/objects/shot_param_tables.h"
#include "play/stage_run.h"
#include "project/command_data.h"
#include "project/command_kinds.h"
#include "project/save_data.h"

// Labels and limits by command kind, then by descriptor index. It is empty until
// BuildParamDescTable runs; ApplyArrangement recognises that by the outer size.
std::vector<std::vector<cParamDesc>> g_ParamDescTable;

namespace {

// Where a setting is stored. Shot members are those shot_def.h reads for the
// setting, with its widening (some bytes are read unsigned).
struct cSetting {
  // Selects which of the fields below is in use; the others stay at their defaults. kShot8 and
  // kShot8U both use shot8 and differ only in how Read widens the byte.
  enum eWhere : uint8_t { kNone, kParam, kMove16, kShot8, kShot8U, kShot16, kShot32 };
  eWhere where = kNone;
  int32_t param = 0;
  // Pointers to members name a field without naming an object, so one shared row serves every
  // command definition of its kind.
  int16_t cEdMove::*move16 = nullptr;
  int8_t cEdShot::*shot8 = nullptr;
  int16_t cEdShot::*shot16 = nullptr;
  int32_t cEdShot::*shot32 = nullptr;
};

// With kNone, Read returns false and Write does nothing, so the row has a label and limits but no
// effect.
cSetting None() { return {}; }
cSetting Param(int32_t p) {
  cSetting s;
  s.where = cSetting::kParam;
  s.param = p;
  return s;
}
cSetting Move16(int16_t cEdMove::*m) {
  cSetting s;
  s.where = cSetting::kMove16;
  s.move16 = m;
  return s;
}
cSetting Shot8(int8_t cEdShot::*m, bool unsignedRead = false) {
  cSetting s;
  s.where = unsignedRead ? cSetting::kShot8U : cSetting::kShot8;
  s.shot8 = m;
  return s;
}
cSetting Shot16(int16_t cEdShot::*m) {
  cSetting s;
  s.where = cSetting::kShot16;
  s.shot16 = m;
  return s;
}
cSetting Shot32(int32_t cEdShot::*m) {
  cSetting s;
  s.where = cSetting::kShot32;
  s.shot32 = m;
  return s;
}

// One descriptor: label and limits are copied to g_ParamDescTable, while the setting stays here
// for Read and Write. An arrangement names its row by position in the kind's list.
struct cDescRow {
  const char* label;
  int32_t min;
  int32_t max;
  cSetting setting;
};

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kValueMax = kCodeValueMax;

// The three formation settings and the count, as the shot and the summons share them.
cDescRow Formation(int32_t i) {
  static const char* const labels[] = {"フォーメーション固有1", "フォーメーション固有2",
                                       "フォーメーション固有3"};
  // i runs from 0 to 2. The first setting is a 16-bit member, the other two are bytes read
  // unsigned. The wide upper limit gives way to the formation's own when SettingLimits finds one.
  return {
      labels[i], 0, kIntMax,
      i == 0 ? Shot16(&cEdShot::m_nShot03) : Shot8(i == 1 ? &cEdShot::m_nShot24 : &cEdShot::m_nShot26, true)};
}
cDescRow Count(const char* label) { return {label, 1, 127, Shot8(&cEdShot::m_nShot01, true)}; }
cDescRow Side() { return {"勢力", 0, 7, Shot8(&cEdShot::m_nShot23)}; }
cDescRow ZLayer() { return {"Z座標", 0, 7, Shot8(&cEdShot::m_nShot20)}; }
cDescRow Power() { return {"威力", -kValueMax, kValueMax, Shot32(&cEdShot::m_nShot47)}; }
cDescRow Impact() { return {"衝撃", -20, 20, Shot8(&cEdShot::m_nShot49)}; }
cDescRow SummonOffsetX() { return {"召喚位置のズレX(dot)", -640, 640, Shot16(&cEdShot::m_nShot13)}; }
cDescRow SummonOffsetY() { return {"召喚位置のズレY(dot)", -640, 640, Shot16(&cEdShot::m_nShot15)}; }
// The summons' lifetime descriptor reads and writes the member the shot
// calls its range, as the editor's table has it.
cDescRow SummonLifetime() { return {"存在時間(1/10s)", 1, 9999, Shot16(&cEdShot::m_nOffsetX)}; }

// Each block target is followed by its dot part, X before Y. The warp lists both block targets
// first, so it spells out its own rows instead of using these.
std::vector<cDescRow> MoveTargets() {
  return {{"目標X(bl)", -640, 640, Move16(&cEdMove::m_nTargetBlockX)},
          {"目標X(dot)", -640, 640, Move16(&cEdMove::m_nTargetDotX)},
          {"目標Y(bl)", -640, 640, Move16(&cEdMove::m_nTargetBlockY)},
          {"目標Y(dot)", -640, 640, Move16(&cEdMove::m_nTargetDotY)}};
}

// Row order is part of the contract with SettingLimits, which finds rows by number: formation
// settings start at 2 for the shot and summoned characters, at 0 for blocks and at 1 for items,
// and the shot's movement settings start at 15. Inserting or moving a row before them means
// changing those numbers too, and it shifts what existing arrangements point at.
std::vector<cDescRow> KindRows(int32_t kind) {
  switch (kind) {
    case kCmdStraightMove:
    case kCmdChargeMove: {
      std::vector<cDescRow> rows = MoveTargets();
      rows.push_back({"角度", -7200, 7200, Move16(&cEdMove::m_nAngle)});
      rows.push_back({"分身値による増加角度", -7200, 7200, Move16(&cEdMove::m_nAngleStep)});
      return rows;
    }
    case kCmdHomingMove: {
      // The two homing rows come first, so the shared targets are descriptors 2 to 5 here but 0 to
      // 3 for the straight and charge moves.
      std::vector<cDescRow> rows = {
          {"誘導性能の悪さ", 0, 10, Move16(&cEdMove::m_nRadius)},
          {"分身値による増加誘導性能の悪さ", 0, 10, Move16(&cEdMove::m_nRadiusStep)}};
      for (const cDescRow& r : MoveTargets()) rows.push_back(r);
      return rows;
    }
    case kCmdShot:
      return {{"グラフィック", 1, 120, Shot16(&cEdShot::m_nPicture)},
              ZLayer(),
              Formation(0),
              Formation(1),
              Formation(2),
              Count("発射数"),
              {"発射数に対する分身数", 0, 20, Shot8(&cEdShot::m_nShotCount, true)},
              {"角度のズレ", -7200, 7200, Shot16(&cEdShot::m_nAngle)},
              {"分身値による角度のズレ", -7200, 7200, Shot16(&cEdShot::m_nAngleStep)},
              {"分散角度", 0, 180, Shot16(&cEdShot::m_nSpread)},
              {"発射位置のズレX(dot)", -640, 640, Shot16(&cEdShot::m_nShot13)},
              {"分身値による発射位置のズレX(dot)", -640, 640, Shot16(&cEdShot::m_nShot14)},
              {"発射位置のズレY(dot)", -640, 640, Shot16(&cEdShot::m_nShot15)},
              {"分身値による発射位置のズレY(dot)", -640, 640, Shot16(&cEdShot::m_nShot16)},
              Side(),
              {"移動タイプ固有1", 0, kIntMax, Shot16(&cEdShot::m_nShot28)},
              {"移動タイプ固有2", 0, kIntMax, Shot16(&cEdShot::m_nShot48)},
              {"移動タイプ固有3", 0, kIntMax, Shot8(&cEdShot::m_bHoming, true)},
              {"速度", -200, 200, Shot16(&cEdShot::m_nSpeed)},
              {"分身値による増加速度", -200, 200, Shot16(&cEdShot::m_nSpeedStep)},
              {"加速度", -200, 200, Shot16(&cEdShot::m_nShot33)},
              {"分身値による増加加速度", -200, 200, Shot16(&cEdShot::m_nShot34)},
              {"飛距離(hbl)", 0, 64, Shot16(&cEdShot::m_nOffsetX)},
              {"分身値による増加飛距離", -40, 40, Shot16(&cEdShot::m_nOffsetXStep)},
              {"存在時間(1/10s)", 1, 999, Shot16(&cEdShot::m_nOffsetY)},
              {"分身値よる増加存在時間", -99, 99, Shot16(&cEdShot::m_nOffsetYStep)},
              {"消滅値", 1, 9, Shot8(&cEdShot::m_nShot46)},
              Power(),
              Impact()};
    case kCmdSword:
      // All four rows live in cEdShot, so a sword command without a shot definition reads and
      // writes nothing.
      return {Side(), ZLayer(), Power(), Impact()};
    case kCmdSummonBlock:
      return {Formation(0), Formation(1), Formation(2), Count("数"), SummonOffsetX(), SummonOffsetY()};
    case kCmdSummonChara:
      return {SummonLifetime(), Side(),      Formation(0),    Formation(1),
              Formation(2),     Count("数"), SummonOffsetX(), SummonOffsetY()};
    case kCmdSummonItem:
      return {SummonLifetime(), Formation(0),    Formation(1),   Formation(2),
              Count("数"),      SummonOffsetX(), SummonOffsetY()};
    case kCmdStageClear:
      // Parameter numbers do not follow the row order: descriptor 1 is parameter 6, while
      // descriptor 3 is parameter 3.
      return {{"次のステージの番号", 1, 99, Param(1)},
              {"次のステージの初期位置X(bl)", 0, 999, Param(6)},
              {"次のステージの初期位置Y(bl)", 0, 999, Param(7)},
              {"クリア後のワールドマップの位置X", 0, 999, Param(3)},
              {"クリア後のワールドマップの位置Y", 0, 999, Param(4)}};
    case kCmdMessage:
      return {{"メッセージID", 0, 999, Param(13)},
              {"座標X(bl)", 0, 20, Param(1)},
              {"座標Y(bl)", 0, 15, Param(2)},
              {"表示位置のズレX(dot)", -999, 999, Param(3)},
              {"表示位置のズレY(dot)", -999, 999, Param(4)}};
    case kCmdWarp:
      return {{"距離(hbl)", 0, 64, Move16(&cEdMove::m_nDistance)},
              {"分身値による増加距離(hbl)", -40, 40, Move16(&cEdMove::m_nDistanceStep)},
              {"目標X(bl)", -640, 640, Move16(&cEdMove::m_nTargetBlockX)},
              {"目標Y(bl)", -640, 640, Move16(&cEdMove::m_nTargetBlockY)},
              {"目標Xのズレ(dot)", -640, 640, Move16(&cEdMove::m_nTargetDotX)},
              {"目標Yのズレ(dot)", -640, 640, Move16(&cEdMove::m_nTargetDotY)}};
    case kCmdSetTarget:
      return {{"対象勢力", 0, 7, Param(1)}, {"対象キャラID", 0, 99, Param(9)}};
    case kCmdStatusOperation:
      return {{"乱数の最小値", -kValueMax, kValueMax, Param(8)},
              {"乱数の最大値", -kValueMax, kValueMax, Param(9)}};
    case kCmdVanish:
      return {{"対象勢力", 0, 7, Param(1)}};
    case kCmdChangeGraphic:
      return {{"グラフィック", 1, 119, Param(1)}, {"ズレ", -999, 999, Param(2)}};
    case kCmdEffect:
      return {{"座標X(bl)", 0, 511, Param(2)},
              {"座標Y(bl)", 0, 511, Param(3)},
              {"表示位置のズレX(dot)", -999, 999, Param(4)},
              {"表示位置のズレY(dot)", -999, 999, Param(5)},
              {"表示倍率(%)", 1, 1000, Param(6)}};
    case kCmdShowPicture:
      // The picture is chosen by the command's own list: arranging it changes nothing.
      return {{"ピクチャーID", 0, 999, None()},
              {"座標X(bl)", 0, 511, Param(2)},
              {"座標Y(bl)", 0, 511, Param(3)},
              {"表示位置のズレX(dot)", -999, 999, Param(4)},
              {"表示位置のズレY(dot)", -999, 999, Param(5)},
              {"表示倍率(%)", 1, 1000, Param(7)}};
    case kCmdScreenColor:
      return {
          {"R", 0, 255, Param(0)}, {"G", 0, 255, Param(1)}, {"B", 0, 255, Param(2)}, {"%", 0, 100, Param(3)}};
    case kCmdChangeBackground:
      return {{"背景番号", 1, 8, Param(0)}};
    default:
      // A kind without rows gets an empty list, which makes SettingOf return null and
      // ApplyArrangement stop early.
      return {};
  }
}

// The rows of every kind, made once; BuildParamDescTable copies their labels and limits.
const std::vector<std::vector<cDescRow>>& Rows() {
  // A function-local static is initialised once even when several threads arrive together. The
  // rows are never changed afterwards, so the pointers SettingOf hands out stay valid.
  static const std::vector<std::vector<cDescRow>> rows = [] {
    std::vector<std::vector<cDescRow>> r(kFlowCommandKindCount);
    for (int32_t k = 0; k < kFlowCommandKindCount; ++k) r[static_cast<size_t>(k)] = KindRows(k);
    return r;
  }();
  return rows;
}

// The setting of descriptor `desc` of `kind`; null when there is none.
const cSetting* SettingOf(int32_t kind, int32_t desc) {
  // Both indices are checked without any report; a bad descriptor index has already been reported
  // by ApplyArrangement.
  const auto& rows = Rows();
  if (kind < 0 || kind >= static_cast<int32_t>(rows.size())) return nullptr;
  const auto& list = rows[static_cast<size_t>(kind)];
  if (desc < 0 || desc >= static_cast<int32_t>(list.size())) return nullptr;
  return &list[static_cast<size_t>(desc)].setting;
}

// A command whose definition is missing has nothing to change.
bool Read(const cSetting& s, const cCommandData& c, int32_t& v) {
  // When this returns false, v is left as it was. GetSetting ignores the result, so
  // ApplyArrangement then carries on with its starting 0.
  const cEdMove* m = c.m_pMove.get();
  const cEdShot* d = c.m_pShot.get();
  switch (s.where) {
    case cSetting::kParam:
      v = CheckedAt(c.m_Params, s.param);
      return true;
    case cSetting::kMove16:
      if (!m) return false;
      v = m->*s.move16;
      return true;
    case cSetting::kShot8:
      if (!d) return false;
      v = d->*s.shot8;
      return true;
    case cSetting::kShot8U:
      if (!d) return false;
      // The detour through uint8_t keeps the stored byte from being sign-extended: a byte holding
      // -56 reads as 200.
      v = static_cast<uint8_t>(d->*s.shot8);
      return true;
    case cSetting::kShot16:
      if (!d) return false;
      v = d->*s.shot16;
      return true;
    case cSetting::kShot32:
      if (!d) return false;
      v = d->*s.shot32;
      return true;
    default:
      return false;
  }
}

void Write(const cSetting& s, cCommandData& c, int32_t v) {
  // The mirror of Read: a missing definition or a kNone setting silently drops the value.
  cEdMove* m = c.m_pMove.get();
  cEdShot* d = c.m_pShot.get();
  switch (s.where) {
    case cSetting::kParam:
      CheckedAt(c.m_Params, s.param) = v;
      return;
    case cSetting::kMove16:
      // Every movement row's limits lie within -7200..7200, so a limited value fits in 16 bits.
      if (m) m->*s.move16 = static_cast<int16_t>(v);
      return;
    case cSetting::kShot8:
    case cSetting::kShot8U:
      // One cast serves both byte forms because only the low 8 bits are kept: 200 is stored as -56
      // and Read returns 200 again for kShot8U.
      if (d) d->*s.shot8 = static_cast<int8_t>(v);
      return;
    case cSetting::kShot16:
      if (d) d->*s.shot16 = static_cast<int16_t>(v);
      return;
    case cSetting::kShot32:
      if (d) d->*s.shot32 = v;
      return;
    default:
      return;
  }
}

// The function tables pass value, descriptor and command but no kind, so the kind is built into
// each instance. A descriptor without a row leaves value untouched.
template <int32_t Kind>
void GetSetting(int32_t& value, int32_t desc, cCommandData& command) {
  const cSetting* s = SettingOf(Kind, desc);
  if (s) Read(*s, command, value);
}

template <int32_t Kind>
void SetSetting(int32_t value, int32_t desc, cCommandData& command) {
  if (const cSetting* s = SettingOf(Kind, desc)) Write(*s, command, value);
}

// Movements whose settings the arrangement does not reach.
void GetNothing(int32_t&, int32_t, cCommandData&) {}
// Unlike a null table entry, which ends ApplyArrangement before any descriptor is looked up, this
// pair lets its checks and reports run and then changes nothing.
void SetNothing(int32_t, int32_t, cCommandData&) {}

// The operand of the arrangement; false when its variable does not exist.
bool Operand(const cArrangement& a, cCharaBase* chara, int32_t& x) {
  const int32_t index = CheckedAt(a, kArrangeVar);
  const std::vector<int32_t>* vars = nullptr;
  // Common and stage variables count from 1, so index 0 is refused for them, while a character's
  // variables may be addressed from 0.
  int32_t first = 1;
  switch (CheckedAt(a, kArrangeSource)) {
    case 0:
      vars = &g_SaveData.m_Variables;
      break;
    case 1:
      if (cStageRun* run = RunOf(chara)) vars = &run->m_StageVars;
      break;
    case 2:
      if (chara) vars = &chara->m_Vars;
      first = 0;
      break;
    default:
      break;
  }
  // vars is still null for an unknown source, a stage variable without a run or a character
  // variable without a character; all of these end like a bad index, and ApplyArrangement leaves
  // the command alone.
  if (!vars || index < first || index >= static_cast<int32_t>(vars->size())) return false;
  x = (*vars)[static_cast<size_t>(index)];
  return true;
}

// Limits of a formation or movement setting: those of the definition's
// formation or movement replace the descriptor's.
void SettingLimits(int32_t kind, int32_t desc, const cCommandData& c, int32_t& lo, int32_t& hi) {
  const cEdShot* d = c.m_pShot.get();
  // The formation and movement numbers that choose the limits are stored in the shot definition,
  // so without one lo and hi stay as passed in.
  if (!d) return;
  // Descriptor index of the kind's first formation row, as laid out in KindRows; -1 for a kind
  // that has none.
  int32_t first = -1;
  if (kind == kCmdShot || kind == kCmdSummonChara) first = 2;
  if (kind == kCmdSummonBlock) first = 0;
  if (kind == kCmdSummonItem) first = 1;
  const std::vector<cEffectParamDef>* table = nullptr;
  int32_t entry = 0;
  int32_t count = 0;
  if (first >= 0 && desc >= first && desc < first + kShotParamsPerEntry) {
    table = &g_FormationParamDefs;
    entry = d->m_nFormation;
    count = kShotFormationCount;
  } else if (kind == kCmdShot && desc >= 15 && desc < 15 + kShotParamsPerEntry) {
    // first moves to the movement rows so that the offset below counts from them: descriptor 16
    // becomes setting 1 of the movement.
    first = 15;
    table = &g_ShotMoveParamDefs;
    entry = d->m_nMoveKind;
    count = kShotMovementCount;
  }
  // A formation or movement the editor does not have keeps the descriptor's limits.
  if (!table || entry < 0 || entry >= count) return;
  // The tables are flat, with kShotParamsPerEntry entries for each formation or movement. For a
  // shot with formation 4, descriptor 3 is entry 4 * kShotParamsPerEntry + 1. The table must
  // already be filled for all count entries, since this access is not checked.
  const cEffectParamDef& p = (*table)[static_cast<size_t>(entry * kShotParamsPerEntry + desc - first)];
  lo = p.m_nMin;
  hi = p.m_nMax;
}

}  // namespace

// Indexed by command kind, so the number in each GetSetting must equal its position. A null entry
// marks a kind that ApplyArrangement skips.
const ArrangeGetter g_ArrangeGetters[40] = {
    nullptr,        nullptr,        GetSetting<2>,  GetNothing,     GetNothing,     GetSetting<5>,
    GetSetting<6>,  GetNothing,     nullptr,        nullptr,        nullptr,        GetSetting<11>,
    GetSetting<12>, GetSetting<13>, GetSetting<14>, GetSetting<15>, nullptr,        GetSetting<17>,
    nullptr,        GetSetting<19>, GetSetting<20>, GetSetting<21>, GetSetting<22>, nullptr,
    GetSetting<24>, nullptr,        GetSetting<26>, nullptr,        nullptr,        GetSetting<29>,
    nullptr,        nullptr,        GetSetting<32>, GetSetting<33>, GetSetting<34>, nullptr,
    nullptr,        nullptr,        nullptr,        nullptr};

// Must follow the getters position by position: a value read through one kind's rows has to be
// written back through the same rows.
const ArrangeSetter g_ArrangeSetters[40] = {
    nullptr,        nullptr,        SetSetting<2>,  SetNothing,     SetNothing,     SetSetting<5>,
    SetSetting<6>,  SetNothing,     nullptr,        nullptr,        nullptr,        SetSetting<11>,
    SetSetting<12>, SetSetting<13>, SetSetting<14>, SetSetting<15>, nullptr,        SetSetting<17>,
    nullptr,        SetSetting<19>, SetSetting<20>, SetSetting<21>, SetSetting<22>, nullptr,
    SetSetting<24>, nullptr,        SetSetting<26>, nullptr,        nullptr,        SetSetting<29>,
    nullptr,        nullptr,        SetSetting<32>, SetSetting<33>, SetSetting<34>, nullptr,
    nullptr,        nullptr,        nullptr,        nullptr};
// ApplyArrangement bounds the kind by kFlowCommandKindCount alone before indexing both tables, so
// a new kind needs an entry in each.
static_assert(kFlowCommandKindCount == 40);

// Sizes the table to one list per kind, empty lists included, which is the size ApplyArrangement
// tests for. Running it again writes the same values.
void BuildParamDescTable() {
  const auto& rows = Rows();
  g_ParamDescTable.resize(rows.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    g_ParamDescTable[k].resize(rows[k].size());
    for (size_t i = 0; i < rows[k].size(); ++i)
      g_ParamDescTable[k][i].Set(rows[k][i].label, rows[k][i].min, rows[k][i].max);
  }
}

// Reads the setting, combines it with the operand within the limits and writes it back. The
// command is changed in place, so a second call on the same object works on the already changed
// value.
void ApplyArrangement(cCommandData& command, const cArrangement& a, cCharaBase* chara) {
  // Category 0 holds a flow command kind directly; other categories are translated first. An
  // arrangement made for another kind is skipped, so a list may mix arrangements for several
  // kinds.
  const int32_t kind = command.m_nCategory == 0 ? command.m_nKind : FlowKindOfItemKind(command.m_nKind);
  if (kind < 0 || kind >= kFlowCommandKindCount || CheckedAt(a, kArrangeKind) != kind) return;
  const ArrangeGetter get = g_ArrangeGetters[kind];
  const ArrangeSetter set = g_ArrangeSetters[kind];
  if (!get || !set) return;
  // Catches a call that comes before the table was built. The fault is logged once and the table
  // filled on the spot, so the lookup below has a list for every kind.
  if (g_ParamDescTable.size() != static_cast<size_t>(kFlowCommandKindCount)) {
    static std::atomic<bool> said{false};
    LogLineOnce(said, "arrangements before the descriptor table was built: built now");
    BuildParamDescTable();
  }
  const std::vector<cParamDesc>& descs = g_ParamDescTable[static_cast<size_t>(kind)];
  if (descs.empty()) return;
  const int32_t index = CheckedAt(a, kArrangeDesc);
  // The lookup comes before the range test on purpose: CheckedAt does the reporting, and the test
  // then only has to leave.
  const cParamDesc& desc = CheckedAt(descs, index);
  // A bad descriptor was reported (the program closes); nothing is changed meanwhile.
  if (index < 0 || index >= static_cast<int32_t>(descs.size())) return;

  int32_t v = 0;
  get(v, index, command);
  int32_t x = 0;
  // Nothing has been written up to here, so a missing variable leaves the setting exactly as it
  // was, not even limited.
  if (!Operand(a, chara, x)) return;
  // The descriptor's limits come first, and SettingLimits may replace them. They also bind a value
  // no operation changed: a shot speed stored as 250 comes back as 200 after an unknown operation.
  int32_t lo = desc.m_nMin;
  int32_t hi = desc.m_nMax;
  SettingLimits(kind, index, command, lo, hi);
  // Division by 0 and an unknown operation leave the value, still limited.
  if (!ApplyStoredOperator(v, x, CheckedAt(a, kArrangeOp), lo, hi)) ClampInPlace(v, lo, hi);
  set(v, index, command);
}

// Applied in list order. Two arrangements of the same setting build on each other, the second
// starting from the first one's limited result, so their order matters.
void ApplyArrangementsOfList(cPlayContext&, cCommandData& command, cCharaBase* chara, cFlowInstance& flow) {
  for (const cArrangement& a : flow.m_Arrangements) ApplyArrangement(command, a, chara);
}

void ApplyArrangementsOfChara(cPlayContext&, cCommandData& command, cCharaBase* chara) {
  // front() on an empty list is undefined, so without a player there are no item arrangements to
  // apply.
  if (g_Players.empty()) return;
  // The arrangements come from the first player's items, whoever chara is; chara only supplies the
  // operand's variables and the stage run.
  for (const cItemArrangement& a : g_Players.front().m_ItemArrangements)
    ApplyArrangement(command, a.m_Command.m_Params, chara);
}
