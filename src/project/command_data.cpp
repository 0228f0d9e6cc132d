#include "project/command_data.h"

#include <algorithm>

#include "project/command_kinds.h"
#include "project/database_set.h"
#include "project/kept_blanks.h"

cCommandRefCounts g_CommandRefCounts;

namespace {

constexpr uint64_t kMinCommandBody = 24;  // N, M, two presence words, two list counts
// Commands carry flows that carry commands. Stored projects nest a level or
// two; a file that nests deeper than this is damaged (and would otherwise
// recurse without bound).
constexpr int kMaxFlowNesting = 32;
thread_local int t_FlowNesting = 0;

bool Below(uint32_t version, uint32_t threshold) { return version < threshold; }

// A reference is out of range when it is not below a known count.
bool PastEnd(int32_t value, int32_t count) { return count >= 0 && value >= count; }

}  // namespace

// ---------------------------------------------------------------- cEdMove

cEdMove::cEdMove() { SetDefaults(); }

void cEdMove::SetDefaults() {
  ResetMembers();
  m_bMirrorAngle = 1;
  m_bUseX = 1;
  m_bUseY = 1;
  m_bTimeFromDistance = 1;
  m_bMirrorX = 1;
  m_bReverseOnTurn = 1;
  m_nSpeed = 10;
  m_dTurnFactor = 1.0;
}

void cEdMove::RegisterMembers(int32_t version) {
  ClearMembers();
  KV_REG1(m_nPointMode);
  KV_REG1(m_nDirection);
  KV_REG2(m_nAngle);
  KV_REG2(m_nAngleStep);
  if (version >= 158) KV_REG1(m_bMirrorAngle);
  KV_REG1(m_bUseX);
  KV_REG1(m_bUseY);
  KV_REG2(m_nTargetBlockX);
  KV_REG2(m_nTargetBlockY);
  KV_REG2(m_nTargetDotX);
  KV_REG2(m_nTargetDotY);
  KV_REG1(m_nPointRef);
  KV_REG1(m_bTimeFromDistance);
  KV_REG1(m_bLockX);
  KV_REG1(m_bLockY);
  KV_REG1(m_bMirrorX);
  KV_REG1(m_bMirrorY);
  KV_REG1(m_bReverseOnTurn);
  KV_REG1(m_bCheckArrival);
  if (version >= 162) KV_REG1(m_bKeepFacing);
  KV_REG1(m_nSpeedMode);
  KV_REG2(m_nSpeed);
  KV_REG2(m_nSpeedStep);
  KV_REG2(m_nDistance);
  KV_REG2(m_nDistanceStep);
  if (version >= 159) KV_REG1(m_nDistanceUnit);
  KV_REG2(m_nRadius);
  KV_REG2(m_nRadiusStep);
  KV_REG1(m_bInertia);
  KV_REG2(m_nMaxSpeed);
  KV_REG8(m_dTurnFactor);
  if (version >= 162) KV_REG1(m_bNoWalkAnim);
}

void cEdMove::Load(cDataFile* file) {
  cDataRecord::Load(file);
  const uint32_t version = g_FileVersion;
  if (!Below(version, 744)) return;
  // Members an older file does not store take the value the old player
  // behaved with. (These are the members the file lacks; the stored distance
  // step, arrival check and turn factor of such files stay as read.)
  if (Below(version, 158)) m_bMirrorAngle = 0;
  if (Below(version, 159)) m_nDistanceUnit = 0;
  if (Below(version, 162)) {
    m_bKeepFacing = 0;
    m_bNoWalkAnim = 0;
  }
}

// ---------------------------------------------------------------- cEdShot

cEdShot::cEdShot() { SetDefaults(); }

void cEdShot::SetDefaults() {
  ResetMembers();
  m_bMirrorAngle = 1;
  m_nShot17 = 1;
  m_nShot22 = 1;
  m_nSize = 1;
}

void cEdShot::RegisterMembers(int32_t version) {
  ClearMembers();
  KV_REG1(m_nShot01);
  KV_REG1(m_nFormation);
  KV_REG2(m_nShot03);
  if (version >= 671) KV_REG1(m_nShot04);
  KV_REG1(m_nAnimChoice);
  KV_REG1(m_nShot06);
  KV_REG2(m_nAngle);
  KV_REG2(m_nAngleStep);
  if (version >= 158) KV_REG1(m_bMirrorAngle);
  KV_REG2(m_nSpread);
  KV_REG1(m_nShot11);
  KV_REG1(m_nShotCount);
  KV_REG2(m_nShot13);
  KV_REG2(m_nShot14);
  KV_REG2(m_nShot15);
  KV_REG2(m_nShot16);
  KV_REG1(m_nShot17);
  KV_REG1(m_nShot18);
  KV_REG2(m_nPicture);
  KV_REG1(m_nShot20);
  KV_REG1(m_nShot21);
  KV_REG1(m_nShot22);
  KV_REG1(m_nShot23);
  KV_REG1(m_nShot24);
  KV_REG1(m_nSize);
  KV_REG1(m_nShot26);
  KV_REG1(m_nMoveKind);
  KV_REG2(m_nShot28);
  if (version >= 211) KV_REG1(m_bHoming);
  KV_REG2(m_nSpeed);
  KV_REG2(m_nSpeedStep);
  if (version >= 213) {
    KV_REG1(m_nShot32);
    KV_REG2(m_nShot33);
    KV_REG2(m_nShot34);
  }
  KV_REG2(m_nOffsetX);
  KV_REG1(m_nShot36);
  KV_REG2(m_nOffsetXStep);
  KV_REG1(m_nShot38);
  KV_REG1(m_nShot39);
  KV_REG2(m_nOffsetY);
  KV_REG2(m_nOffsetYStep);
  KV_REG1(m_nShot42);
  KV_REG1(m_nShot43);
  if (version >= 636) KV_REG1(m_nShot44);
  KV_REG1(m_nShot45);
  KV_REG1(m_nShot46);
  KV_REG4(m_nShot47);
  KV_REG2(m_nShot48);
  KV_REG1(m_nShot49);
  KV_REG2(m_nEffect);
  KV_REG1(m_nItemPalette);
  KV_REG2(m_nItemEntry);
  KV_REG1(m_nShot53);
  KV_REG1(m_nShot54);
  if (version >= 197) KV_REG1(m_nShot55);
  KV_REG1(m_nSummonPalette);
  KV_REG2(m_nSummonEntry);
  KV_REG1(m_nShot58);
  KV_REG1(m_nShot59);
  KV_REG1(m_nShot60);
}

void cEdShot::Load(cDataFile* file) {
  cDataRecord::Load(file);
  const uint32_t version = g_FileVersion;
  if (Below(version, 744)) {
    if (Below(version, 158)) m_bMirrorAngle = 0;
    if (Below(version, 197)) m_nShot55 = m_nShot54;
    if (Below(version, 212)) m_bHoming = (m_nMoveKind >= 4 && m_nMoveKind <= 7) ? 1 : 0;
    if (Below(version, 213)) {
      m_nShot32 = 0;
      m_nShot33 = 0;
      m_nShot34 = 0;
    }
    if (Below(version, 636)) m_nShot44 = m_nShot43;
    if (Below(version, 671)) m_nShot04 = 0;
  }
  Validate();
}

void cEdShot::Save(cDataFile* file) {
  Validate();
  cDataRecord::Save(file);
}

void cEdShot::Validate() {
  if (m_nSize <= 0) m_nSize = 1;
  if (PastEnd(m_nEffect, g_DatabaseSet.Count(kDbEffect))) m_nEffect = 0;
}

// ---------------------------------------------------------------- definitions

void NewMoveDefinition(std::shared_ptr<cEdMove>& move) { move = std::make_shared<cEdMove>(); }

void NewShotDefinition(std::shared_ptr<cEdShot>& shot) { shot = std::make_shared<cEdShot>(); }

void CopyMoveDefinition(std::shared_ptr<cEdMove>& target, const std::shared_ptr<cEdMove>& source) {
  if (!source) {
    target.reset();
    return;
  }
  // Always a new definition: a target that shared the source's would
  // otherwise go on sharing it.
  std::shared_ptr<cEdMove> own;
  NewMoveDefinition(own);
  *own = *source;
  target = own;
}

void CopyShotDefinition(std::shared_ptr<cEdShot>& target, const std::shared_ptr<cEdShot>& source) {
  if (!source) {
    target.reset();
    return;
  }
  std::shared_ptr<cEdShot> own;
  NewShotDefinition(own);
  *own = *source;
  target = own;
}

// ---------------------------------------------------------------- cCommandData

cCommandData::cCommandData() {
  RegisterMembers(g_DataVersion);
  Reset();
}

cCommandData::~cCommandData() = default;

cCommandData::cCommandData(const cCommandData& other) : cDataRecord(other) { CopyFields(other); }

cCommandData& cCommandData::operator=(const cCommandData& other) {
  if (this == &other) return *this;
  cDataRecord::operator=(other);
  CopyFields(other);
  RegisterCurrent();
  return *this;
}

void cCommandData::CopyFields(const cCommandData& other) {
  m_nCategory = other.m_nCategory;
  m_nKind = other.m_nKind;
  m_Params = other.m_Params;
  m_strCode = other.m_strCode;
  m_nTime = other.m_nTime;
  m_nTimeStep = other.m_nTimeStep;
  m_bNoWait = other.m_bNoWait;
  m_nSound = other.m_nSound;
  m_nSoundOption = other.m_nSoundOption;
  m_nLinkedAnime = other.m_nLinkedAnime;
  AssignFlowList(m_Flows, other.m_Flows);
  CopyMoveDefinition(m_pMove, other.m_pMove);
  CopyShotDefinition(m_pShot, other.m_pShot);
}

void cCommandData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG1(m_nCategory);
  KV_REG1(m_nKind);
  KV_REG2(m_nTime);
  KV_REG2(m_nTimeStep);
  KV_REG1(m_bNoWait);
  KV_REG2(m_nSound);
  KV_REG1(m_nSoundOption);
  KV_REG2(m_nLinkedAnime);
  KV_REGSTR(m_strCode);
}

void cCommandData::Reset() {
  ResetMembers();
  m_pMove.reset();
  m_pShot.reset();
  m_nSoundOption = 1;
}

namespace {

// ---------------------------------------------------------------- parameter upgrades

void Resize(std::vector<int32_t>& p, size_t n) { p.resize(n, 0); }

// Moves p[i..] one place up (the last falls off) and puts v at i.
void InsertAt(std::vector<int32_t>& p, size_t i, int32_t v) {
  if (i >= p.size()) return;
  std::copy_backward(p.begin() + static_cast<std::ptrdiff_t>(i), p.end() - 1, p.end());
  p[i] = v;
}

int32_t At(const std::vector<int32_t>& p, size_t i) { return i < p.size() ? p[i] : 0; }

void Add(std::vector<int32_t>& p, size_t i, int32_t by) {
  if (i < p.size()) p[i] += by;
}

// A status was inserted before `threshold`; the status operation's two
// status numbers (p[4] for the subject, p[13] for the value) move up.
void ShiftStatusParams(std::vector<int32_t>& p, int32_t threshold) {
  if (At(p, 0) == 0 && At(p, 3) != 2 && At(p, 4) >= threshold) Add(p, 4, 1);
  if (At(p, 6) == 2 && At(p, 12) != 2 && At(p, 13) >= threshold) Add(p, 13, 1);
}

struct ParamUpgrade {
  uint32_t below;    // files of a version below this
  int32_t kinds[2];  // flow kinds the row is for (-1 unused; both -1: every kind)
  // Works on the command whose kind, seen as a flow kind, is `flowKind`.
  void (*apply)(cCommandData& c, int32_t& flowKind);
};

// Files before 734 lack the vanish kind, so the kinds from it on were one
// lower; the rows of those versions name kinds as such files number them.
constexpr int32_t Pre734(eFlowCommandKind kind) { return kind > kCmdVanish ? kind - 1 : kind; }

// In order, each row seeing what the rows before it left. Item commands take
// the rows of their flow counterparts; the item list's own kinds have none,
// so the rows of the charge move, the shot, the character and item summons
// and the flow operation are flow-only.
const ParamUpgrade kParamUpgrades[] = {
    {145, {Pre734(kCmdStageClear), -1}, [](cCommandData& c, int32_t&) { Resize(c.m_Params, 9); }},
    {166,
     {Pre734(kCmdPlayBgm), -1},
     [](cCommandData& c, int32_t&) {
       Resize(c.m_Params, 2);
       c.m_Params[1] = 1;
     }},
    {168,
     {Pre734(kCmdStatusOperation), -1},
     [](cCommandData& c, int32_t&) { ShiftStatusParams(c.m_Params, 10); }},
    {189,
     {Pre734(kCmdSetTarget), -1},
     [](cCommandData& c, int32_t&) {
       Resize(c.m_Params, 10);
       InsertAt(c.m_Params, 2, 0);
     }},
    {194,
     {Pre734(kCmdShowPicture), -1},
     [](cCommandData& c, int32_t&) {
       Resize(c.m_Params, 15);
       InsertAt(c.m_Params, 6, 1);
     }},
    {195,
     {Pre734(kCmdCharaEffect), Pre734(kCmdScreenEffect)},
     [](cCommandData& c, int32_t&) {
       Resize(c.m_Params, 3);
       InsertAt(c.m_Params, 1, 0);
     }},
    {203,
     {Pre734(kCmdSummonChara), Pre734(kCmdSummonItem)},
     [](cCommandData& c, int32_t&) { c.m_Params.clear(); }},
    {203, {Pre734(kCmdFlowControl), -1}, [](cCommandData& c, int32_t&) { Resize(c.m_Params, 3); }},
    {203,
     {Pre734(kCmdStatusOperation), -1},
     [](cCommandData& c, int32_t&) { ShiftStatusParams(c.m_Params, 5); }},
    {210,
     {Pre734(kCmdStatusOperation2), -1},
     [](cCommandData& c, int32_t&) {
       if (At(c.m_Params, 0) != 2 && At(c.m_Params, 1) >= 6) Add(c.m_Params, 1, 1);
     }},
    {219,
     {Pre734(kCmdChangeGraphic), -1},
     [](cCommandData& c, int32_t&) {
       if (At(c.m_Params, 0) == 3 && c.m_Params.size() > 1) c.m_Params[1] = std::min(c.m_Params[1] + 1, 119);
     }},
    {220,
     {Pre734(kCmdShot), -1},
     [](cCommandData& c, int32_t&) {
       if (c.m_pShot) c.m_pShot->m_nPicture = static_cast<int16_t>(std::min(c.m_pShot->m_nPicture + 1, 119));
     }},
    {514,
     {Pre734(kCmdChargeMove), -1},
     [](cCommandData& c, int32_t&) {
       if (!c.m_pMove) return;
       c.m_pMove->m_nAngle = 0;
       c.m_pMove->m_nAngleStep = 0;
       c.m_pMove->m_bMirrorAngle = 1;
     }},
    {545,
     {19, -1},
     [](cCommandData& c, int32_t&) {
       Resize(c.m_Params, 18);
       c.m_Params[10] = 1;
     }},
    {545,
     {31, -1},
     [](cCommandData& c, int32_t&) {
       Resize(c.m_Params, 15);
       c.m_Params[11] = 0;
     }},
    {546,
     {19, -1},
     [](cCommandData& c, int32_t&) {
       if (c.m_Params.size() > 10) c.m_Params[10] = (c.m_Params[0] == 0 || c.m_Params[0] == 7) ? 1 : 0;
     }},
    {547,
     {19, -1},
     [](cCommandData& c, int32_t&) {
       Resize(c.m_Params, 18);
       c.m_Params[11] = 0;
       c.m_Params[12] = 0;
       c.m_Params[13] = 0;
       c.m_Params[14] = 1;
       c.m_Params[15] = 0;
     }},
    {547,
     {31, -1},
     [](cCommandData& c, int32_t&) {
       Resize(c.m_Params, 15);
       c.m_Params[12] = 0;
       c.m_Params[13] = 0;
     }},
    {556,
     {19, -1},
     [](cCommandData& c, int32_t&) {
       Resize(c.m_Params, 18);
       c.m_Params[16] = 1;
     }},
    {722,
     {Pre734(kCmdStageClear), -1},
     [](cCommandData& c, int32_t&) {
       if (At(c.m_Params, 0) >= 2) Add(c.m_Params, 0, 1);
     }},
    {723,
     {19, -1},
     [](cCommandData& c, int32_t&) {
       Resize(c.m_Params, 18);
       c.m_Params[17] = 0;
     }},
    {723,
     {31, -1},
     [](cCommandData& c, int32_t&) {
       Resize(c.m_Params, 15);
       c.m_Params[14] = 0;
     }},
    // The vanish kind comes in; arrangements name their target by kind.
    {734,
     {-1, -1},
     [](cCommandData& c, int32_t& flowKind) {
       if (flowKind >= kCmdVanish) ++flowKind;
       if (flowKind == kCmdArrange && At(c.m_Params, 0) >= kCmdVanish) Add(c.m_Params, 0, 1);
     }},
};

void UpgradeParams(cCommandData& c, uint32_t version) {
  const bool item = c.m_nCategory != 0;
  int32_t flowKind = item ? FlowKindOfItemKind(c.m_nKind) : c.m_nKind;
  for (const auto& row : kParamUpgrades) {
    if (!Below(version, row.below)) continue;
    const bool everyKind = row.kinds[0] < 0 && row.kinds[1] < 0;
    if (!everyKind && (flowKind < 0 || (flowKind != row.kinds[0] && flowKind != row.kinds[1]))) continue;
    row.apply(c, flowKind);
  }
  if (flowKind >= 0) c.m_nKind = static_cast<uint8_t>(item ? flowKind - kItemToFlowKindOffset : flowKind);
}

// ---------------------------------------------------------------- reference checks

// Item commands take the rows of their flow twins.
struct ParamRefRow {
  eFlowCommandKind flowKind;
  eDatabaseList db;
  int32_t repair;  // p[0] past the database becomes this
};

const ParamRefRow kParamRefs[] = {
    {kCmdChangeAnimeSet, kDbAnimeSet, 0}, {kCmdPlayAnime, kDbAnime, 1},
    {kCmdEffect, kDbEffect, 1},           {kCmdCharaEffect, kDbCharaEffect, 1},
    {kCmdScreenEffect, kDbScrEffect, 1},  {kCmdShowPicture, kDbPicture, 1},
    {kCmdPlaySound, kDbSound, 1},         {kCmdPlayBgm, kDbBgm, 1},
};

constexpr int32_t kMaxSwordTime = 9999;

void ValidateSword(cCommandData& c, const cDatabaseSet& db) {
  // A sword command without its definition has nothing to check.
  if (!c.m_pShot) return;
  const auto& types = db.SwordTypes();
  if (PastEnd(c.m_pShot->m_nMoveKind, static_cast<int32_t>(types.size()))) c.m_pShot->m_nMoveKind = 0;
  const int32_t type = c.m_pShot->m_nMoveKind;
  if (type < 0 || type >= static_cast<int32_t>(types.size())) return;
  // The swing lasts as long as the sword type's frames together.
  int32_t sum = 0;
  for (const auto& frame : types[static_cast<size_t>(type)].m_Frames) {
    sum += frame.m_nValue10;  // the frame's duration
    if (sum >= kMaxSwordTime) {
      sum = kMaxSwordTime;
      break;
    }
  }
  c.m_nTime = static_cast<int16_t>(sum);
}

}  // namespace

void ValidateCommandParams(cCommandData& c) {
  const cDatabaseSet& db = g_DatabaseSet;
  if (PastEnd(c.m_nLinkedAnime, db.Count(kDbAnime))) c.m_nLinkedAnime = 0;
  if (PastEnd(c.m_nSound, db.Count(kDbSound))) c.m_nSound = 0;

  const cCommandKindDef* def = FindCommandKind(c.m_nCategory, c.m_nKind);
  if (!def) {
    // The play code indexes its routines by kind without a test; a kind
    // outside the table becomes the kind that does nothing.
    c.m_nKind = 0;
    def = FindCommandKind(c.m_nCategory, 0);
  }
  c.m_Params.resize(static_cast<size_t>(def->m_nIntParams), 0);

  const bool item = c.m_nCategory != 0;
  if (!item && c.m_nKind == kCmdSword) ValidateSword(c, db);
  const int32_t flowKind = item ? FlowKindOfItemKind(c.m_nKind) : c.m_nKind;
  for (const auto& row : kParamRefs) {
    if (row.flowKind != flowKind) continue;
    const int32_t count = db.Count(row.db);
    if (!c.m_Params.empty() && PastEnd(c.m_Params[0], count)) c.m_Params[0] = row.repair;
    break;
  }

  for (auto& f : c.m_Flows) f.Validate();
}

void cCommandData::ValidateStage() {
  const cCommandRefCounts& counts = g_CommandRefCounts;
  const bool item = m_nCategory != 0;
  if (!item && (m_nKind == kCmdShot || m_nKind == kCmdSword) && m_pShot) {
    const int32_t pal = m_pShot->m_nItemPalette;  // 1 common, 2 stage
    if ((pal == 1 || pal == 2) && PastEnd(m_pShot->m_nItemEntry, counts.m_nPaletteItems[pal - 1])) {
      m_pShot->m_nItemPalette = 0;
      m_pShot->m_nItemEntry = 0;
    }
  }
  if (!item && m_nKind >= kCmdSummonBlock && m_nKind <= kCmdSummonItem && m_pShot) {
    const int32_t pal = m_pShot->m_nSummonPalette;  // 0 common, 1 stage
    if (pal == 0 || pal == 1) {
      const int32_t count = m_nKind == kCmdSummonBlock   ? counts.m_nPaletteBlocks[pal]
                            : m_nKind == kCmdSummonChara ? counts.m_nPaletteCharas[pal]
                                                         : counts.m_nPaletteItems[pal];
      // Entry 1 even where the list has no entry 1 yet: the common palette is
      // checked at start-up while the stage palettes hold one entry, and a
      // loaded stage pads its palettes.
      if (PastEnd(m_pShot->m_nSummonEntry, count)) m_pShot->m_nSummonEntry = 1;
    }
  }
  if ((item ? m_nKind == kItemCmdGetItem : m_nKind == kCmdGetItem) && m_Params.size() >= 2) {
    const int32_t pal = m_Params[0];  // 0 common, 1 stage
    if ((pal == 0 || pal == 1) && PastEnd(m_Params[1], counts.m_nPaletteItems[pal])) m_Params[1] = 1;
  }
  for (auto& f : m_Flows) f.ValidateCommands();
}

void cCommandData::Load(cDataFile* file) {
  cDataRecord::Load(file);

  // Presence words: the writer stores 0 or 1, but any non-zero word means a
  // definition follows, and stored files hold other values.
  uint32_t present = 0;
  if (file->ReadU32(&present)) {
    if (present) {
      if (!m_pMove) NewMoveDefinition(m_pMove);
      m_pMove->Load(file);
    } else {
      m_pMove.reset();
    }
  }
  present = 0;
  if (file->ReadU32(&present)) {
    if (present) {
      if (!m_pShot) NewShotDefinition(m_pShot);
      m_pShot->Load(file);
    } else {
      m_pShot.reset();
    }
  }

  if (t_FlowNesting >= kMaxFlowNesting) {
    file->Fail();
  } else {
    ++t_FlowNesting;
    ReadFlowList(this, m_Flows, file);
    --t_FlowNesting;
  }

  if (!file->Failed()) ReadValueList(file, m_Params);

  const uint32_t version = g_FileVersion;
  if (Below(version, 744)) UpgradeParams(*this, version);
  if (ShouldRemoveDroppedFlows()) RemoveDroppedFlows(m_Flows);
  ValidateCommandParams(*this);
}

void cCommandData::Save(cDataFile* file) {
  ValidateCommandParams(*this);
  cDataRecord::Save(file);
  file->WriteU32(m_pMove ? 1 : 0);
  if (m_pMove) m_pMove->Save(file);
  file->WriteU32(m_pShot ? 1 : 0);
  if (m_pShot) m_pShot->Save(file);
  WriteFlowList(file, m_Flows);
  WriteValueList(file, m_Params);
}

// ---------------------------------------------------------------- lists

void ReadCommandList(std::vector<cCommandData>& list, cDataFile* file) {
  uint32_t count = 0;
  if (!file->ReadU32(&count)) return;
  list.clear();
  if (!file->CheckCount(count, kMinCommandBody)) return;
  list.resize(count, kept_blanks::Blank<cCommandData, true>());
  for (auto& c : list) {
    if (file->Failed()) return;
    c.Load(file);
  }
}

void WriteCommandList(cDataFile* file, std::vector<cCommandData>& list) {
  file->WriteU32(static_cast<uint32_t>(list.size()));
  for (auto& c : list) c.Save(file);
}

void AssignCommandList(std::vector<cCommandData>& target, const std::vector<cCommandData>& source) {
  if (&target == &source) return;
  if (target.size() > source.size())
    target.erase(target.begin() + static_cast<std::ptrdiff_t>(source.size()), target.end());
  while (target.size() < source.size()) target.emplace_back();
  for (size_t i = 0; i < source.size(); ++i) target[i] = source[i];
}
