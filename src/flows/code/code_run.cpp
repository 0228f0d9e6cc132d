/*
 * Runs a code text for a character by giving the evaluator an environment bound to the save data,
 * the stage data, the stage run and the characters. ExecuteCode clears the error flag, remembers
 * HP and SP, and lets EvaluateCode call back into that environment. Status tokens carry an owner
 * index into a list the environment builds as it goes, so a token only has meaning for the
 * environment that resolved it. Reads fill in a token's value and limits, and writes go straight
 * into the live data, so nothing here takes back a write made before a later error.
 */
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "core/checked.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/random.h"
#include "flows/code/code_eval.h"
#include "flows/code/execute_code.h"
#include "flows/conditions.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/stage_run.h"
#include "project/save_data.h"
#include "project/stage_data.h"

namespace {

// Width in bytes and range of a character status of the language (v1..v8,
// then hp .. getsc); hp and sp take the owner's maximum when read.
struct cStatusShape {
  int32_t width;
  int32_t min;
  int32_t max;
};
constexpr int32_t kMax = kCodeValueMax;
// Indexed by the token's status index, in the order of the status numbers from kStatusHp on. The
// limits also make the narrowing casts in WriteCharaStatus lossless: one-byte statuses stay within
// -20..99, two-byte ones within 0..200.
constexpr cStatusShape kCharaShapes[] = {
    {4, -kMax, kMax}, {4, -kMax, kMax}, {4, -kMax, kMax}, {4, -kMax, kMax},
    {4, -kMax, kMax}, {4, -kMax, kMax}, {4, -kMax, kMax}, {4, -kMax, kMax},  // v1..v8
    {4, 0, 0},        {4, 0, 0},                                             // hp, sp: 0..maximum
    {4, 1, kMax},     {4, 1, kMax},                                          // mhp, msp
    {1, 0, 99},       {1, 0, 7},        {2, 0, 119},      {1, 0, 40},        // cid, z, mark, sight
    {4, -kMax, kMax}, {1, -20, 20},     {4, 0, kMax},     {1, 0, 20},        // power, imp, def, impd
    {2, 0, 200},      {4, -kMax, kMax},                                      // stop, getsc
};
constexpr int32_t kFirstNamedStatus = 8;  // "hp"
static_assert(sizeof(kCharaShapes) / sizeof(kCharaShapes[0]) == 22);

constexpr cStatusShape kSystemShapes[] = {
    {4, 0, 999}, {4, -480, 480}, {4, -480, 480}, {4, 0, kMax}, {4, 0, 99},  // time .. life
};

// The code language's status index as the status number conditions use.
int32_t StatusNumber(int32_t index) {
  // Indices 0 to 7 share one status number, and the variable meant travels separately as index +
  // 1. Index 10 (mhp) gives kStatusHp + 2.
  return index < kFirstNamedStatus ? int32_t{kStatusCharaVar} : index - kFirstNamedStatus + kStatusHp;
}

// Holds borrowed character pointers, so it must not outlive the evaluation it was made for.
class cCharaCodeEnv : public cCodeEnv {
 public:
  explicit cCharaCodeEnv(cCharaBase* chara) : chara_(chara), run_(RunOf(chara)) {}

  bool ResolveOwner(int32_t object, int32_t& owner) override {
    cCharaBase* c = nullptr;
    switch (object) {
      case kCodeObjectMy:
        c = chara_;
        break;
      case kCodeObjectTarget:
        // A missing target stops the evaluation; a missing running character or hero instead
        // returns true with owner -1.
        if (!chara_ || !chara_->m_pTarget) return false;
        c = chara_->m_pTarget;
        break;
      case kCodeObjectHero:
        c = g_Players.empty() ? nullptr : &g_Players.front();
        break;
      default:
        break;
    }
    owner = -1;
    if (!c) return true;
    // A character already listed keeps its index, so the running character and the first hero
    // share one owner when they are the same object.
    for (size_t i = 0; i < owners_.size(); ++i)
      if (owners_[i] == c) owner = static_cast<int32_t>(i);
    if (owner < 0) {
      owner = static_cast<int32_t>(owners_.size());
      owners_.push_back(c);
    }
    return true;
  }

  void ResolveVariable(cCodeToken& t) override {
    int32_t* slot = Slot(t, true);
    // Without a slot, as for a stage variable when there is no stage run, the token reads 0. Width
    // and limits keep the token's defaults.
    t.m_nValue = slot ? *slot : 0;
  }

  void ResolveCharaStatus(cCodeToken& t) override {
    const cCharaBase& c = *Owner(t);
    const cStatusShape& s = kCharaShapes[t.m_nIndex];
    t.m_nWidth = s.width;
    t.m_nMin = s.min;
    t.m_nMax = s.max;
    // These limits are taken when the token is made: with 50 maximum HP, assigning 80 to hp
    // reaches Write as 50.
    if (t.m_nIndex == kFirstNamedStatus) t.m_nMax = c.m_CharaData.m_nHitPoints;
    if (t.m_nIndex == kFirstNamedStatus + 1) t.m_nMax = c.m_CharaData.m_nSkillPoints;
    int32_t value = 0;
    // Variables count from 1: v1 has index 0 and is stored in m_Vars[1], matching
    // WriteCharaStatus.
    ReadCharaStatus(c, StatusNumber(t.m_nIndex), t.m_nIndex + 1, value);
    t.m_nValue = value;
  }

  void ResolveSystemStatus(cCodeToken& t) override {
    const cStatusShape& s = kSystemShapes[t.m_nIndex];
    t.m_nMin = s.min;
    t.m_nMax = s.max;
    int32_t value = 0;
    if (!ReadSystemStatus(run_, t.m_nIndex, value)) value = 0;
    // Unlimited lives read 0 and stay unlimited when assigned.
    if (t.m_nIndex == kSystemLives && value == kUnlimitedLives) {
      value = 0;
      // With both limits equal, limiting any assigned value gives kUnlimitedLives again, so
      // assigning 5 does not end unlimited lives.
      t.m_nMin = t.m_nMax = kUnlimitedLives;
    }
    t.m_nValue = value;
  }

  void Write(const cCodeToken& t, int32_t v) override {
    if (t.m_nKind == kCodeVariable) {
      if (int32_t* slot = Slot(t, false)) *slot = v;
    } else if (t.m_nKind == kCodeCharaStatus) {
      WriteCharaStatus(*Owner(t), t.m_nIndex, v);
    } else if (t.m_nKind == kCodeSystemStatus) {
      WriteSystemStatus(t.m_nIndex, v);
    }
  }

  int32_t Random(int32_t lo, int32_t hi) override { return RandRange(lo, hi); }
  void ErrorBox(const std::string& text) override { ErrorBoxPrintf("%s", text.c_str()); }
  void DebugErrorBox(const std::string& text) override { DebugErrorBoxPrintf("%s", text.c_str()); }
  void BadIndex(int32_t index, int32_t count) override {
    ReportBadIndex('V', index, count, static_cast<int>(sizeof(cCodeToken)));
  }
  void Log(const std::string& text) override {
    // A text run every tick would repeat its line every tick.
    static thread_local std::set<std::string> said;
    // The set is never emptied, so each text is logged once per thread for the life of that
    // thread.
    if (said.insert(text).second) LogLine(text);
  }

 private:
  // The index is not checked here. The token's owner must come from ResolveOwner and be 0 or more,
  // since -1 has no entry.
  cCharaBase* Owner(const cCodeToken& t) const { return owners_[static_cast<size_t>(t.m_nOwner)]; }

  // The variable a token names; a bad number is reported once, when the
  // token is made, and variable 0 stands in for it.
  int32_t* Slot(const cCodeToken& t, bool report) {
    std::vector<int32_t>* vars = nullptr;
    // For a variable token m_nOwner holds the variable kind, not a position in owners_.
    if (t.m_nOwner == 0) vars = &g_SaveData.m_Variables;
    if (t.m_nOwner == 1 && run_) vars = &run_->m_StageVars;
    if (!vars || vars->empty()) return nullptr;
    // As unsigned, a negative index becomes a huge one and fails the same comparison.
    if (static_cast<uint32_t>(t.m_nIndex) < vars->size()) return &(*vars)[static_cast<size_t>(t.m_nIndex)];
    if (report) return &CheckedAt(*vars, t.m_nIndex);
    return &vars->front();
  }

  void WriteCharaStatus(cCharaBase& q, int32_t index, int32_t v) {
    cCharaData& d = q.m_CharaData;
    if (index < kFirstNamedStatus) {
      CheckedAt(q.m_Vars, index + 1) = v;
      return;
    }
    switch (StatusNumber(index)) {
      case kStatusHp:
        q.m_nHp = v;
        // Only another character's HP falling to 0 or below requests the death check here; the
        // running character's own HP does not.
        if (&q != chara_ && q.m_nHp <= 0 && run_) run_->m_bCheckDeaths = 1;
        return;
      case kStatusSp:
        q.m_nSp = v;
        return;
      case kStatusMaxHp:
        // Not 0: a character at 0 HP is raised to 1.
        d.m_nHitPoints = v;
        // Current HP follows a lowered maximum: 50 HP with a new maximum of 30 becomes 30. The
        // table keeps the maximum at 1 or more, so the limits never cross.
        ClampInPlace(q.m_nHp, 1, v);
        return;
      case kStatusMaxSp:
        d.m_nSkillPoints = v;
        ClampInPlace(q.m_nSp, 1, v);
        return;
      case kStatusCharaId:
        d.m_nGroup6Value = static_cast<int8_t>(v);
        return;
      case kStatusZ:
        d.m_nGroup11Value = static_cast<int8_t>(v);
        return;
      case kStatusMark:
        d.m_nOverlayChip = static_cast<int16_t>(v);
        return;
      case kStatusSight:
        d.m_nViewRadius = static_cast<int8_t>(v);
        if (q.m_nController == 0) {
          // The dot radius is derived from m_nViewRadius and has to be renewed before the mask is
          // rebuilt.
          q.m_nSightDots = HblToDot(d.m_nViewRadius);
          RebuildSightMask(run_);
        }
        return;
      case kStatusPower:
        d.m_nAttack = v;
        return;
      case kStatusImpact:
        d.m_nImpact = static_cast<int8_t>(v);
        return;
      case kStatusDefence:
        d.m_nDefence = v;
        return;
      case kStatusImpactResist:
        d.m_nImpactResist = static_cast<int8_t>(v);
        return;
      case kStatusStop:
        d.m_nSpeed = static_cast<int16_t>(v);
        return;
      case kStatusScore:
        d.m_nScore = v;
        return;
      default:
        return;
    }
  }

  void WriteSystemStatus(int32_t index, int32_t v) {
    switch (index) {
      case kSystemTime:
        if (run_) run_->m_nTimeLeft = v;
        return;
      case kSystemScrollX:
      case kSystemScrollY: {
        const bool horizontal = index == kSystemScrollX;
        (horizontal ? g_StageData.m_nAutoScrollSpeedX : g_StageData.m_nAutoScrollSpeedY) = v;
        if (!run_) return;
        cScrollAxis& axis = horizontal ? run_->m_ScrollX : run_->m_ScrollY;
        // The stage data keeps the speed, but a running axis has to be told as well. Without a run
        // only the stage data changes.
        axis.SetAutoScroll((horizontal ? g_StageData.m_nScrollModeX : g_StageData.m_nScrollModeY) != 0, v);
        return;
      }
      case kSystemScore:
        g_SaveData.m_nStageScore = v;
        return;
      case kSystemLives:
        g_SaveData.m_nLives = v;
        return;
      default:
        return;
    }
  }

  cCharaBase* chara_;
  cStageRun* run_;
  // Entries are only appended, so owner indices already handed out stay valid.
  std::vector<cCharaBase*> owners_;
};

}  // namespace

int32_t ExecuteCode(const std::string& text, cCharaBase* chara) {
  g_bCodeError = 0;
  // Only the values before and after the whole text are compared: HP lowered and then restored
  // shows no gauge.
  const int32_t hp = chara ? chara->m_nHp : 0;
  const int32_t sp = chara ? chara->m_nSp : 0;
  cCharaCodeEnv env(chara);
  EvaluateCode(text, env);
  if (g_bCodeError) return 0;
  if (!chara) return 1;
  auto change = [](int32_t now, int32_t before) {
    // The difference of two 32-bit values may not fit in 32 bits, so it is taken in 64 and then
    // limited.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{now} - before, INT32_MIN, INT32_MAX));
  };
  if (chara->m_nHp != hp) chara->ShowHpGauge(change(chara->m_nHp, hp));
  if (chara->m_nSp != sp) chara->ShowSpGauge(change(chara->m_nSp, sp));
  return 1;
}
