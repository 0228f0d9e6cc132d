// The stages of the demo game past the first two: the forest, the cave, the
// castle with its boss, the hidden garden that the boss's defeat opens, and
// the second and third challenge stages. Each is the common layout (ground,
// platforms, the song, the goal) with its own content laid over it.
#pragma once
#include <cstdint>
#include <vector>

#include "mkproject/project_art.h"

class cDatabaseSet;
class cStageData;
class cWorldMapData;

namespace mkproject {

struct Layout {
  int32_t width;
  std::vector<int32_t> gaps;    // columns without ground
  std::vector<int32_t> bricks;  // platform columns on row 9
  std::vector<int32_t> clouds;  // cloud columns on row 6
  std::vector<int32_t> spikes;  // spike columns on row 12
  std::vector<int32_t> slimes;  // on the ground
  std::vector<int32_t> birds;   // on row 6
  std::vector<int32_t> coins;   // over the platforms, row 8
  std::vector<int32_t> gems;    // gem statues on the ground, row 12: blocks drawn from the item picture
};

// The cave and the castle are one series: the cave's way out leads on into
// the castle.
constexpr const char kForestStage[] = "data\\stg4\\Stage3.stg4";
constexpr const char kCaveStage[] = "data\\stg4\\Stage4-1.stg4";
constexpr const char kCastleStage[] = "data\\stg4\\Stage4-2.stg4";
constexpr const char kGardenStage[] = "data\\stg4\\Stage5.stg4";
// The challenge stages of the demo (the first is the project's own c01-1).
constexpr int32_t kDemoChallengeCount = 3;
// The common variable the boss's defeat sets; the garden shows from 1.
constexpr int32_t kGardenKeyVariable = 10;

struct DemoStage {
  const char* path;
  Layout layout;
  void (*build)(cStageData& stage);  // the content over the common layout
};
// The story stages first, then the challenge stages.
std::vector<DemoStage> DemoStages();

// Boss stage content (demo_boss.cpp).
void BuildCastleStage(cStageData& stage);

// Database entries the demo stages name, after the existing ones: effect
// frames, one character effect of every kind, one screen effect of every
// kind, the pictures shown.
void SetDemoDatabases(cDatabaseSet& set);
// First entries of the demo's lists.
constexpr int32_t kDemoEffect = 2;        // Effect entry with frames
constexpr int32_t kDemoCharaEffect0 = 2;  // CharaEffect entry of kind 1; kind k at k + 1
constexpr int32_t kDemoScrEffect0 = 2;    // ScrEffect entry of kind 0; kind k at k + 2
constexpr int32_t kDemoPictureSign = 3;   // Picture entries
constexpr int32_t kDemoPictureStar = 4;
// The cave's stone wall, behind the castle too.
constexpr char kCaveBackPicture[] = "bmp\\CaveBack.bmp";
// The pictures of those entries and the stages' backgrounds.
void AddDemoPictures(std::vector<NamedPicture>& pictures);
// The road east of the hill and the demo's areas.
void AddDemoAreas(cWorldMapData& map);

}  // namespace mkproject
