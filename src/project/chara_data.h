// Character definitions: a palette entry (common or stage palette) or a placed
// character (with its cell and the placed item it carries).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "project/command_data.h"
#include "project/flow_data.h"
#include "project/palette_entry.h"

constexpr size_t kCharaInheritGroups = 37;

class cCharaData : public cPaletteEntry {
 public:
  // Registered members after the entry's head (conditions: group 4), in file
  // order. "since V": stored from file version V.
  int8_t m_nFacing = 0;             // group 5: 1 left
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
  // False, with nothing read or changed, otherwise.
  bool LoadIfUsual(cDataFile* file, const record_plan::Usual& usual);
  // The usual shape of characters in the file being read, found once for a
  // list of them.
  static record_plan::Usual UsualShape();
  void Save(cDataFile* file) override;

  // The built-in defaults on an existing record (the cell is kept).
  void Reset();
  void Inherit();
  void Validate();
  // The palette references of the flows' commands (once all lists are loaded).
  void ValidatePaletteRefs();

  // Spawn offsets of repetition n; mirrored when facing left (1) and the
  // axis's mirror is set.
  double SpawnOffsetX(int32_t n, int32_t facing) const;
  double SpawnOffsetY(int32_t n, int32_t facing) const;

 private:
  // What follows the read: dropped flows, upgrades, inheritance, the check.
  void FinishLoad();
};

// The copiers of the 37 attribute groups, by group number.
extern const std::array<InheritCopier<cCharaData>, kCharaInheritGroups> g_CharaInheritCopiers;
