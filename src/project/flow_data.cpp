/*
 * Loads, saves, upgrades and copies flows with their conditions, key conditions and commands. A
 * load reads the registered members first, then the nested lists, and afterwards runs the upgrade
 * rows for the file's version, so that the rest of the program sees current numbers. Saving writes
 * the parts in the same order as loading reads them. List readers share one template that checks
 * the count before making elements, and list copies share another that assigns element by element.
 * Both the member layout and the upgrades depend on version numbers held outside the records.
 */
#include "project/flow_data.h"

#include <algorithm>

#include "project/command_data.h"

// The index is the stored trigger number, so a label's place cannot change without an upgrade row
// for older files.
const char* const g_FlowTriggerLabels[kFlowTriggerCount] = {
    "常時",
    "ダメージを受けた時",
    "衝撃を受けた時",
    "死亡した時",
    "キャラに当たった時",
    "ブロックキャラに当たった時",
    "ブロックキャラに乗っている時",
    "ショットに当たった時",
    "アイテムに当たった時",
    "ブロックに当たった時",
    "自分の左右にブロックが当たった時",
    "自分の左にブロックが当たった時",
    "自分の右にブロックが当たった時",
    "自分の上下にブロックが当たった時",
    "自分の上にブロックが当たった時",
    "自分の下にブロックが当たった時",
    "主人公に乗られている時",
    "キャラに乗られている時",
    "ステージ開始前",
    "なし（フローの操作コマンドで実行）",
};

cFlowLoadOptions g_FlowLoadOptions;

bool ShouldRemoveDroppedFlows() {
  // Either flag alone keeps the flows; with both at their initial 0 the answer is true.
  return !g_FlowLoadOptions.m_bLaunchedByEditor && !g_FlowLoadOptions.m_bKeepDroppedFlows;
}

namespace {

// Smallest stored bodies, used to bound list counts by the bytes left.
constexpr uint64_t kMinConditionBody = 8;      // u32 N, u32 M
constexpr uint64_t kMinKeyConditionBody = 12;  // N, M, key-state count
constexpr uint64_t kMinFlowBody = 20;          // N, M, three list counts

bool Below(uint32_t version, uint32_t threshold) { return version < threshold; }

int8_t Inc(int8_t v, int by = 1) { return static_cast<int8_t>(v + by); }

// ---------------------------------------------------------------- condition upgrades

// Status items above a threshold moved up by one when a status was inserted.
void ShiftStatusItems(cConditionData& c, int threshold) {
  // A status is source 0 on the left but source 2 on the right. Items of subject 2, the system,
  // are numbered apart and stay as they are. With threshold 10, item 10 becomes 11 and item 9
  // stays.
  if (c.m_nLeftSource == 0 && c.m_nLeftSubject != 2 && c.m_nLeftItem >= threshold)
    c.m_nLeftItem = Inc(c.m_nLeftItem);
  if (c.m_nRightSource == 2 && c.m_nRightSubject != 2 && c.m_nRightItem >= threshold)
    c.m_nRightItem = Inc(c.m_nRightItem);
}

struct ConditionUpgrade {
  uint32_t below;  // applies to files of a version below this
  void (*apply)(cConditionData&);
};

// In order; each row sees what the rows before it left.
const ConditionUpgrade kConditionUpgrades[] = {
    {160,
     [](cConditionData& c) {
       // Kinds 5 and 6 become 7 and 8, which leaves 5 and 6 free. The rows below that test for
       // kind 5 or 6 therefore do not match conditions from files before 160.
       if (c.m_nKind >= 5) c.m_nKind = Inc(c.m_nKind, 2);
     }},
    {161,
     [](cConditionData& c) {
       // Flipping the lowest bit swaps a comparison with its partner: 0 == with 1 !=, 2 >= with 3
       // <=, 4 > with 5 <.
       if (c.m_nKind == 6 && c.m_nLeftItem == 2) c.m_nCompare = static_cast<int8_t>(c.m_nCompare ^ 1);
     }},
    {168,
     [](cConditionData& c) {
       if (c.m_nKind == 4) ShiftStatusItems(c, 10);
     }},
    {203,
     [](cConditionData& c) {
       // Runs on top of the row for 168: in a file before 168, item 10 becomes 11 there and 12
       // here, while item 7 becomes 8 here alone.
       if (c.m_nKind == 4) ShiftStatusItems(c, 5);
     }},
    {210,
     [](cConditionData& c) {
       if (c.m_nKind == 5 && c.m_nLeftSubject != 2 && c.m_nLeftItem >= 6) c.m_nLeftItem = Inc(c.m_nLeftItem);
     }},
    {657,
     [](cConditionData& c) {
       // Also reaches conditions that the first row has just moved from kind 5 to 7.
       if (c.m_nKind == 7) c.m_nLeftSubject = 0;
     }},
};

// ---------------------------------------------------------------- flow upgrades

struct FlowUpgrade {
  uint32_t below;
  void (*apply)(cFlowData&);
};

// Order matters here too: trigger 11 of a version 131 file becomes 12 in the first row and 14 in
// the last.
const FlowUpgrade kFlowUpgrades[] = {
    {132,
     [](cFlowData& f) {
       if (f.m_nTrigger >= 11) f.m_nTrigger = Inc(f.m_nTrigger);
     }},
    {163,
     [](cFlowData& f) {
       // Flows with a trigger other than 0 lose their group.
       if (f.m_nTrigger != 0) f.m_nGroup = 0;
     }},
    {164,
     [](cFlowData& f) {
       if (f.m_nTrigger >= 5) f.m_nTrigger = Inc(f.m_nTrigger, 2);
     }},
};

template <typename T>
void WriteList(cDataFile* file, std::vector<T>& list) {
  file->WriteU32(static_cast<uint32_t>(list.size()));
  for (auto& e : list) e.Save(file);
}

// Empties the list, fills it with count copies of `blank` and loads each.
template <typename T>
void ReadFreshList(cDataFile* file, std::vector<T>& list, uint64_t minBody, void (*prepareBlank)(T&)) {
  uint32_t count = 0;
  // When the count cannot be read, the list keeps what it had; a count that is refused below
  // leaves it empty.
  if (!file->ReadU32(&count)) return;
  list.clear();
  // Checked before the resize, so a damaged count cannot ask for a huge list: 1000 flows need at
  // least 20000 bytes left.
  if (!file->CheckCount(count, minBody)) return;
  // Most lists are empty (a block without conditions): the blank element is
  // only built when there is something to copy it into.
  if (count == 0) return;
  T blank;
  prepareBlank(blank);
  list.resize(count, blank);
  for (auto& e : list) {
    // After a failure the remaining elements stay blank.
    if (file->Failed()) return;
    e.Load(file);
  }
}

}  // namespace

// ---------------------------------------------------------------- cConditionData

cConditionData::cConditionData() { RegisterMembers(g_DataVersion); }

void cConditionData::RegisterMembers(int32_t version) {
  ClearMembers();
  if (version >= 110) {
    KV_REG1(m_nKind);
    KV_REG4(m_nConstant);
    KV_REG4(m_nRandomLow);
    KV_REG4(m_nRandomHigh);
    KV_REG1(m_nLeftSubject);
    KV_REG1(m_nLeftItem);
    KV_REG1(m_nLeftSource);
    KV_REG1(m_nLeftVarKind);
    KV_REG2(m_nLeftVarIndex);
    KV_REG1(m_nRightSource);
    KV_REG1(m_nRightSubject);
    KV_REG1(m_nRightItem);
    KV_REG1(m_nRightVarKind);
    KV_REG2(m_nRightVarIndex);
    KV_REG1(m_nCompare);
    KV_REG1(m_bPercent);
    KV_REG1(m_nExtra);
    return;
  }
  // The old layout: two 16-bit values nothing reads any more.
  KV_REG1(m_nKind);
  KV_REG4(m_nConstant);
  // Both go to the same member, the second over the first; they are registered so that the fields
  // after them are read from the right place.
  KV_REG2(m_nScratch);
  KV_REG2(m_nScratch);
  KV_REG1(m_nCompare);
  if (version >= 43) KV_REG1(m_bPercent);
  KV_REG1(m_nExtra);
}

void cConditionData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  const uint32_t version = g_FileVersion;
  // The highest row is for 657, so newer files skip the table. A row for a version above 744 would
  // need this limit raised as well.
  if (Below(version, 744))
    for (const auto& row : kConditionUpgrades)
      if (Below(version, row.below)) row.apply(*this);
  Validate();
}

// ---------------------------------------------------------------- cKeyConditionData

cKeyConditionData::cKeyConditionData() { Reset(); }

cKeyConditionData::~cKeyConditionData() = default;

void cKeyConditionData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG1(m_bRelative);
  KV_REG2(m_nMinFrames);
  KV_REG2(m_nMaxFrames);
  KV_REG1(m_bOnPress);
  KV_REG1(m_nMode);
}

void cKeyConditionData::Reset() {
  ResetMembers();
  // The key states are not a registered member, so ResetMembers does not cover them.
  m_KeyStates.assign(kKeyStateCount, 0);
}

void cKeyConditionData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  ReadValueList(file, m_KeyStates);
  Validate();
}

void cKeyConditionData::Save(cDataFile* file) {
  cDataRecord::Save(file);
  WriteValueList(file, m_KeyStates);
}

// ---------------------------------------------------------------- cFlowData

cFlowData::cFlowData() { RegisterMembers(g_DataVersion); }
cFlowData::~cFlowData() = default;
cFlowData::cFlowData(const cFlowData& other) = default;

// Members are listed by hand, so a new one must be added here; the defaulted copy constructor
// picks it up by itself.
cFlowData& cFlowData::operator=(const cFlowData& other) {
  if (this == &other) return *this;
  cDataRecord::operator=(other);
  m_strName = other.m_strName;
  m_nID = other.m_nID;
  m_nGroup = other.m_nGroup;
  m_bDropped = other.m_bDropped;
  m_nConditionMode = other.m_nConditionMode;
  m_bOnce = other.m_bOnce;
  m_nTrigger = other.m_nTrigger;
  m_nKeyTolerance = other.m_nKeyTolerance;
  m_bKeyLevel = other.m_bKeyLevel;
  AssignConditionList(m_Conditions, other.m_Conditions);
  AssignKeyConditionList(m_KeyConditions, other.m_KeyConditions);
  AssignCommandList(m_Commands, other.m_Commands);
  // The source's table may be left from a load of another version.
  RegisterCurrent();
  return *this;
}

void cFlowData::RegisterMembers(int32_t version) {
  ClearMembers();
  KV_REG1(m_nID);
  KV_REG1(m_nGroup);
  KV_REG1(m_bDropped);
  KV_REG1(m_nConditionMode);
  KV_REG1(m_bOnce);
  KV_REG1(m_nTrigger);
  KV_REG1(m_nKeyTolerance);
  KV_REG1(m_bKeyLevel);
  if (version >= 676) KV_REGSTR(m_strName);
}

void cFlowData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  // The three lists follow the members in this order, and Save must write them the same way.
  ReadConditionList(this, m_Conditions, file);
  ReadKeyConditionList(m_KeyConditions, file);
  ReadCommandList(m_Commands, file);
  const uint32_t version = g_FileVersion;
  if (Below(version, 744))
    for (const auto& row : kFlowUpgrades)
      if (Below(version, row.below)) row.apply(*this);
  // The player keeps no flow names.
  m_strName.clear();
  Validate();
}

void cFlowData::Save(cDataFile* file) {
  // The check works on the flow itself, so saving can change its commands in memory too.
  Validate();
  cDataRecord::Save(file);
  WriteConditionList(file, m_Conditions);
  WriteKeyConditionList(file, m_KeyConditions);
  WriteCommandList(file, m_Commands);
}

void cFlowData::Validate() {
  // The checks of conditions and key conditions are empty; the work is done on the commands.
  for (auto& c : m_Conditions) c.Validate();
  for (auto& k : m_KeyConditions) k.Validate();
  for (auto& c : m_Commands) ValidateCommandParams(c);
}

void cFlowData::ValidateCommands() {
  for (auto& c : m_Commands) c.ValidateStage();
}

// ---------------------------------------------------------------- lists

void ReadConditionList(cDataRecord*, std::vector<cConditionData>& list, cDataFile* file) {
  // The record argument is not used; blank elements are reset so that fields an old file lacks
  // start from zero.
  ReadFreshList<cConditionData>(file, list, kMinConditionBody, [](cConditionData& b) { b.ResetMembers(); });
}

void ReadKeyConditionList(std::vector<cKeyConditionData>& list, cDataFile* file) {
  ReadFreshList<cKeyConditionData>(file, list, kMinKeyConditionBody, [](cKeyConditionData& b) { b.Reset(); });
}

void ReadFlowList(cDataRecord*, std::vector<cFlowData>& list, cDataFile* file) {
  ReadFreshList<cFlowData>(file, list, kMinFlowBody, [](cFlowData& b) { b.ResetMembers(); });
}

void WriteConditionList(cDataFile* file, std::vector<cConditionData>& list) { WriteList(file, list); }
void WriteKeyConditionList(cDataFile* file, std::vector<cKeyConditionData>& list) { WriteList(file, list); }
void WriteFlowList(cDataFile* file, std::vector<cFlowData>& list) { WriteList(file, list); }

void RemoveDroppedFlows(std::vector<cFlowData>& flows) {
  // Element by element, so each flow keeps member tables of its own.
  size_t kept = 0;
  for (size_t i = 0; i < flows.size(); ++i) {
    if (flows[i].m_bDropped) continue;
    // Kept flows move down over dropped ones: with the second of three dropped, the third is
    // copied to index 1 and the last place is erased.
    if (kept != i) flows[kept] = flows[i];
    ++kept;
  }
  flows.erase(flows.begin() + static_cast<std::ptrdiff_t>(kept), flows.end());
}

namespace {

template <typename T>
void AssignRecords(std::vector<T>& target, const std::vector<T>& source) {
  if (&target == &source) return;
  // The length is matched first, then each element goes through its own assignment. For flows that
  // is cFlowData::operator=, which calls these functions again for the nested lists.
  if (target.size() > source.size())
    target.erase(target.begin() + static_cast<std::ptrdiff_t>(source.size()), target.end());
  while (target.size() < source.size()) target.emplace_back();
  for (size_t i = 0; i < source.size(); ++i) target[i] = source[i];
}

}  // namespace

void AssignConditionList(std::vector<cConditionData>& target, const std::vector<cConditionData>& source) {
  AssignRecords(target, source);
}

void AssignKeyConditionList(std::vector<cKeyConditionData>& target,
                            const std::vector<cKeyConditionData>& source) {
  AssignRecords(target, source);
}

void AssignFlowList(std::vector<cFlowData>& target, const std::vector<cFlowData>& source) {
  AssignRecords(target, source);
}
