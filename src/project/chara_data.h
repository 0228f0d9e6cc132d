// Character definitions: a palette entry (common or stage palette) or a placed
// character (with its cell and the placed item it carries).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/data_record.h"
#include "project/command_data.h"
#include "project/database_set.h"
#include "project/flow_data.h"
#include "project/palette_entry.h"

constexpr size_t kCharaInheritGroups = 37;

// The database entry counts a character's check holds its references to,
// each 0 or more.
struct cCharaCheckCounts {
  int32_t charaExcs = 0;     // dedicated pictures
  int32_t animeSets = 0;     // the animation set
  int32_t charaEffects = 0;  // the start and death effects
  int32_t effects = 0;       // the hit effect
  // As g_DatabaseSet holds them now.
  static cCharaCheckCounts Now() {
    auto atLeast0 = [](int32_t n) { return n > 0 ? n : 0; };
    return {atLeast0(g_DatabaseSet.Count(kDbCharaExc)), atLeast0(g_DatabaseSet.Count(kDbAnimeSet)),
            atLeast0(g_DatabaseSet.Count(kDbCharaEffect)), atLeast0(g_DatabaseSet.Count(kDbEffect))};
  }
  // What a check holds the references to: the counts kept for the load
  // under way (g_pKeptCharaCounts), else the databases' now.
  static inline cCharaCheckCounts ForCheck();
};

// The counts a stage's load found when it began, while it lasts (the
// databases do not change while a stage is read); null otherwise, when every
// check asks the databases.
extern thread_local constinit const cCharaCheckCounts* g_pKeptCharaCounts;

inline cCharaCheckCounts cCharaCheckCounts::ForCheck() {
  const cCharaCheckCounts* kept = g_pKeptCharaCounts;
  return kept ? *kept : Now();
}

// Keeps the counts as they are now for the checks made on this thread while
// it lasts.
class cKeepCharaCounts {
 public:
  cKeepCharaCounts() : counts_(cCharaCheckCounts::Now()), old_(g_pKeptCharaCounts) {
    g_pKeptCharaCounts = &counts_;
  }
  ~cKeepCharaCounts() { g_pKeptCharaCounts = old_; }
  cKeepCharaCounts(const cKeepCharaCounts&) = delete;
  cKeepCharaCounts& operator=(const cKeepCharaCounts&) = delete;

 private:
  cCharaCheckCounts counts_;
  const cCharaCheckCounts* old_;
};

class cCharaData : public cPaletteEntry {
 public:
  // Registered members after the entry's head (conditions: group 4), in file
  // order. "since V": stored from file version V. They are declared so that
  // runs of them lie as the file stores them (the first one a byte on, so
  // that the 16-bit members after it are aligned where the file's bytes put
  // them): the usual read copies them in six pieces (see kCharaPieces)
  // rather than one by one.
  alignas(2) int8_t m_nFacing = 0;  // group 5: 1 left
  int8_t m_nGroup6Value = 0;        // group 6
  int16_t m_nSpawnXBase = 0;        // group 7
  int16_t m_nSpawnXStep = 0;        // group 7
  int16_t m_nSpawnYBase = 0;        // group 8
  int16_t m_nSpawnYStep = 0;        // group 8
  int8_t m_bSpawnXMirror = 0;       // group 7
  int8_t m_bSpawnYMirror = 0;       // group 8
  int16_t m_nPictureIndex = 0;      // group 9
  int8_t m_nPictureKind = 1;        // group 9: 0 chips, 1 chara, 2 item, 3 shot, 4 dedicated
  int16_t m_nPictureFrame = 0;      // group 9
  int16_t m_nAnimeSet = 0;          // group 10: AnimeSet database entry
  int8_t m_nGroup11Value = 3;       // group 11: a status value
  int8_t m_bHidden = 0;             // group 12
  int16_t m_nStartEffect = 0;       // group 13: CharaEffect database entry
  int8_t m_nStartEffectDir = 0;     // group 13, since 196: 1 reverse
  int8_t m_bStartEffectRepeat = 1;  // group 13
  int16_t m_nDeathEffect = 0;       // group 14: CharaEffect database entry
  int8_t m_nDeathEffectDir = 0;     // group 14, since 196
  int8_t m_nOverlayDisplay = 0;     // group 15
  int16_t m_nOverlayChip = 0;       // group 15
  int8_t m_nRole = 1;               // group 1: 0 the hero
  int8_t m_nGroup1Value = 0;        // group 1
  int8_t m_nSide = 1;               // group 2
  int8_t m_nGroup = 0;              // group 3
  int8_t m_nFlying = 0;             // group 17
  int8_t m_bFixedFacing = 1;        // group 16
  int8_t m_nInvincible = 0;         // group 18
  int8_t m_nColourPalette = 0;      // group 18, since 285
  int8_t m_bOffsetB = 0;            // group 19
  int8_t m_nSize = 1;               // group 20: 1 to 10 blocks
  int8_t m_bAutoScrollSync = 0;     // group 21, since 210
  int8_t m_nViewMode = 0;           // group 22
  int8_t m_nViewRadius = 0;         // group 22: half blocks
  int32_t m_nHitPoints = 10;        // group 23
  int32_t m_nSkillPoints = 0;       // group 24
  int16_t m_nSpeed = 10;            // group 31: percent
  int8_t m_nBodyKind = 0;           // group 25, since 201
  int32_t m_nAttack = 0;            // group 26
  int8_t m_nImpact = 0;             // group 27
  int16_t m_nHitEffect = 0;         // group 28: Effect database entry
  int32_t m_nDefence = 0;           // group 29, since 168
  int8_t m_nImpactResist = 0;       // group 30
  int32_t m_nScore = 0;             // group 34
  int8_t m_nGroup35Value = 1;       // group 35
  int8_t m_bActivationGroupOn = 0;  // group 33
  int16_t m_nActivationGroup = 0;   // group 33
  int8_t m_nActivationOptC = 0;     // group 32
  int8_t m_nActivationOptD = 0;     // group 32

  // Kept by the record itself, after the registered body.
  int32_t m_nCarriedItem = 0;      // placed character: placed item it carries, -1 none
  std::vector<cFlowData> m_Flows;  // group 36

  cCharaData();
  cCharaData(const cCharaData& other) = default;
  cCharaData& operator=(const cCharaData& other) = default;
  ~cCharaData() override = default;

  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cCharaData)
  void Load(cDataFile* file) override;
  // Load, when the character at the read position has the usual shape (see
  // LoadUsualEntry) and no flows: every value it holds is then read or reset.
  // False, with nothing read or changed, otherwise. Inline up to the shape
  // nearly every placed character has, read in one look.
  [[gnu::always_inline]] inline bool LoadIfUsual(cDataFile* file, const record_plan::Usual& usual);
  // The usual shape of characters in the file being read, found once for a
  // list of them.
  static record_plan::Usual UsualShape();
  // The body as cStoredChara with an empty name, the cell, the carried item,
  // the flags, and no conditions and no flows, every count looked at in
  // place. UsualBytes gives the bytes of such a body at `p` (`left` bytes
  // there) or 0 when it has another shape; ReadUsualAt reads one UsualBytes
  // found, as LoadIfUsual would.
  [[gnu::always_inline]] static inline size_t UsualBytes(const char* p, uint64_t left,
                                                         const record_plan::Usual& usual);
  [[gnu::always_inline]] inline void ReadUsualAt(const char* p, size_t bytes,
                                                 const record_plan::Usual& usual);
  // For a loop over a list's characters, each starting where a plain
  // character's bytes (kPlainCharaBytes) still lie inside the file, so that
  // no count needs a test of the bytes left: true when the body at `p`
  // (after its head word) has the usual shape with a character's own flag
  // count, each count compared where it lies. The loop takes the usual shape
  // only where the members are cStoredChara's.
  [[gnu::always_inline]] static inline bool PlainInRun(const char* p);
  // For such a loop, in a file of the current version, with the database
  // counts kept for the load: the usual body at `p` read when nothing is
  // left to do after the read, that is with no source palette and with the
  // picture, size and database references as the check leaves them, over a
  // character whose name, conditions and flows are empty and whose flags
  // have a character's own count, as the read leaves them. False, with
  // nothing read, otherwise (the general read then reads it).
  [[gnu::always_inline]] inline bool ReadPlainInRun(const char* p, const record_layout::Path* path,
                                                    uint16_t depth, const cCharaCheckCounts& counts);
  void Save(cDataFile* file) override;

  // The built-in defaults on an existing record (the cell is kept).
  void Reset();
  // Inline up to the answer most characters give (no source).
  inline void Inherit();
  // Inline up to the lists, which the usual character read has none of.
  // Against the kept counts while a stage loads, else the databases'.
  inline void Validate();
  inline void Validate(const cCharaCheckCounts& counts);
  // The palette references of the flows' commands (once all lists are loaded).
  // Inline: most placed characters read have no flows.
  void ValidatePaletteRefs() {
    for (auto& flow : m_Flows) flow.ValidateCommands();
  }

  // Spawn offsets of repetition n; mirrored when facing left (1) and the
  // axis's mirror is set.
  double SpawnOffsetX(int32_t n, int32_t facing) const;
  double SpawnOffsetY(int32_t n, int32_t facing) const;

 private:
  // LoadIfUsual for any usual shape.
  bool LoadIfUsualShape(cDataFile* file, const record_plan::Usual& usual);
  // What follows the read: dropped flows, upgrades, inheritance, the check.
  // Inline in the usual read, the upgrades out of line.
  [[gnu::always_inline]] inline void FinishLoad();
  void Upgrade(int32_t version);
  // Validate's part for the conditions and flows.
  void ValidateLists();
  // Validate's part for the picture, the size and the database references:
  // inline up to one test that finds them all as the check leaves them, the
  // repair out of line.
  [[gnu::always_inline]] inline void ValidateValues(const cCharaCheckCounts& counts);
  // True when ValidateValues leaves a character with these values as it is.
  [[gnu::always_inline]] static inline bool ValuesKept(int8_t pictureKind, int8_t size, int16_t animeSet,
                                                       int16_t startEffect, int16_t deathEffect,
                                                       int16_t hitEffect, const cCharaCheckCounts& counts);
  // A character's own 37 flags from `from`, over flags of that count.
  [[gnu::always_inline]] inline void CopyOwnFlags(const char* from);
  // The cell and the carried item of the usual body at `p`.
  [[gnu::always_inline]] inline void ReadUsualPlace(const char* p);
  void RepairValues(const cCharaCheckCounts& counts);
};

// The copiers of the 37 attribute groups, by group number.
extern const std::array<InheritCopier<cCharaData>, kCharaInheritGroups> g_CharaInheritCopiers;

// What RegisterMembers stores at the current version, in its order.
using cStoredChara = record_plan::Fixed<
    &cCharaData::m_nSourcePalette, &cCharaData::m_nSourceEntry, &cCharaData::m_nConditionMode,
    &cCharaData::m_bConditionsLatch, &cCharaData::m_nFacing, &cCharaData::m_nGroup6Value,
    &cCharaData::m_nSpawnXBase, &cCharaData::m_nSpawnXStep, &cCharaData::m_nSpawnYBase,
    &cCharaData::m_nSpawnYStep, &cCharaData::m_bSpawnXMirror, &cCharaData::m_bSpawnYMirror,
    &cCharaData::m_nPictureIndex, &cCharaData::m_nPictureKind, &cCharaData::m_nPictureFrame,
    &cCharaData::m_nAnimeSet, &cCharaData::m_nGroup11Value, &cCharaData::m_bHidden,
    &cCharaData::m_nStartEffect, &cCharaData::m_nStartEffectDir, &cCharaData::m_bStartEffectRepeat,
    &cCharaData::m_nDeathEffect, &cCharaData::m_nDeathEffectDir, &cCharaData::m_nOverlayDisplay,
    &cCharaData::m_nOverlayChip, &cCharaData::m_nRole, &cCharaData::m_nGroup1Value, &cCharaData::m_nSide,
    &cCharaData::m_nGroup, &cCharaData::m_nFlying, &cCharaData::m_bFixedFacing, &cCharaData::m_nInvincible,
    &cCharaData::m_nColourPalette, &cCharaData::m_bOffsetB, &cCharaData::m_nSize,
    &cCharaData::m_bAutoScrollSync, &cCharaData::m_nViewMode, &cCharaData::m_nViewRadius,
    &cCharaData::m_nHitPoints, &cCharaData::m_nSkillPoints, &cCharaData::m_nSpeed, &cCharaData::m_nBodyKind,
    &cCharaData::m_nAttack, &cCharaData::m_nImpact, &cCharaData::m_nHitEffect, &cCharaData::m_nDefence,
    &cCharaData::m_nImpactResist, &cCharaData::m_nScore, &cCharaData::m_nGroup35Value,
    &cCharaData::m_bActivationGroupOn, &cCharaData::m_nActivationGroup, &cCharaData::m_nActivationOptC,
    &cCharaData::m_nActivationOptD>;

// Where the usual character's parts lie: the member count and members, the
// string count and the name's length, the cell, the carried item, the flag
// count, the flags, and the condition and flow counts.
constexpr size_t kCharaStringsAt = 4 + cStoredChara::kBytes;
constexpr size_t kCharaCellAt = kCharaStringsAt + 8;
constexpr size_t kCharaFlagsAt = kCharaCellAt + 12;
constexpr size_t kCharaUsualLeast = kCharaFlagsAt + 8;  // with no flags
// A plain character's bytes in a placed list: its head word and the usual
// body with a character's own flag count.
constexpr size_t kPlainCharaBytes = 4 + kCharaUsualLeast + kCharaInheritGroups;

// The usual read's pieces of the stored members (cStoredChara's bytes): each
// copies `bytes` stored bytes from `from` to the character's byte `to`. The
// head's four (the source and the condition settings) are copied one by one.
// UsualShape takes the usual shape only where a probe finds the members
// where the pieces put them.
constexpr palette_entry_detail::cPiece kCharaPieces[] = {
    {5, 108, 15},   // facing to the picture kind
    {20, 124, 29},  // the picture frame to the view radius
    {49, 156, 11},  // hit and skill points, speed, body kind
    {60, 168, 5},   // attack, impact
    {65, 174, 7},   // hit effect, defence, impact resistance
    {72, 184, 10},  // score to the activation options
};

inline void cCharaData::Inherit() { InheritPaletteGroups(*this, g_CharaInheritCopiers); }

inline bool cCharaData::ValuesKept(int8_t pictureKind, int8_t size, int16_t animeSet, int16_t startEffect,
                                   int16_t deathEffect, int16_t hitEffect, const cCharaCheckCounts& counts) {
  // An index of a list of `count` entries (0 or more) names one of them:
  // a negative index is a large unsigned one.
  auto in = [](int16_t index, int32_t count) {
    return static_cast<uint32_t>(int32_t{index}) < static_cast<uint32_t>(count);
  };
  return pictureKind != 4 && size > 0 && in(animeSet, counts.animeSets) &&
         in(startEffect, counts.charaEffects) && in(deathEffect, counts.charaEffects) &&
         in(hitEffect, counts.effects);
}

inline void cCharaData::ValidateValues(const cCharaCheckCounts& counts) {
  if (!ValuesKept(m_nPictureKind, m_nSize, m_nAnimeSet, m_nStartEffect, m_nDeathEffect, m_nHitEffect, counts))
    RepairValues(counts);
}

inline void cCharaData::Validate(const cCharaCheckCounts& counts) {
  ClampPaletteRef<cCharaData>(m_nSourcePalette, m_nSourceEntry);
  ValidateValues(counts);
  if (!m_Conditions.empty() || !m_Flows.empty()) ValidateLists();
}

inline void cCharaData::Validate() { Validate(cCharaCheckCounts::ForCheck()); }

inline void cCharaData::FinishLoad() {
  // No flows (a character of the usual shape): none to drop.
  if (!m_Flows.empty() && ShouldRemoveDroppedFlows()) RemoveDroppedFlows(m_Flows);
  const int32_t version = static_cast<int32_t>(g_FileVersion);
  if (version < kCurrentDataVersion) Upgrade(version);
  Inherit();
  Validate();
}

inline size_t cCharaData::UsualBytes(const char* p, uint64_t left, const record_plan::Usual& usual) {
  if (!usual.fixed || usual.stringCount != 1 || left < kCharaUsualLeast) return 0;
  uint32_t members = 0, flags = 0;
  // The string count and the name's length, and the condition and flow
  // counts, each pair in one look (the file's words are little-endian).
  uint64_t strings = 0, lists = 1;
  std::memcpy(&members, p, 4);
  std::memcpy(&strings, p + kCharaStringsAt, 8);
  std::memcpy(&flags, p + kCharaFlagsAt - 4, 4);
  if (flags <= left - kCharaUsualLeast) std::memcpy(&lists, p + kCharaFlagsAt + flags, 8);
  // One string, of length 0 or 1, and both lists empty.
  if (members == usual.members && (strings | uint64_t{1} << 32) == (uint64_t{1} << 32 | 1) && lists == 0)
    return kCharaUsualLeast + flags;
  return 0;
}

inline void cCharaData::ReadUsualAt(const char* p, size_t bytes, const record_plan::Usual& usual) {
  const size_t flags = bytes - kCharaUsualLeast;
  // UsualShape found the members where the pieces put them.
  palette_entry_detail::CopyStoredMembers<kCharaPieces>(*this, p + 4);
  // Read as empty; no CR to strip.
  if (!m_Name.empty()) m_Name.clear();
  TakeUsualPath(usual);
  ReadUsualPlace(p);
  if (flags == kCharaInheritGroups && m_InheritFlags.size() == kCharaInheritGroups) {
    // A character's own count, which the list's last load left (nearly
    // every one).
    CopyOwnFlags(p + kCharaFlagsAt);
  } else {
    if (m_InheritFlags.size() != flags) m_InheritFlags.resize(flags);
    palette_entry_detail::CopyFlagBytes(m_InheritFlags.data(), p + kCharaFlagsAt, flags);
  }
  if (!m_Conditions.empty()) m_Conditions.clear();
  if (!m_Flows.empty()) m_Flows.clear();
  // FinishLoad, with no flows to drop.
  const int32_t version = static_cast<int32_t>(g_FileVersion);
  if (version < kCurrentDataVersion) Upgrade(version);
  const cCharaCheckCounts counts = cCharaCheckCounts::ForCheck();
  if (m_nSourcePalette != 0) {
    Inherit();
    Validate(counts);
    return;
  }
  // No source palette: nothing to inherit, no reference to check, and the
  // lists are empty as read.
  ValidateValues(counts);
}

inline void cCharaData::ReadUsualPlace(const char* p) {
  std::memcpy(&m_nCellX, p + kCharaCellAt, 2);
  std::memcpy(&m_nCellY, p + kCharaCellAt + 2, 2);
  std::memcpy(&m_nCarriedItem, p + kCharaCellAt + 4, 4);
}

inline void cCharaData::CopyOwnFlags(const char* from) {
  // Three 16-byte copies that overlap.
  static_assert(kCharaInheritGroups > 32 && kCharaInheritGroups <= 48);
  uint8_t* to = m_InheritFlags.data();
  constexpr size_t kMid = kCharaInheritGroups / 2 - 8, kLast = kCharaInheritGroups - 16;
  std::memcpy(to, from, 16);
  std::memcpy(to + kMid, from + kMid, 16);
  std::memcpy(to + kLast, from + kLast, 16);
}

// Member M's value where cStoredChara stores it in `stored`.
template <auto M>
auto StoredCharaValue(const char* stored) {
  std::remove_cvref_t<decltype(std::declval<cCharaData&>().*M)> value;
  std::memcpy(&value, stored + cStoredChara::At<M>(), sizeof value);
  return value;
}

inline bool cCharaData::PlainInRun(const char* p) {
  uint32_t members = 0, flags = 0;
  uint64_t strings = 0, lists = 0;
  std::memcpy(&members, p, 4);
  std::memcpy(&strings, p + kCharaStringsAt, 8);
  std::memcpy(&flags, p + kCharaFlagsAt - 4, 4);
  std::memcpy(&lists, p + kCharaFlagsAt + kCharaInheritGroups, 8);
  // The member count, then in one test: one string, of length 0 or 1 (the
  // file's words are little-endian), the flag count and the condition and
  // flow counts.
  return members == cStoredChara::kCount &&
         (((strings ^ 1) & ~(uint64_t{1} << 32)) | (flags ^ kCharaInheritGroups) | lists) == 0;
}

inline bool cCharaData::ReadPlainInRun(const char* p, const record_layout::Path* path, uint16_t depth,
                                       const cCharaCheckCounts& counts) {
  // What the read would empty or resize, as the last load left it.
  if (!m_Name.empty() || !m_Conditions.empty() || !m_Flows.empty() ||
      m_InheritFlags.size() != kCharaInheritGroups)
    return false;
  // What the rest of the read looks at, in the file's bytes: with no source
  // palette there is nothing to inherit, no reference to check, and the
  // check leaves the values as they are.
  const char* const stored = p + 4;
  using C = cCharaData;
  if (StoredCharaValue<&C::m_nSourcePalette>(stored) != 0 ||
      !ValuesKept(StoredCharaValue<&C::m_nPictureKind>(stored), StoredCharaValue<&C::m_nSize>(stored),
                  StoredCharaValue<&C::m_nAnimeSet>(stored), StoredCharaValue<&C::m_nStartEffect>(stored),
                  StoredCharaValue<&C::m_nDeathEffect>(stored), StoredCharaValue<&C::m_nHitEffect>(stored),
                  counts))
    return false;
  // As ReadUsualAt reads it.
  palette_entry_detail::CopyStoredMembers<kCharaPieces>(*this, stored);
  TakeUsualPath(path, depth);
  ReadUsualPlace(p);
  CopyOwnFlags(p + kCharaFlagsAt);
  return true;
}

inline bool cCharaData::LoadIfUsual(cDataFile* file, const record_plan::Usual& usual) {
  return palette_entry_detail::ReadUsualHere<kCharaUsualLeast>(*this, file, usual) ||
         LoadIfUsualShape(file, usual);
}
