// The settings of a new project. They are also what a member or list keeps
// when a file is too old to store it.
#include "core/checked.h"
#include "project/system_data.h"

// Gives a new project its starting settings by laying constant tables and single values over
// members that have just been reset. SetDefaults drives everything: it refills each list it
// touches as a whole, so nothing from an earlier project stays in them. The tables are matched to
// their lists by position, so the order of their rows is part of the data.
const IniKeyRow g_IniKeyTable[kIniKeyCount] = {
    {"Direct3D", 0, 2, ""},        {"WindowMode", 0, 0, ""},    {"Bpp", 0, 0, ""},
    {"VSync", 0, 2, ""},           {"D3D_FontCache", 0, 0, ""}, {"DD_FontCache", 0, 1, ""},
    {"DD_VideoStretch", 0, 0, ""}, {"ShowFps", 0, 1, ""},       {"FreeStage", 1, 0, ""},
    {"English", 0, 0, ""},
};

namespace {

// One row per status item, copied field by field into cStatusItemData by SetDefaults.
struct StatusItemRow {
  int32_t shown, icon, digits;
  const char* label;
};

// A row missing at the end would be zero-filled by the compiler, leaving a null label that must
// not be assigned to a std::string.
const StatusItemRow kStatusItems[kStatusItemCount] = {
    {1, 1, 4, "スコア"}, {1, 1, 3, "スコア"}, {1, 1, 0, "HP"}, {1, 1, 0, "SP"}, {1, 1, 2, "人"},
};

// The index of a text is its identity, so repeated strings are separate slots and must not be
// merged: "スコア" stands at 2 and 5, "やっぱりやめる" at 11, 13 and 18.
const char* const kSystemTexts[kSystemTextCount] = {
    "ワールド",
    "ステージ",
    "スコア",
    "ハイスコア",
    "トータルスコア",
    "スコア",
    "残り時間",
    "クリア時間",
    "残りHP",
    "残りSP",
    "ステージに挑む",
    "やっぱりやめる",
    "セーブする",
    "やっぱりやめる",
    "オートセーブＯＮ",
    "オートセーブＯＦＦ",
    "保存先が不明です！一度は「セーブ」して下さい！",
    "タイトルへ戻る",
    "やっぱりやめる",
    "しゅうりょう",
    "つづける",
    "リトライ",
    "リトライ",
    "マップへ戻る",
    "Vキーでジャンルの切り替え",
    "スペースキーでタイトルへ戻る",
    "スペースキーで終了",
    "F3キーでランキングへ登録",
};

const char* const kTitleMenu[kTitleMenuCount] = {"はじめから", "つづきから", "チャレンジ",  "フリー",
                                                 "リプレイ",   "オプション", "しゅうりょう"};
const char* const kMapMenu[kMapMenuCount] = {"セーブ", "オートセーブ", "もどる", "タイトルへ"};
// Item 5 is enabled with an empty label, as every stored project has it.
const char* const kOptionMenu[kOptionMenuCount] = {"BGM",    "SE", "ランキング登録", "ランキング登録名",
                                                   "もどる", ""};
const char* const kRankingModeTexts[kRankingModeTextCount] = {
    "手動登録（登録名入力）", "手動登録（登録名固定）", "自動登録（登録名入力）", "自動登録（登録名固定）"};

// Indices of the flags that start as 1. They are used as plain subscripts, so each must stay below
// kCarryFlagCount.
const int kCarryFlagsSet[] = {0, 1, 13, 14, 16, 17, 19, 20, 21};
const int kCarryResetFlagsSet[] = {11, 12};

template <size_t N>
void SetMenu(std::vector<cMenuItemData>& menu, const char* const (&labels)[N]) {
  // N comes from the label array itself, so the menu is exactly as long as its table. An empty
  // label still gives an enabled item.
  menu.assign(N, cMenuItemData());
  for (size_t i = 0; i < N; ++i) {
    menu[i].m_bEnabled = 1;
    menu[i].m_strLabel = labels[i];
  }
}

template <size_t N>
void SetTexts(std::vector<std::string>& list, const char* const (&texts)[N]) {
  list.assign(texts, texts + N);
}

}  // namespace

void cSystemData::SetDefaults() {
  // Has to run first, so that the values below are laid over the reset members and not wiped by
  // it.
  ResetMembers();

  m_nExtraLifeScoreStep = 100;
  m_bPauseHidesStage = 1;
  m_nFontFace = 60;
  m_bReplayRecording = 1;
  m_bCentreTitleMenu = 1;
  m_bRetryRestoresStory = 1;
  m_bPauseRetryStory = 1;
  m_bRetryRestoresChallenge = 1;
  m_bPauseRetryChallenge = 1;
  m_bRetryRestoresStageFile = 1;
  m_nColourPulseStep = 16;

  // The list is zeroed at full length first; the loop then raises only the listed flags.
  m_CarryFlags.assign(kCarryFlagCount, 0);
  for (int i : kCarryFlagsSet) m_CarryFlags[i] = 1;
  m_CarryResetFlags.assign(kCarryFlagCount, 0);
  for (int i : kCarryResetFlagsSet) m_CarryResetFlags[i] = 1;

  m_StatusItems.assign(kStatusItemCount, cStatusItemData());
  for (int i = 0; i < kStatusItemCount; ++i) {
    cStatusItemData& item = m_StatusItems[i];
    item.m_bShown = kStatusItems[i].shown;
    item.m_bIcon = kStatusItems[i].icon;
    item.m_nDigits = kStatusItems[i].digits;
    item.m_strLabel = kStatusItems[i].label;
  }
  m_Rankings.assign(kPlayModeCount, cModeRankingData());
  for (int mode = 0; mode < kPlayModeCount; ++mode) {
    // Free mode starts with its ranking and all its categories off, the other modes with both on.
    const uint8_t on = mode == kModeFree ? 0 : 1;
    m_Rankings[mode].m_bRanking = on;
    m_Rankings[mode].m_Categories.assign(kRankingCategoryCount, on);
  }
  SetMenu(m_TitleMenu, kTitleMenu);
  SetMenu(m_MapMenu, kMapMenu);
  SetMenu(m_OptionMenu, kOptionMenu);
  SetTexts(m_RankingModeTexts, kRankingModeTexts);

  m_bCarryLives = 1;
  m_bStoryContinue = 1;
  m_bMapShowsLives = 1;
  m_nChallengeCount = 40;
  m_bAllChallengesOpen = 1;
  m_bMapShowsAreaScore = 1;
  m_bMenuShowsTotalScore = 1;
  m_bChallengeShowsBest = 1;
  m_bChallengeShowsTotal = 1;
  m_Lives = {5, 5, 5, 99};
  m_UnlimitedLives = {1, 1, 1, 1};

  SetTexts(m_Texts, kSystemTexts);
  m_SoundFiles.assign(kSystemSoundCount, std::string());
  // Every menu starts with music number 0 and its loop flag set.
  m_MenuBgm.assign(kMenuMusicCount, 0);
  m_MenuBgmLoop.assign(kMenuMusicCount, 1);

  m_IniKeys.assign(kIniKeyCount, cIniKeyData());
  for (int i = 0; i < kIniKeyCount; ++i) {
    const IniKeyRow& row = g_IniKeyTable[i];
    // textKey decides which of the row's two values is used; the other one is ignored.
    if (row.textKey)
      m_IniKeys[i].SetTextKey(row.name, row.text);
    else
      m_IniKeys[i].SetIntKey(row.name, row.value);
  }

  m_nD3DFullDepth = 0;
  m_nDDFullDepth = 2;
}
