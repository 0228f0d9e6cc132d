// Display names of the option values of conditions, triggers, flow settings,
// commands and movement definitions, and the status definitions with the
// editor's ranges. Nothing in the player looks them up; they keep the
// vocabulary the project's settings are written in.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A label list: entry i names value i. Unless noted, the last entry is "".
using cLabelList = std::vector<std::string>;

struct cStatusDef {
  std::string m_strName;
  int32_t m_nMin = 0;
  int32_t m_nMax = 0;
  int32_t m_nChangeMin = 0;
  int32_t m_nChangeMax = 0;
  int32_t m_nValue1 = 0;
  int32_t m_nValue2 = 0;
  int32_t m_nValue3 = 0;
};

struct cStateFlagDef {
  std::string m_strName;
  int32_t m_nMin = 0;
  int32_t m_nMax = 0;
  int32_t m_nDefault = 0;
  std::vector<std::string> m_ValueNames;  // copied from a label list up to its terminator
};

// Conditions, appearance and characters.
extern const cLabelList g_LblConditionKind;  // no terminator
extern const cLabelList g_LblConditionMode;
extern const cLabelList g_LblHeroOrTarget;
extern const cLabelList g_LblDistanceAxis;
extern const cLabelList g_LblInsideOutside;
extern const cLabelList g_LblController;
extern const cLabelList g_LblPlayerNo;
extern const cLabelList g_LblFlying;
extern const cLabelList g_LblInvincible;
extern const cLabelList g_LblOffOn;
extern const cLabelList g_LblGiant;
extern const cLabelList g_LblZoom;
extern const cLabelList g_LblSightShape;
extern const cLabelList g_LblHitRange;
extern const cLabelList g_LblActiveArea;
extern const cLabelList g_LblAppearMode;
extern const cLabelList g_LblStatusState;
extern const cLabelList g_LblKeyMode;
extern const cLabelList g_LblKeyState;
// Flows and status operations.
extern const cLabelList g_LblFlowId;
extern const cLabelList g_LblFlowGroup;
extern const cLabelList g_LblTrigger;
extern const cLabelList g_LblFlowOperation;
extern const cLabelList g_LblFlowScope;
extern const cLabelList g_LblSelfOrTarget;
extern const cLabelList g_LblSelfTargetSystem;
extern const cLabelList g_LblHeroOrTarget2;
extern const cLabelList g_LblHeroTargetSystem;
extern const cLabelList g_LblStatusOrVariable;
extern const cLabelList g_LblValueSource;
extern const cLabelList g_LblVarScope2;
extern const cLabelList g_LblPercentMode;
extern const cLabelList g_LblOn;
extern const cLabelList g_LblVarScope3;
extern const cLabelList g_LblFlowChangeOp;
extern const cLabelList g_LblFlowIdOrAll;
// Commands.
extern const cLabelList g_LblStageClearMode;
extern const cLabelList g_LblNextFacing;
extern const cLabelList g_LblMessagePosition;
extern const cLabelList g_LblMessageEnd;
extern const cLabelList g_LblTargetWhom;
extern const cLabelList g_LblTargetRange;
extern const cLabelList g_LblVanishWhat;
extern const cLabelList g_LblVanishRange;
extern const cLabelList g_LblPalette;
extern const cLabelList g_LblCommonPaletteOnly;
extern const cLabelList g_LblDisplayPosition;
extern const cLabelList g_LblPictureEnd;
extern const cLabelList g_LblPlayMode;
extern const cLabelList g_LblShowHide;
// Movement definitions.
extern const cLabelList g_LblMoveTarget;
extern const cLabelList g_LblWarpMode;
extern const cLabelList g_LblDirection;
extern const cLabelList g_LblCoordKind4;
extern const cLabelList g_LblCoordKind3;
extern const cLabelList g_LblRotation;
extern const cLabelList g_LblTurn;
extern const cLabelList g_LblSpeedTimeDistance;
extern const cLabelList g_LblTimeOrSpeed;
extern const cLabelList g_LblJumpHeight;
extern const cLabelList g_LblDistanceUnit;

constexpr int32_t kCharaStatusCount = 15;
constexpr int32_t kSystemStatusCount = 5;
constexpr int32_t kStateFlagCount = 7;
extern const std::array<cStatusDef, kCharaStatusCount> g_CharaStatusDefs;
extern const std::array<cStatusDef, kSystemStatusCount> g_SystemStatusDefs;
extern const std::array<cStateFlagDef, kStateFlagCount> g_StateFlagDefs;
// Two definitions that stay empty.
extern const std::array<cStateFlagDef, 2> g_SpareStateFlagDefs;

// The value names of a state flag: the list up to its terminator.
std::vector<std::string> LabelsUpToTerminator(const cLabelList& list);
