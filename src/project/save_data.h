// The player's progress: map cursor, lives and scores, the flows' switches and
// common variables, best scores, challenge records, the hero's state carried
// from stage to stage, and a few settings of the running game. Stored in the
// 99 story slots, the challenge file and inside every replay file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "project/chara_data.h"

// The local time of a save, as the 16 stored bytes hold it: eight 16-bit
// values in this order.
struct cSaveTime {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;      // 1 to 12
  uint16_t wDayOfWeek = 0;  // 0 Sunday
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
  bool operator==(const cSaveTime&) const = default;
};
constexpr size_t kSaveTimeBytes = 16;
void ReadSaveTime(cDataFile* file, cSaveTime& t);
void WriteSaveTime(cDataFile* file, const cSaveTime& t);
// The clock now, as a save time.
cSaveTime LocalSaveTime();
// Tests give saves a fixed time; null returns to the clock.
using SaveTimeSource = cSaveTime (*)();
void SetSaveTimeSource(SaveTimeSource source);

constexpr int kSaveSlotCount = 99;
constexpr int kSavedFlagCount = 25;  // one per carried property group
constexpr int kSwitchCount = 1000;
constexpr int kCommonVariableCount = 256;
constexpr int32_t kUnlimitedLives = 999999;
// Challenge records kept at most, whatever count the project settings give.
constexpr int32_t kMaxChallengeRecords = 10000;

// Carried property groups (the saved flags and the carry-over flags share
// these numbers).
enum eCarryGroup {
  kCarryPicture = 0,
  kCarryAnimeSet,
  kCarryStatusValue,
  kCarryHidden,
  kCarryEffect,
  kCarryFixedFacing,
  kCarryFlying,
  kCarryInvincible,
  kCarrySize,
  kCarryAutoScrollSync,
  kCarryView,
  kCarryHP,
  kCarrySP,
  kCarryMaxHP,
  kCarryMaxSP,
  kCarryBodyKind,
  kCarryAttack,
  kCarryImpact,
  kCarryDefence,
  kCarryImpactResist,
  kCarrySpeed,
  kCarryFlows,
  kCarryTime,
  kCarryLives,
  kCarryMusic,
};

// The carried state of one hero: a whole character definition and the values
// that are not part of one.
class cCarriedCharaData : public cDataRecord {
 public:
  cCarriedCharaData();
  cCarriedCharaData(const cCarriedCharaData&) = default;
  cCarriedCharaData& operator=(const cCarriedCharaData&) = default;
  ~cCarriedCharaData() override = default;
  void RegisterMembers(int32_t version) override;
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;

  int32_t m_nHP = 0;
  int32_t m_nSP = 0;
  int32_t m_nTime = 0;
  int32_t m_nLives = 0;
  int32_t m_nMusic = 0;
  cCharaData m_Chara;
};

// The best score of one stage, by its key.
class cStageScoreEntry : public cDataRecord {
 public:
  cStageScoreEntry();
  cStageScoreEntry(const cStageScoreEntry&) = default;
  cStageScoreEntry& operator=(const cStageScoreEntry&) = default;
  ~cStageScoreEntry() override = default;
  void RegisterMembers(int32_t version) override;

  int32_t m_nScore = 0;
  std::string m_strKey;
};

// The record of one challenge stage.
class cSaveIntPair : public cDataRecord {
 public:
  cSaveIntPair();
  cSaveIntPair(const cSaveIntPair&) = default;
  cSaveIntPair& operator=(const cSaveIntPair&) = default;
  ~cSaveIntPair() override = default;
  void RegisterMembers(int32_t version) override;

  int32_t m_bCleared = 0;
  int32_t m_nBest = 0;
};

// One row of the slot list; never stored.
class cSaveSlotEntry : public cDataRecord {
 public:
  cSaveSlotEntry();
  cSaveSlotEntry(const cSaveSlotEntry&) = default;
  cSaveSlotEntry& operator=(const cSaveSlotEntry&) = default;
  ~cSaveSlotEntry() override = default;
  void RegisterMembers(int32_t version) override;

  int32_t m_bUsed = 0;
  cSaveTime m_SaveTime;
};

// First file versions of the members older files lack.
constexpr int32_t kSaveBgmLoopFrom = 166;
constexpr int32_t kSaveAutoSaveFrom = 169;
constexpr int32_t kSaveTotalsHpSpFrom = 182;
constexpr int32_t kSaveBackToEntryFrom = 190;
constexpr int32_t kSaveEntryCellFrom = 191;
constexpr int32_t kSaveMapStateFrom = 194;
constexpr int32_t kSaveSavedFlagsFrom = 501;
constexpr int32_t kSaveMapMoveFrom = 678;
constexpr int32_t kSaveMapMove3From = 679;
constexpr int32_t kSaveText2From = 724;

class cSaveData : public cDataRecord {
 public:
  // Registered for the current version, then a new game.
  cSaveData();
  cSaveData(const cSaveData&) = default;
  cSaveData& operator=(const cSaveData&) = default;
  ~cSaveData() override = default;

  void RegisterMembers(int32_t version) override;
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  // The map cursor inside the world map, the challenge records as many as
  // the challenge stages, the unlocked count not above them.
  void Validate();
  // A new game.
  void ResetProgress();

  // Writes the record to story slot n (0 to 98) with the time now. Only a
  // file that was written whole marks the slot used; otherwise the player is
  // told, and false.
  bool SaveToSlot(int n);
  // Reads story slot n, then the lives rule of story play. A missing or
  // damaged file leaves the record as it was: the player is told, and false.
  bool LoadFromSlot(int n);
  // Reads the challenge file, then the lives rule of challenge play. Without
  // a file (no challenge played yet) false; a damaged one is also reported.
  // Either way the record stays as it was.
  bool LoadChallenge();
  // Unlimited lives for the mode give 999999 at start and in stock; else an
  // unlimited stock left from elsewhere becomes the mode's lives.
  void ApplyLivesRule(int mode);

  // The stage key of a stage file name: the name cut after its extension's
  // dot, or, for a part "-1" of a multi-part stage, before the hyphen with a
  // dot added (the multi-part flag is then set).
  void SetStageKey(const std::string& name);
  // Keeps the better score of a stage and adds the improvement to the total.
  void RecordBest(const std::string& key, int32_t score);
  int32_t GetBest(const std::string& key) const;
  // The best-score total of the stages the world map names.
  void RecountTotal();
  // One more world restart: every switch off, the cursor on the start cell.
  void ResetToWorldStart();
  // Steps the ranking category shown among those the mode enables: n times
  // forward, -n times back, or (n = 0) to the first enabled one from here.
  void StepRankingCategory(int mode, int n);

  // Carries the hero's state out of a cleared stage (the groups the project
  // carries).
  void StoreCarriedState(int hero, const cCharaData& def, int32_t hp, int32_t sp, int32_t effect,
                         int32_t effectOption, int32_t effectFlag, int32_t timeLeft, int32_t lives,
                         int32_t music);
  // Puts the carried groups back into a hero's definition at stage set-up.
  // The time and music groups go into the stage's time limit and music
  // number when the caller passes them.
  void RestoreCarriedState(int hero, cCharaData& def, int32_t* stageTimeLimit = nullptr,
                           int32_t* stageBgm = nullptr);
  // The carried HP and SP, when carried; the outputs stay as they were
  // otherwise.
  void RestoreCarriedExtra(int hero, int32_t* hp, int32_t* sp);
  // The groups the project resets on a death lose their saved flags.
  void ClearCarriedMarks();

  // Keeps what a retry puts back: the common variables, lives, total score.
  void Snapshot();
  // A retry: forced, everything kept comes back; otherwise the variables only
  // when the mode's retry rule says so. The total score always comes back.
  void Restore(bool force, int playMode, bool freeStage);

  bool SavedFlag(int group) const;
  void SetSavedFlag(int group, int32_t value);

  // Registered members, in stored order.
  int32_t m_bCarried = 0;
  int32_t m_nMapX = 0;
  int32_t m_nMapY = 0;
  int32_t m_nCurrentArea = 0;  // index into the world map's areas; not used once loaded
  int32_t m_nWorldRestarts = 0;
  int32_t m_nStage = 0;
  int32_t m_nSubStage = 0;
  int32_t m_nStartLives = 0;
  int32_t m_nLives = 0;
  int32_t m_nStageScore = 0;
  int32_t m_nTotalScore = 0;
  int32_t m_nBestTotal = 0;
  int32_t m_nTotalTimeLeft = 0;
  int32_t m_nTotalClearTime = 0;
  int32_t m_nTotalHP = 0;  // (182)
  int32_t m_nTotalSP = 0;  // (182)
  int32_t m_bMultiPart = 0;
  int32_t m_nBgm = 0;
  int32_t m_bBgmLoop = 0;      // (166)
  int32_t m_nMapState = 0;     // (194)
  int32_t m_bBackToEntry = 0;  // (190)
  int32_t m_nEntryX = 0;       // (191)
  int32_t m_nEntryY = 0;       // (191)
  int32_t m_nUnlockedChallenges = 1;
  int32_t m_nStorySlot = -1;
  int32_t m_bAutoSave = 0;  // (169)
  int32_t m_bRankingView = 0;
  int32_t m_nRankingCategory = 0;
  int32_t m_bMapMovePending = 0;  // (678)
  int32_t m_nMapMove1 = 0;        // (678)
  int32_t m_nMapMove2 = 0;        // (678)
  int32_t m_nMapMove3 = 0;        // (679)
  std::string m_strStageKey;
  std::string m_strText2;  // (724) kept and copied only
  std::string m_strRankingName;

  cSaveTime m_SaveTime;
  std::vector<int32_t> m_SavedFlags;  // (501)
  std::vector<cCarriedCharaData> m_Carried;
  std::vector<cStageScoreEntry> m_BestScores;
  std::vector<cSaveIntPair> m_Challenges;
  std::vector<int32_t> m_Switches;
  std::vector<int32_t> m_Variables;
  // Taken at stage start, never stored.
  std::vector<int32_t> m_KeptVariables;
  int32_t m_nKeptLives = 0;
  int32_t m_nKeptTotal = 0;
  // Where the hero of the next stage starts instead of its placement (set
  // by a stage clear that names a start cell), never stored.
  int32_t m_bRestartPoint = 0;
  int32_t m_nRestartX = 0;  // cells of the stage
  int32_t m_nRestartY = 0;
  int32_t m_nRestartFacing = 0;  // 0 left, 1 right
  // What the clear of a stage started from the world map leads to: 0 the
  // map, 1 the world restarted, 2 the title; never stored.
  int32_t m_nEntryAfterClear = 0;
};

extern cSaveData g_SaveData;
extern cSaveData g_ReplaySaveData;     // stored with the replay being recorded
extern cSaveData g_ReplayAltSaveData;  // stored with the previous replay

extern std::vector<cSaveSlotEntry> g_SaveSlots;  // 99 entries

// "user_data\story\Story01.dat" for slot 0 ... "Story99.dat" for slot 98.
std::string MakeStorySlotPath(int n);
void CopySlotHeader(cSaveSlotEntry& entry, const cSaveData& data);
// Marks the slots whose files open, with their save times.
void ScanSaveSlots(std::vector<cSaveSlotEntry>& slots);

// What the slot list draws with: the main text font on the destination.
class iSaveSlotCanvas {
 public:
  virtual ~iSaveSlotCanvas() = default;
  // The font's message frame.
  virtual void DrawFrame(int x, int y, int width, int height) = 0;
  virtual void FillRect(int x, int y, int width, int height, int paletteColour) = 0;
  virtual void DrawText(int x, int y, const std::string& text) = 0;
};

// The save date of a used entry as "yyyy/mm/dd hh:mm"; nothing otherwise.
void FormatSaveDate(const cSaveSlotEntry& entry, iSaveSlotCanvas& canvas, int x, int y);
// Rows first .. first+count-1 of the list, 16 dots each, in a 320-wide frame.
void DrawSaveSlotList(iSaveSlotCanvas& canvas, int x, int y, const std::vector<cSaveSlotEntry>& slots,
                      int first, int count);
