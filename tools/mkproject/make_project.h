// Writes a complete game project into a folder with the program's own record
// classes: the project settings, the ten databases, the world map, the common
// palette, the stages (numbered revisions), the pictures, "System.ini" and,
// when asked, the player's own files. The options make the damaged, old and
// partial projects that tests need.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mkproject/contact_fixtures.h"
#include "mkproject/move_fixtures.h"
#include "mkproject/windows_copy.h"

namespace mkproject {

// The stage the fixture switches act on, and the other stages of the game.
constexpr const char kTestStage[] = "data\\stg4\\Test.stg4";
constexpr const char kSecondStage[] = "data\\stg4\\Stage2.stg4";
constexpr const char kChallengeStage[] = "data\\stg4\\c01-1.stg4";
// With a small map: challenge stages 2 and 3 as well.
constexpr const char kChallengeStage2[] = "data\\stg4\\c02-1.stg4";
constexpr const char kChallengeStage3[] = "data\\stg4\\c03-1.stg4";
// The pictures of the two-background switch: a 200x160 sky whose top-left
// 8x8 corner has the transparent colour, and 100x50 hills whose upper half has it.
constexpr const char kBackSkyPicture[] = "bmp\\BackSky.bmp";
constexpr const char kBackHillsPicture[] = "bmp\\BackHills.bmp";

struct ProjectOptions {
  // The project folder: "data", or "default" for the pristine copy that
  // start-up copies when "data" is missing (nothing is then written to data\).
  std::string root = "data";
  bool pictures = true;      // the bmp\ pictures
  bool sounds = true;        // the wave\ sound effects
  bool iniFile = true;       // "System.ini"
  bool userData = false;     // user_data\: options (music off), save data, rankings
  bool freeStage = false;    // "FreeStage" in System.ini names the test stage
  bool blendTables = false;  // bmp\hbt\hbt00.dat .. hbt23.dat, which 8-bit drawing needs
  // A 6 x 5 world map for walking tests (water round an island, a road, a
  // wall, a hidden wall, a stage that prompts at once, a manual replayable
  // stage, an area off the grid) and three challenge stages.
  bool smallMap = false;
  std::string title;  // project title, Shift-JIS; empty keeps the built-in one
  // The bird and the heart, in the common palette and in the stage
  // palettes, carry flows marked dropped; with keepDroppedFlows the project
  // settings keep them (and they are written).
  bool droppedFlows = false;
  bool keepDroppedFlows = false;
  // The pause menu draws the whole stage under it rather than only the backgrounds.
  bool pauseShowsStage = false;

  // Switches of the test stage.
  std::vector<int> revisions = {1};  // file suffixes _NNN; each later revision is 10 blocks wider
  int32_t stageVersion = 744;        // registered for this version; no trailer below 173
  bool noHero = false;
  bool startBanner = false;      // the start banner (the word and the sub-stage number)
  bool flatStage = false;        // ground, the hero and the goal: nothing else
  int32_t stageWidth = 0;        // 0: the layout's own width
  int32_t stageHeight = 0;       // 0: one view high (15 blocks)
  int32_t pitColumn = -1;        // a pit of two columns from here in the flat stage
  int32_t spikeColumn = -1;      // deadly spikes on the ground of the flat stage
  int32_t slimeColumn = -1;      // a slime on the ground of the flat stage
  bool autoScrollY = false;      // the view scrolls by itself on y (at speed 0)
  int32_t timeLimit = 0;         // seconds; 0 no time limit
  bool heroIndex0First = false;  // a role-0 placement without a picture before the hero
  bool badTrailer = false;
  int64_t truncateStage = -1;  // bytes kept of every revision
  bool countBomb = false;      // the result-total count becomes 0xFFFFFFF0
  bool blockOutside = false;   // a block placed past the map's bottom margin (a bad index at set-up)
  int32_t speedLevel = 10;
  int32_t hitTestLevel = 0;
  // Two picture backgrounds behind the test stage (kBackSkyPicture, then
  // kBackHillsPicture) in place of the colour fill, and a marked brick.
  bool twoBackgrounds = false;
  MoveFixtures moves;        // characters that show the movement commands
  ContactFixtures contacts;  // a crushing platform, a slime carrying a coin
  // The hero counts stage variable 1, and past 10 stage variable 2 (counting_flows.cpp).
  bool countingFlows = false;
  // One of the play fixtures of play_fixtures.cpp (its switch without the
  // dashes), on the flat stage; empty for none.
  std::string playFixture;
  // The hero runs code texts, a sound, the music and an arrangement (code_flows.cpp).
  bool codeFlows = false;
  // One display command flow on the hero (display_flows.cpp); empty: none.
  std::string displayFlow;
  // A flow of the hero that runs once (play_control_flows.cpp); "" none.
  std::string playControl;

  // Line ends and names as a copy from a Windows machine has them.
  WindowsCopy windows;

  // Project settings written for an older file version (its lists as that
  // version stores them).
  int32_t systemVersion = 744;

  // Stored paths (relative to the project folder) left out, or cut short.
  std::vector<std::string> omit;
  std::vector<std::pair<std::string, int64_t>> truncate;
};

struct ProjectReport {
  std::vector<std::string> files;  // stored paths written, in order
  std::string error;               // why the project could not be made
};

// Writes the project into `dir` (created when missing; files there are
// replaced). The current directory is restored before it returns; the
// global records (g_DatabaseSet, g_SystemData, g_CommonPalette,
// g_WorldMapData) are left holding what was written, since the writers check
// references against them.
bool MakeProject(const std::string& dir, const ProjectOptions& options, ProjectReport* report = nullptr);

// Command-line switches into options; false with a message for a bad one.
bool ParseProjectOptions(const std::vector<std::string>& args, ProjectOptions* options, std::string* dir,
                         std::string* error);
extern const char kMkprojectUsage[];

// The stored path of revision n of a stage name ("x.stg4" -> "x.stg4_001").
std::string StageRevisionPath(const std::string& stage, int revision);

}  // namespace mkproject
