// Flows in their stored form: a flow is a list of commands that starts when its
// trigger fires and its conditions and key conditions hold. Conditions are also
// carried by blocks, characters and items.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"

class cCommandData;

// Trigger numbers of a flow.
constexpr int32_t kFlowTriggerCount = 20;
extern const char* const g_FlowTriggerLabels[kFlowTriggerCount];

class cConditionData : public cDataRecord {
 public:
  cConditionData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cConditionData)
  void Load(cDataFile* file) override;
  // The condition's own check after loading; nothing to repair.
  void Validate() {}

  int8_t m_nKind = 0;        // 0 none, 1 common var, 2 stage var, 3 chara var, 4-6 status, 7 distance
  int32_t m_nConstant = 0;   // right-hand constant
  int32_t m_nRandomLow = 0;  // bounds of a random right-hand value
  int32_t m_nRandomHigh = 0;
  int8_t m_nLeftSubject = 0;  // 0 the character, 1 its target, 2 the system
  int8_t m_nLeftItem = 0;     // which status of the left subject
  int8_t m_nLeftSource = 0;   // 0 a status, 1 a variable
  int8_t m_nLeftVarKind = 0;  // 0 common, 1 stage variable
  int16_t m_nLeftVarIndex = 0;
  int8_t m_nRightSource = 0;  // 0 constant, 1 random, 2 a status, 3 a variable
  int8_t m_nRightSubject = 0;
  int8_t m_nRightItem = 0;
  int8_t m_nRightVarKind = 0;
  int16_t m_nRightVarIndex = 0;
  int8_t m_nCompare = 0;  // 0 ==, 1 !=, 2 >=, 3 <=, 4 >, 5 <, 6 multiple of, 7 not a multiple of
  int8_t m_bPercent = 0;  // stored from 43
  int8_t m_nExtra = 0;

 private:
  int16_t m_nScratch = 0;  // the two 16-bit values of files before 110 land here
};

constexpr int32_t kKeyStateCount = 19;  // 10 directions, then the 9 button states

class cKeyConditionData : public cDataRecord {
 public:
  cKeyConditionData();
  ~cKeyConditionData() override;
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cKeyConditionData)
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  // Members zeroed, 19 key states of 0.
  void Reset();
  void Validate() {}

  std::vector<uint8_t> m_KeyStates;  // per input: 0 not tested, 1 pressed, 2 not pressed
  int8_t m_bRelative = 0;            // directions taken relative to the facing
  int16_t m_nMinFrames = 0;
  int16_t m_nMaxFrames = 0;
  int8_t m_bOnPress = 0;  // counts on any frame it is down
  int8_t m_nMode = 0;     // 0 all, 1 one or more, 2 exactly one
};

class cFlowData : public cDataRecord {
 public:
  cFlowData();
  ~cFlowData() override;
  cFlowData(const cFlowData& other);
  cFlowData& operator=(const cFlowData& other);

  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cFlowData)
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  // The load check of every command (ValidateCommandParams).
  void Validate();
  // The stage check of every command (cCommandData::ValidateStage).
  void ValidateCommands();

  std::string m_strName;  // stored from 676; emptied by every load
  int8_t m_nID = 0;
  int8_t m_nGroup = 0;    // 0 none
  int8_t m_bDropped = 0;  // removed from its list when the owner loads
  std::vector<cConditionData> m_Conditions;
  int8_t m_nConditionMode = 0;  // 0 all hold, 1 one or more
  int8_t m_bOnce = 0;
  int8_t m_nTrigger = 0;
  int8_t m_nKeyTolerance = 0;
  int8_t m_bKeyLevel = 0;
  std::vector<cKeyConditionData> m_KeyConditions;
  std::vector<cCommandData> m_Commands;
};

// List readers: u32 count, the list emptied and refilled with count default
// elements (registered for the current version and reset), each loaded in
// order. A count the bytes left cannot hold fails the file.
void ReadConditionList(cDataRecord* record, std::vector<cConditionData>& list, cDataFile* file);
void ReadKeyConditionList(std::vector<cKeyConditionData>& list, cDataFile* file);
void ReadFlowList(cDataRecord* record, std::vector<cFlowData>& list, cDataFile* file);

void WriteConditionList(cDataFile* file, std::vector<cConditionData>& list);
void WriteKeyConditionList(cDataFile* file, std::vector<cKeyConditionData>& list);
void WriteFlowList(cDataFile* file, std::vector<cFlowData>& list);

// Removes, in order, every flow whose dropped member is set.
void RemoveDroppedFlows(std::vector<cFlowData>& flows);

// What decides whether loaders drop the flows marked dropped: nothing is
// dropped for a test play started by the editor, nor in a project whose
// settings keep such flows. Start-up sets both with SetFlowLoadOptions
// (project_load.h) once the project settings are read; both start at 0.
struct cFlowLoadOptions {
  int32_t m_bLaunchedByEditor = 0;
  int32_t m_bKeepDroppedFlows = 0;
};
extern cFlowLoadOptions g_FlowLoadOptions;
// True when loaders are to run RemoveDroppedFlows.
bool ShouldRemoveDroppedFlows();

// Target made as long as the source, then assigned element by element
// (every member and list; the commands deep-copied).
void AssignConditionList(std::vector<cConditionData>& target, const std::vector<cConditionData>& source);
void AssignKeyConditionList(std::vector<cKeyConditionData>& target,
                            const std::vector<cKeyConditionData>& source);
void AssignFlowList(std::vector<cFlowData>& target, const std::vector<cFlowData>& source);

// Commands complete cFlowData for every user of this header.
#include "project/command_data.h"
