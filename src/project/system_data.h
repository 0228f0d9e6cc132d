// Project-wide settings of a game ("data\System.dat"): play rules, menu texts
// and items, layout switches, system sounds, the "System.ini" keys and the
// compatibility switches that keep projects of older editors playing as made.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"

// One status-window item (total score, stage score, HP, SP, lives).
class cStatusItemData : public cDataRecord {
 public:
  cStatusItemData();
  cStatusItemData(const cStatusItemData&) = default;
  cStatusItemData& operator=(const cStatusItemData&) = default;
  void RegisterMembers(int32_t version) override;
  void Load(cDataFile* file) override;

  int32_t m_bShown = 0;
  int32_t m_bIcon = 0;         // a 16x16 icon instead of the label
  int32_t m_nDigits = 0;       // 16-dot cells for the value
  int32_t m_bShowValue = 0;    // gauges: the number over the gauge (from 204)
  int32_t m_nWarnLevel = 0;    // gauges: warning colour at or below this (from 587)
  int32_t m_bWarnPercent = 0;  // the level is a percentage of the maximum (from 587)
  std::string m_strLabel;
};

// One menu item; a new one is enabled.
class cMenuItemData : public cDataRecord {
 public:
  cMenuItemData();
  cMenuItemData(const cMenuItemData&) = default;
  cMenuItemData& operator=(const cMenuItemData&) = default;
  void RegisterMembers(int32_t version) override;

  int32_t m_bEnabled = 1;
  std::string m_strLabel;
};

constexpr int kRankingCategoryCount = 5;  // score, time left, clear time, HP left, SP left

// Ranking settings of one play mode: the switch, then one flag per category.
class cModeRankingData : public cDataRecord {
 public:
  cModeRankingData();
  cModeRankingData(const cModeRankingData&) = default;
  cModeRankingData& operator=(const cModeRankingData&) = default;
  void RegisterMembers(int32_t version) override;
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;

  int32_t m_bRanking = 0;
  std::vector<uint8_t> m_Categories = std::vector<uint8_t>(kRankingCategoryCount, 0);
};

// One "System.ini" key with its kind and default.
class cIniKeyData : public cDataRecord {
 public:
  cIniKeyData();
  cIniKeyData(const cIniKeyData&) = default;
  cIniKeyData& operator=(const cIniKeyData&) = default;
  void RegisterMembers(int32_t version) override;

  void SetIntKey(const std::string& name, int32_t value);
  void SetTextKey(const std::string& name, const std::string& text);

  int32_t m_bTextKey = 0;  // 0 the key holds an integer, 1 a text
  int32_t m_nDefault = 0;
  std::string m_strName;
  std::string m_strDefault;
};

// The ten "System.ini" keys in their stored order.
enum eIniKey {
  kIniDirect3D,
  kIniWindowMode,
  kIniBpp,
  kIniVSync,
  kIniD3DFontCache,
  kIniDDFontCache,
  kIniDDVideoStretch,
  kIniShowFps,
  kIniFreeStage,
  kIniEnglish,
  kIniKeyCount
};

struct IniKeyRow {
  const char* name;
  int32_t textKey;
  int32_t value;     // integer keys
  const char* text;  // text keys
};
extern const IniKeyRow g_IniKeyTable[kIniKeyCount];

// Play modes that index the per-mode lists (lives, rankings).
enum ePlayMode { kModeStory, kModeChallenge, kModeStageFile, kModeFree, kPlayModeCount };

// Default list lengths of the current version.
constexpr int kCarryFlagCount = 25;
constexpr int kStatusItemCount = 5;
constexpr int kSystemTextCount = 28;
constexpr int kSystemSoundCount = 17;
constexpr int kMenuMusicCount = 4;
constexpr int kTitleMenuCount = 7;
constexpr int kMapMenuCount = 4;
constexpr int kOptionMenuCount = 6;
constexpr int kRankingModeTextCount = 4;

class cSystemData : public cDataRecord {
 public:
  cSystemData();
  cSystemData(const cSystemData&) = default;
  cSystemData& operator=(const cSystemData&) = default;

  void RegisterMembers(int32_t version) override;
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  void SetDefaults();

  // Upgrade steps for a file older than the current version, in order.
  void Upgrade(int32_t fileVersion);
  // Menu music numbers outside the Bgm database become 0 (no music).
  void ClampMusicNumbers();
  // 0 when the mode's ranking is off, else its enabled categories.
  int CountRankingCategories(int mode) const;
  // System text n; empty for a number the project's list does not reach.
  const std::string& Text(int32_t n) const;

  // Table A, in stored order; the comment gives the first version storing it.
  int32_t m_bExtraLifeByScore = 0;        // 1   (185)
  int32_t m_nExtraLifeScoreStep = 0;      // 2
  int32_t m_bPauseHidesStage = 0;         // 3
  int32_t m_nTextFontOption = 0;          // 4
  int32_t m_nFontFace = 0;                // 5   (205) index into g_FontFaceNames
  int32_t m_nTextFontSetting = 0;         // 6   (170)
  int32_t m_bKeepDroppedFlows = 0;        // 7   (113)
  int32_t m_bReplayRecording = 0;         // 8   (184)
  int32_t m_bCentreTitleMenu = 0;         // 9   (157)
  int32_t m_bCarryLives = 0;              // 10
  int32_t m_bStoryContinue = 0;           // 11  (191)
  int32_t m_bMapShowsLives = 0;           // 12  (191)
  int32_t m_nChallengeCount = 0;          // 13
  int32_t m_bAllChallengesOpen = 0;       // 14
  int32_t m_bMapShowsAreaScore = 0;       // 15  (167)
  int32_t m_bMenuShowsTotalScore = 0;     // 16  (167)
  int32_t m_bRetryRestoresStory = 0;      // 17  (188)
  int32_t m_bPauseRetryStory = 0;         // 18  (224)
  int32_t m_bChallengeShowsBest = 0;      // 19  (167)
  int32_t m_bChallengeShowsTotal = 0;     // 20  (167)
  int32_t m_bRetryRestoresChallenge = 0;  // 21  (188)
  int32_t m_bPauseRetryChallenge = 0;     // 22  (224)
  int32_t m_bRetryRestoresStageFile = 0;  // 23  (188)
  int32_t m_bRetryRestoresFreeStage = 0;  // 24  (192)
  int32_t m_bFixedTransparent = 0;        // 25  (187)
  uint8_t m_nTransRed = 0;                // 26  (187) 8-bit
  uint8_t m_nTransGreen = 0;              // 27  (187) 8-bit
  uint8_t m_nTransBlue = 0;               // 28  (187) 8-bit
  int32_t m_bCompat214 = 0;               // 29  (214)
  int32_t m_nDiscarded = 0;               // versions 221 to 259 only: read and dropped
  int32_t m_bCompat261 = 0;               // 30  (261)
  int32_t m_nDefeatOrder = 0;             // 31  (272)
  int32_t m_bColourChangePalettes = 0;    // 32  (287)
  int32_t m_nColourPulseStep = 0;         // 33  (515)
  int32_t m_bPaletteCycling = 0;          // 34  (289)
  int32_t m_bCompat525 = 0;               // 35  (525)
  int32_t m_bCompat555 = 0;               // 36  (555)
  int32_t m_bCompat637 = 0;               // 37  (637)
  int32_t m_bCompat669 = 0;               // 38  (669)
  int32_t m_bCompat677 = 0;               // 39  (677)
  int32_t m_bCompat695 = 0;               // 40  (695)
  int32_t m_bCompat696 = 0;               // 41  (696)
  int32_t m_bCompat697 = 0;               // 42  (697)
  int32_t m_bCompat721 = 0;               // 43  (721)
  int32_t m_bCompat728 = 0;               // 44  (728)
  int32_t m_bCompat733 = 0;               // 45  (733)
  int32_t m_bCompat744 = 0;               // 46  (744)
  int32_t m_nD3DFullDepth = 0;            // 47  (670) 0 32-bit, 1 16-bit
  int32_t m_nDDFullDepth = 0;             // 48  (670) 0 32-bit, 1 16-bit, 2 8-bit
  std::string m_strTitle;

  // Appended lists, in stored order.
  std::vector<uint8_t> m_CarryFlags;            // B1
  std::vector<uint8_t> m_CarryResetFlags;       // B2  (501)
  std::vector<cStatusItemData> m_StatusItems;   // B3
  std::vector<int32_t> m_Lives;                 // B4  by play mode
  std::vector<int32_t> m_UnlimitedLives;        // B5  (191)
  std::vector<cModeRankingData> m_Rankings;     // B6  (186) by play mode
  std::vector<std::string> m_Texts;             // B7
  std::vector<std::string> m_SoundFiles;        // B8
  std::vector<int32_t> m_MenuBgm;               // B9  title, map, stage select, options
  std::vector<uint8_t> m_MenuBgmLoop;           // B10 (202)
  std::vector<cMenuItemData> m_TitleMenu;       // B11
  std::vector<cMenuItemData> m_MapMenu;         // B12
  std::vector<cMenuItemData> m_OptionMenu;      // B13
  std::vector<std::string> m_RankingModeTexts;  // B14 (674)
  std::vector<cIniKeyData> m_IniKeys;           // B15
};

extern cSystemData g_SystemData;

// First file versions of the lists that older files do not store.
constexpr int32_t kCarryResetFlagsFrom = 501;
constexpr int32_t kUnlimitedLivesFrom = 191;
constexpr int32_t kRankingsFrom = 186;
constexpr int32_t kMenuBgmLoopFrom = 202;
constexpr int32_t kRankingModeTextsFrom = 674;

// Texts are written through a 5120-byte buffer: at most this many bytes.
constexpr size_t kMaxDataStringBytes = 5119;
void ReadDataString(cDataFile* file, std::string& s);
void WriteDataString(cDataFile* file, const std::string& s);

// Moves elements n .. next-to-last up one place and drops the last; element n
// keeps its value until the caller sets it. An n outside the list does nothing.
template <typename T>
void InsertInList(std::vector<T>& list, int n) {
  if (n < 0 || static_cast<size_t>(n) >= list.size()) return;
  for (size_t i = list.size() - 1; i > static_cast<size_t>(n); --i) list[i] = list[i - 1];
}

// Status item n of g_SystemData warns for this value.
bool IsGaugeLow(int n, int value, int maximum);
// Left edge that centres the block of system texts first .. first+count-1 on x.
int TextBlockLeft(int x, int first, int count, int cursorColumn);

// What a text block needs of the message font: its framed-box drawing, with
// the destination already chosen by whoever supplies the font.
class iTextBlockFont {
 public:
  virtual ~iTextBlockFont() = default;
  virtual void DrawInBox(int x, int y, int width, int height, const std::string& text, int margin) = 0;
};
// The font DrawTextBlock draws with; null draws nothing.
void SetTextBlockFont(iTextBlockFont* font);

struct TextBlockLayout {
  int width = 0;   // 16 per byte of the longest text, one cell more with a cursor column
  int height = 0;  // 16 per line
  std::string text;
};
TextBlockLayout LayoutTextBlock(int first, int count, int cursorColumn);
// Draws system texts first .. first+count-1, one per 16-dot line, in a box.
void DrawTextBlock(int x, int y, int first, int count, int cursorColumn);
