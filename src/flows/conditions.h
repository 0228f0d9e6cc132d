// Conditions: the start conditions of flows and the appearance conditions of
// blocks, characters and items, and the statuses that conditions, the status
// operation and the code language read by number.
#pragma once
#include <cstdint>
#include <vector>

class cCharaBase;
class cConditionData;
struct cStageRun;

// Whose status: the acting character, its target, the game.
constexpr int32_t kSubjectSelf = 0;
constexpr int32_t kSubjectTarget = 1;
constexpr int32_t kSubjectSystem = 2;

// Character statuses by number.
enum eCharaStatus : int32_t {
  kStatusCharaVar = 0,
  kStatusHp,
  kStatusSp,
  kStatusMaxHp,
  kStatusMaxSp,
  kStatusCharaId,
  kStatusZ,
  kStatusMark,
  kStatusSight,
  kStatusPower,
  kStatusImpact,
  kStatusDefence,
  kStatusImpactResist,
  kStatusStop,
  kStatusScore,
  kCharaStatusCount
};

// System statuses by number.
enum eSystemStatus : int32_t {
  kSystemTime = 0,
  kSystemScrollX,
  kSystemScrollY,
  kSystemScore,
  kSystemLives,
  kSystemStatusCount
};

// The width a character status is stored and compared at (8, 16 or 32 bits).
int32_t CharaStatusBits(int32_t index);

// A character status as it stands; false for an unknown number. The
// character variable is the one at varIndex.
bool ReadCharaStatus(const cCharaBase& chara, int32_t index, int32_t varIndex, int32_t& value);
// A system status as it stands; false for an unknown number or no run.
bool ReadSystemStatus(const cStageRun* run, int32_t index, int32_t& value);
// A status read as a right-hand side or an operand: the time reads 0 while the
// clock is stopped and unlimited lives read 0; false when the subject's target
// is missing or the sight of a computer-controlled subject is asked for.
// An unknown status number reads 0.
bool ReadOperandStatus(cCharaBase* chara, int32_t subject, int32_t index, int32_t varIndex, int32_t& value);

// The run a character plays in, null when it has none.
cStageRun* RunOf(const cCharaBase* chara);
// A common (class 0) or stage (class 1) variable through the checked access;
// null for another class, or for a stage variable without a run.
int32_t* VariableSlot(cStageRun* run, int32_t varClass, int32_t index);

// The hero's limited-view mask built again after its sight changed (nothing
// without a run or a limited view).
void RebuildSightMask(cStageRun* run);

// Mode 0: every condition holds (an empty list holds); mode 1: at least one
// holds (an empty list fails); other modes fail. Stops at the first deciding
// condition. `chara` may be null (a stage without a hero): what needs a
// character then fails.
bool EvalConditionList(const std::vector<cConditionData>& conditions, int32_t mode, cCharaBase* chara);
bool EvalCondition(const cConditionData& condition, cCharaBase* chara);
bool EvalStatusCondition(const cConditionData& condition, cCharaBase* chara);

// An appearance list of a block, a character or an item: true without
// conditions, or once met when the definition latches; met is set when it holds.
bool AppearanceListHolds(const std::vector<cConditionData>& conditions, int32_t mode, int8_t latch,
                         uint8_t& met, cCharaBase* chara);
// Most lists are empty: the rest of the definition is not read for them.
inline bool AppearanceConditionsHold(const std::vector<cConditionData>& conditions, int32_t mode,
                                     int8_t latch, uint8_t& met, cCharaBase* chara) {
  return conditions.empty() || AppearanceListHolds(conditions, mode, latch, met, chara);
}
