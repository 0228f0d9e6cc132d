// Commands in their stored form: one step of a flow or of an item's command
// list. The movement and shot kinds carry a movement (cEdMove) or shot
// (cEdShot) definition through a shared pointer; every copy of a command gets
// definitions of its own.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "project/flow_data.h"

// Movement definition of a command.
class cEdMove : public cDataRecord {
 public:
  cEdMove();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cEdMove)
  void Load(cDataFile* file) override;
  // The values of a new definition.
  void SetDefaults();

  int8_t m_nPointMode = 0;
  int8_t m_nDirection = 0;    // direction code, or the rotation sense of a circle
  int16_t m_nAngle = 0;       // start angle in degrees
  int16_t m_nAngleStep = 0;   // per repetition
  int8_t m_bMirrorAngle = 1;  // stored from 158
  int8_t m_bUseX = 1;
  int8_t m_bUseY = 1;
  int16_t m_nTargetBlockX = 0;
  int16_t m_nTargetBlockY = 0;
  int16_t m_nTargetDotX = 0;
  int16_t m_nTargetDotY = 0;
  int8_t m_nPointRef = 0;
  int8_t m_bTimeFromDistance = 1;
  int8_t m_bLockX = 0;
  int8_t m_bLockY = 0;
  int8_t m_bMirrorX = 1;  // facing left: 180 degrees are added to the angles
  int8_t m_bMirrorY = 0;  // facing left: the angles are mirrored
  int8_t m_bReverseOnTurn = 1;
  int8_t m_bCheckArrival = 0;
  int8_t m_bKeepFacing = 0;  // stored from 162
  int8_t m_nSpeedMode = 0;
  int16_t m_nSpeed = 10;     // tenths of a dot per frame
  int16_t m_nSpeedStep = 0;  // per repetition
  int16_t m_nDistance = 0;   // circle: end angle in degrees
  int16_t m_nDistanceStep = 0;
  int8_t m_nDistanceUnit = 0;  // stored from 159; 1 dots, else half blocks
  int16_t m_nRadius = 0;       // half blocks, taken within 0 to 20
  int16_t m_nRadiusStep = 0;
  int8_t m_bInertia = 0;
  int16_t m_nMaxSpeed = 0;  // tenths of a dot per frame
  double m_dTurnFactor = 1.0;
  int8_t m_bNoWalkAnim = 0;  // stored from 162
};

// Shot, sword or summon definition of a command. Members without a role of
// their own here are named by their place in the record.
class cEdShot : public cDataRecord {
 public:
  cEdShot();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cEdShot)
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  // Size at least 1; an Effect entry past the database becomes 0.
  void Validate();
  void SetDefaults();

  int8_t m_nShot01 = 0;
  int8_t m_nFormation = 0;  // which of the six placement rules
  int16_t m_nShot03 = 0;
  int8_t m_nShot04 = 0;  // stored from 671
  int8_t m_nAnimChoice = 0;
  int8_t m_nShot06 = 0;
  int16_t m_nAngle = 0;       // start angle in degrees
  int16_t m_nAngleStep = 0;   // per shot
  int8_t m_bMirrorAngle = 1;  // stored from 158; 360 - angle when facing left
  int16_t m_nSpread = 0;      // random spread in degrees
  int8_t m_nShot11 = 0;
  int8_t m_nShotCount = 0;  // number of shots minus 1
  int16_t m_nShot13 = 0;
  int16_t m_nShot14 = 0;
  int16_t m_nShot15 = 0;
  int16_t m_nShot16 = 0;
  int8_t m_nShot17 = 1;
  int8_t m_nShot18 = 0;
  int16_t m_nPicture = 0;  // shot picture, at most 119
  int8_t m_nShot20 = 0;
  int8_t m_nShot21 = 0;
  int8_t m_nShot22 = 1;
  int8_t m_nShot23 = 0;
  int8_t m_nShot24 = 0;
  int8_t m_nSize = 1;  // half blocks, at least 1
  int8_t m_nShot26 = 0;
  int8_t m_nMoveKind = 0;  // shot movement; for a sword its SwordType entry
  int16_t m_nShot28 = 0;
  int8_t m_bHoming = 0;      // stored from 211
  int16_t m_nSpeed = 0;      // tenths of a dot per frame
  int16_t m_nSpeedStep = 0;  // per shot
  int8_t m_nShot32 = 0;      // stored from 213
  int16_t m_nShot33 = 0;     // stored from 213
  int16_t m_nShot34 = 0;     // stored from 213
  int16_t m_nOffsetX = 0;
  int8_t m_nShot36 = 0;
  int16_t m_nOffsetXStep = 0;
  int8_t m_nShot38 = 0;
  int8_t m_nShot39 = 0;
  int16_t m_nOffsetY = 0;
  int16_t m_nOffsetYStep = 0;
  int8_t m_nShot42 = 0;
  int8_t m_nShot43 = 0;
  int8_t m_nShot44 = 0;  // stored from 636
  int8_t m_nShot45 = 0;
  int8_t m_nShot46 = 0;
  int32_t m_nShot47 = 0;
  int16_t m_nShot48 = 0;
  int8_t m_nShot49 = 0;
  int16_t m_nEffect = 0;      // Effect database entry
  int8_t m_nItemPalette = 0;  // item reference: 1 common, 2 stage palette
  int16_t m_nItemEntry = 0;
  int8_t m_nShot53 = 0;
  int8_t m_nShot54 = 0;
  int8_t m_nShot55 = 0;         // stored from 197
  int8_t m_nSummonPalette = 0;  // summon reference: 0 common, 1 stage palette
  int16_t m_nSummonEntry = 0;   // block, character or item of that palette
  int8_t m_nShot58 = 0;
  int8_t m_nShot59 = 0;
  int8_t m_nShot60 = 0;
};

class cCommandData : public cDataRecord {
 public:
  cCommandData();
  ~cCommandData() override;
  // Copies deep-copy the definitions.
  cCommandData(const cCommandData& other);
  cCommandData& operator=(const cCommandData& other);

  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cCommandData)
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  // Members zeroed, both definitions released, sound option 1.
  void Reset();
  // Keeps the palette references of the command (and of its nested flows)
  // inside the palettes (g_CommandRefCounts).
  void ValidateStage();

  uint8_t m_nCategory = 0;  // 0 flow command, else item command
  uint8_t m_nKind = 0;
  std::vector<int32_t> m_Params;
  std::string m_strCode;  // text of the code command
  std::shared_ptr<cEdMove> m_pMove;
  std::shared_ptr<cEdShot> m_pShot;
  int16_t m_nTime = 0;      // tenths of a second
  int16_t m_nTimeStep = 0;  // added per repetition of a cloned command
  int8_t m_bNoWait = 0;
  int16_t m_nSound = 0;  // Sound database entry
  int8_t m_nSoundOption = 1;
  int16_t m_nLinkedAnime = 0;      // Anime database entry
  std::vector<cFlowData> m_Flows;  // nested flows

 private:
  // What both copies copy: every member, the definitions deep.
  void CopyFields(const cCommandData& other);
};

// The palette sizes that the stage check holds references against; the
// common palette and the stage fill them in once their lists are loaded.
// A negative count means "not known": references into it are left as they
// are. (Database references are held against g_DatabaseSet.)
struct cCommandRefCounts {
  // [0] the common palette, [1] the stage palette.
  int32_t m_nPaletteBlocks[2] = {-1, -1};
  int32_t m_nPaletteCharas[2] = {-1, -1};
  int32_t m_nPaletteItems[2] = {-1, -1};
};
extern cCommandRefCounts g_CommandRefCounts;

// The load check: references into g_DatabaseSet repaired, the parameter list
// made as long as the kind's count, then the nested flows' checks.
void ValidateCommandParams(cCommandData& command);

void NewMoveDefinition(std::shared_ptr<cEdMove>& move);
void NewShotDefinition(std::shared_ptr<cEdShot>& shot);
// An empty source empties the target; otherwise the target gets a definition
// of its own with the source's values.
void CopyMoveDefinition(std::shared_ptr<cEdMove>& target, const std::shared_ptr<cEdMove>& source);
void CopyShotDefinition(std::shared_ptr<cEdShot>& target, const std::shared_ptr<cEdShot>& source);

void ReadCommandList(std::vector<cCommandData>& list, cDataFile* file);
void WriteCommandList(cDataFile* file, std::vector<cCommandData>& list);
void AssignCommandList(std::vector<cCommandData>& target, const std::vector<cCommandData>& source);
