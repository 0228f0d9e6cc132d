// Every file name of the project and of the player's own data, and the file
// extensions. All paths are stored-form paths relative to the current folder.
#pragma once
#include <array>
#include <string>

constexpr int kDataPathCount = 48;
constexpr int kFileExtensionCount = 4;

// Read-only after construction; index by the numbers below.
extern const std::array<std::string, kDataPathCount> g_DataPaths;
extern const std::array<std::string, kFileExtensionCount> g_FileExtensions;

// Indexes of the entries the player opens.
enum eDataPath {
  kPathData = 0,
  kPathDefault = 1,
  kPathCommonPalette = 7,
  kPathWorldMap = 13,
  kPathAnimeSet = 15,
  kPathAnime = 17,
  kPathBmpCharaExc = 19,
  kPathSwordType = 21,
  kPathEffect = 23,
  kPathCharaEffect = 25,
  kPathScrEffect = 27,
  kPathPicture = 29,
  kPathSound = 31,
  kPathBgm = 33,
  kPathSystem = 35,
  kPathChallengeStage = 37,
  kPathRankingStory = 38,  // + play mode 0..2
  kPathRankingChallenge = 39,
  kPathRankingFree = 40,
  kPathStorySlot = 41,
  kPathChallengeSave = 42,
  kPathOption = 43,
  kPathUserData = 44,
  kPathKeyConfig = 45,
  kPathBoot = 46,
  kPathWindow = 47,
};

enum eFileExtension {
  kExtCommonPalette = 0,
  kExtStage = 1,
  kExtPalette = 2,
  kExtRanking = 3,
};

// The folders start-up creates, in order (22 of them).
extern const std::array<std::string, 22> g_StartupFolders;
