/*
 * Builds, loads, upgrades, checks and saves character records. Load tries the quick read of a
 * usual body first and otherwise reads part by part; both ways end in FinishLoad, which upgrades
 * old data, copies inherited groups and then checks the values. The upgrades come before
 * inheritance because they bring the inherit flags to the present group numbers, by which the
 * copiers are indexed. Registration, upgrade table and copier table describe one layout and have
 * to change together.
 */
#include "project/chara_data.h"

#include "core/checked.h"
#include "project/database_set.h"

namespace {

// Group 36: the flows. A source without flows leaves one default flow.
void CopyFlowGroup(cCharaData& target, const cCharaData& source) {
  if (source.m_Flows.empty()) {
    target.m_Flows.clear();
    target.m_Flows.emplace_back();
    return;
  }
  AssignFlowList(target.m_Flows, source.m_Flows);
}

using C = cCharaData;

// Upgrades of files older than the current layout, in the order they run;
// each works on the result of the rows before it.
struct cCharaUpgrade {
  int32_t below;  // applies to files older than this version
  void (*apply)(cCharaData& chara);
};

// A row fills members that an older file does not store, and inserts a flag where the member
// brought a new group. Flag positions are those of the layout at that step, not today's: the
// defence flag goes in at 27, and the later inserts at 24 and 21 move it to 29, its present group.
constexpr cCharaUpgrade kCharaUpgrades[] = {
    {168,
     [](C& c) {
       c.m_nDefence = 0;
       InsertInheritFlag(c.m_InheritFlags, 27, kCharaInheritGroups);
     }},
    {196,
     [](C& c) {
       // No flag to insert: the two directions belong to groups 13 and 14, which older files
       // already have.
       c.m_nStartEffectDir = 0;
       c.m_nDeathEffectDir = 0;
     }},
    {201,
     [](C& c) {
       c.m_nBodyKind = 0;
       InsertInheritFlag(c.m_InheritFlags, 24, kCharaInheritGroups);
     }},
    {206,
     [](C& c) {
       // Kinds from 2 up move by one: 2 becomes 3, while 0 and 1 stay. A file older than 201 has
       // just been given 0 and passes unchanged.
       if (c.m_nBodyKind >= 2) c.m_nBodyKind = static_cast<int8_t>(c.m_nBodyKind + 1);
     }},
    {210,
     [](C& c) {
       c.m_bAutoScrollSync = 0;
       InsertInheritFlag(c.m_InheritFlags, 21, kCharaInheritGroups);
     }},
    {kShotPictureRenumbered, [](C& c) { UpgradeShotPicture(c.m_nPictureKind, c.m_nPictureIndex); }},
    {285, [](C& c) { c.m_nColourPalette = 1; }},
};

}  // namespace

// Points into a live cKeepCharaCounts of this thread; nested ones put back the pointer they found,
// so they have to end in reverse order.
thread_local constinit const cCharaCheckCounts* g_pKeptCharaCounts = nullptr;

// A row's position is its group number, so a row added or left out in the middle shifts every
// later group onto another flag.
const std::array<InheritCopier<cCharaData>, kCharaInheritGroups> g_CharaInheritCopiers = {
    &CopyGroup<C, &C::m_Name>,                                                           // 0
    &CopyGroup<C, &C::m_nRole, &C::m_nGroup1Value>,                                      // 1
    &CopyGroup<C, &C::m_nSide>,                                                          // 2
    &CopyGroup<C, &C::m_nGroup>,                                                         // 3
    &CopyConditionGroup<C>,                                                              // 4
    &CopyGroup<C, &C::m_nFacing>,                                                        // 5
    &CopyGroup<C, &C::m_nGroup6Value>,                                                   // 6
    &CopyGroup<C, &C::m_nSpawnXBase, &C::m_nSpawnXStep, &C::m_bSpawnXMirror>,            // 7
    &CopyGroup<C, &C::m_nSpawnYBase, &C::m_nSpawnYStep, &C::m_bSpawnYMirror>,            // 8
    &CopyGroup<C, &C::m_nPictureKind, &C::m_nPictureIndex, &C::m_nPictureFrame>,         // 9
    &CopyGroup<C, &C::m_nAnimeSet>,                                                      // 10
    &CopyGroup<C, &C::m_nGroup11Value>,                                                  // 11
    &CopyGroup<C, &C::m_bHidden>,                                                        // 12
    &CopyGroup<C, &C::m_nStartEffect, &C::m_nStartEffectDir, &C::m_bStartEffectRepeat>,  // 13
    &CopyGroup<C, &C::m_nDeathEffect, &C::m_nDeathEffectDir>,                            // 14
    &CopyGroup<C, &C::m_nOverlayDisplay, &C::m_nOverlayChip>,                            // 15
    &CopyGroup<C, &C::m_bFixedFacing>,                                                   // 16
    &CopyGroup<C, &C::m_nFlying>,                                                        // 17
    &CopyGroup<C, &C::m_nInvincible, &C::m_nColourPalette>,                              // 18
    &CopyGroup<C, &C::m_bOffsetB>,                                                       // 19
    &CopyGroup<C, &C::m_nSize>,                                                          // 20
    &CopyGroup<C, &C::m_bAutoScrollSync>,                                                // 21
    &CopyGroup<C, &C::m_nViewMode, &C::m_nViewRadius>,                                   // 22
    &CopyGroup<C, &C::m_nHitPoints>,                                                     // 23
    &CopyGroup<C, &C::m_nSkillPoints>,                                                   // 24
    &CopyGroup<C, &C::m_nBodyKind>,                                                      // 25
    &CopyGroup<C, &C::m_nAttack>,                                                        // 26
    &CopyGroup<C, &C::m_nImpact>,                                                        // 27
    &CopyGroup<C, &C::m_nHitEffect>,                                                     // 28
    &CopyGroup<C, &C::m_nDefence>,                                                       // 29
    &CopyGroup<C, &C::m_nImpactResist>,                                                  // 30
    &CopyGroup<C, &C::m_nSpeed>,                                                         // 31
    &CopyGroup<C, &C::m_nActivationOptC, &C::m_nActivationOptD>,                         // 32
    &CopyGroup<C, &C::m_nActivationGroup, &C::m_bActivationGroupOn>,                     // 33
    &CopyGroup<C, &C::m_nScore>,                                                         // 34
    &CopyGroup<C, &C::m_nGroup35Value>,                                                  // 35
    &CopyFlowGroup,                                                                      // 36
};

cCharaData::cCharaData() {
  // From the plan: placed lists build one blank a read.
  RegisterCurrent();
  // Set here because Reset leaves the cell alone.
  m_nCellX = 0;
  m_nCellY = 0;
  Reset();
}

void cCharaData::Reset() {
  m_nCarriedItem = 0;
  ResetMembers();
  ResetInheritFlags(m_InheritFlags, kCharaInheritGroups);
  m_nRole = 1;
  m_nSide = 1;
  m_nGroup11Value = 3;
  m_bStartEffectRepeat = 1;
  m_nHitPoints = 10;
  m_nDefence = 0;
  m_nPictureKind = 1;
  m_nPictureIndex = 0;
  m_nSize = 1;
  m_nSpeed = 10;
  m_bFixedFacing = 1;
  m_nGroup35Value = 1;
}

// The calls follow the file's byte order and, at the current version, have to list the same
// members as cStoredChara. Each version test pairs with the kCharaUpgrades row of the same number,
// which fills the member skipped here: a version 200 file has no m_nBodyKind, so row 201 sets it
// to 0. Row 206 has no test because it changes stored values, not the layout.
void cCharaData::RegisterMembers(int32_t version) {
  ClearMembers();
  RegisterEntryHead();
  KV_REG1(m_nFacing);
  KV_REG1(m_nGroup6Value);
  KV_REG2(m_nSpawnXBase);
  KV_REG2(m_nSpawnXStep);
  KV_REG2(m_nSpawnYBase);
  KV_REG2(m_nSpawnYStep);
  KV_REG1(m_bSpawnXMirror);
  KV_REG1(m_bSpawnYMirror);
  KV_REG2(m_nPictureIndex);
  KV_REG1(m_nPictureKind);
  KV_REG2(m_nPictureFrame);
  KV_REG2(m_nAnimeSet);
  KV_REG1(m_nGroup11Value);
  KV_REG1(m_bHidden);
  KV_REG2(m_nStartEffect);
  if (version >= 196) KV_REG1(m_nStartEffectDir);
  KV_REG1(m_bStartEffectRepeat);
  KV_REG2(m_nDeathEffect);
  if (version >= 196) KV_REG1(m_nDeathEffectDir);
  KV_REG1(m_nOverlayDisplay);
  KV_REG2(m_nOverlayChip);
  KV_REG1(m_nRole);
  KV_REG1(m_nGroup1Value);
  KV_REG1(m_nSide);
  KV_REG1(m_nGroup);
  KV_REG1(m_nFlying);
  KV_REG1(m_bFixedFacing);
  KV_REG1(m_nInvincible);
  if (version >= 285) KV_REG1(m_nColourPalette);
  KV_REG1(m_bOffsetB);
  KV_REG1(m_nSize);
  if (version >= 210) KV_REG1(m_bAutoScrollSync);
  KV_REG1(m_nViewMode);
  KV_REG1(m_nViewRadius);
  KV_REG4(m_nHitPoints);
  KV_REG4(m_nSkillPoints);
  KV_REG2(m_nSpeed);
  if (version >= 201) KV_REG1(m_nBodyKind);
  KV_REG4(m_nAttack);
  KV_REG1(m_nImpact);
  KV_REG2(m_nHitEffect);
  if (version >= 168) KV_REG4(m_nDefence);
  KV_REG1(m_nImpactResist);
  KV_REG4(m_nScore);
  KV_REG1(m_nGroup35Value);
  KV_REG1(m_bActivationGroupOn);
  KV_REG2(m_nActivationGroup);
  KV_REG1(m_nActivationOptC);
  KV_REG1(m_nActivationOptD);
}

void cCharaData::Load(cDataFile* file) {
  if (LoadIfUsual(file, FindUsual())) return;
  cDataRecord::Load(file);
  ReadCell(file);
  file->Read(&m_nCarriedItem, 4);
  ReadFlagsAndConditions(file);
  ReadFlowList(this, m_Flows, file);
  // Comes last, since inheritance needs the flags and can replace the flows just read.
  FinishLoad();
}

record_plan::Usual cCharaData::UsualShape() {
  record_plan::Usual usual = UsualShapeOf<cCharaData, cStoredChara>();
  // The class's layout, the same for every probe.
  static const bool kPiecesHold = [] {
    const cCharaData probe;
    return palette_entry_detail::PiecesHold<cStoredChara>(probe, kCharaPieces, 4);
  }();
  // With members at other offsets than kCharaPieces gives, copying whole runs of bytes would fill
  // the wrong members. Clearing fixed makes UsualBytes return 0 for every body.
  if (!kPiecesHold) usual.fixed = false;
  return usual;
}

bool cCharaData::LoadIfUsualShape(cDataFile* file, const record_plan::Usual& usual) {
  if (!LoadStoredEntry<cCharaData, cStoredChara>(file, usual, &m_nCarriedItem)) return false;
  // The usual shape has no flows, but this record may still hold some from an earlier load.
  m_Flows.clear();
  FinishLoad();
  return true;
}

// Tests every row rather than stopping at the first match: a version 205 file skips the rows up to
// 201, then runs 206 and those after it.
void cCharaData::Upgrade(int32_t version) {
  for (const auto& row : kCharaUpgrades)
    if (version < row.below) row.apply(*this);
}

void cCharaData::Save(cDataFile* file) {
  // Runs before the first write, so that the repaired references and the shortened flow list are
  // what gets stored. The writes then keep the order in which Load reads.
  Validate();
  cDataRecord::Save(file);
  WriteCell(file);
  file->Write(&m_nCarriedItem, 4);
  WriteFlagsAndConditions(file);
  WriteFlowList(file, m_Flows);
}

void cCharaData::ValidateLists() {
  for (auto& condition : m_Conditions) condition.Validate();
  for (auto& flow : m_Flows) flow.Validate();
  // Erasing moves the next flow into place i, so i advances only past a flow that is kept: when
  // the second of three is blank, the third is tested at index 1 next.
  for (size_t i = 0; i < m_Flows.size();) {
    const cFlowData& flow = m_Flows[i];
    if (flow.m_Conditions.empty() && flow.m_KeyConditions.empty() && flow.m_Commands.empty())
      m_Flows.erase(m_Flows.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

// Reached only when ValuesKept fails, so a check added here needs its counterpart there or it
// would be skipped. Picture kind 4 always fails that test, so this also runs on characters with
// nothing to repair.
void cCharaData::RepairValues(const cCharaCheckCounts& counts) {
  // A dedicated picture outside the list falls back to picture 1, or to 0
  // when the list does not hold a picture 1 either.
  if (m_nPictureKind == 4) ClampDatabaseRef<int16_t>(m_nPictureIndex, counts.charaExcs, 1);
  if (m_nSize <= 0) m_nSize = 1;
  ClampDatabaseRef<int16_t>(m_nAnimeSet, counts.animeSets);
  ClampDatabaseRef<int16_t>(m_nStartEffect, counts.charaEffects);
  ClampDatabaseRef<int16_t>(m_nDeathEffect, counts.charaEffects);
  ClampDatabaseRef<int16_t>(m_nHitEffect, counts.effects);
}

double cCharaData::SpawnOffsetX(int32_t n, int32_t facing) const {
  // The mirror negates the whole offset, base included: base 10, step 5 and n 2 give 20, or -20
  // when mirrored. Multiplying as double keeps a large n from overflowing.
  double offset = static_cast<double>(n) * m_nSpawnXStep + m_nSpawnXBase;
  if (facing == 1 && m_bSpawnXMirror) offset = -offset;
  return offset;
}

double cCharaData::SpawnOffsetY(int32_t n, int32_t facing) const {
  double offset = static_cast<double>(n) * m_nSpawnYStep + m_nSpawnYBase;
  if (facing == 1 && m_bSpawnYMirror) offset = -offset;
  return offset;
}
