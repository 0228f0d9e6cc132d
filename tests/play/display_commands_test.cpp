// The commands that change how characters look and put effects, pictures,
// colours and backgrounds on the screen, run on a scene of a small stage with
// the graphics library started (pictures are loaded from files the tests
// write): what each command hands to the objects it makes, where they are
// placed, and how long the game is held.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flows/commands/command_routines.h"
#include "flows/commands/display_command_support.h"
#include "flows/flow_instance.h"
#include "gfx_fixture.h"
#include "platform/input/input_state.h"
#include "play/display/effect_instance.h"
#include "play/display/picture.h"
#include "play/display/stage_drawing.h"
#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/objects/player.h"
#include "play/play_field.h"
#include "play/play_pictures.h"
#include "play/stage_setup.h"
#include "project/command_data.h"
#include "project/command_kinds.h"
#include "project/database_set.h"
#include "project/effect_data.h"
#include "project/picture_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "scene/game_manager.h"
#include "support/recording_play_host.h"

namespace {

using gfxtest::Backend;

// The kind is narrowed to a byte, while the parameters keep all 32 bits. Tests can therefore pass
// oversized values and see what width each routine stores.
cCommandData Command(int32_t kind, std::vector<int32_t> params) {
  cCommandData c;
  c.m_nKind = static_cast<uint8_t>(kind);
  c.m_Params = std::move(params);
  return c;
}

// Picture parameters: entry, place (mode, blocks, offsets), layer, scale,
// end mode, time, hold, fixed, numbered, number, one frame.
struct PictureArgs {
  // The defaults describe picture 1 at full size in the middle of the screen, unnumbered, without
  // a hold and staying until the stage ends. A test names only the fields it changes.
  int32_t entry = 1;
  int32_t mode = 0, bx = 0, by = 0, dx = 0, dy = 0;
  int32_t layer = 0, scale = 100, endMode = 1, time = 0, hold = 0, fixed = 0, numbered = 0, number = 0,
          oneFrame = 0;
};
// The routine reads its parameters by position, so this order must match CmdShowPicture. A swapped
// pair would still compile, as all of them are int32_t.
cCommandData Picture(const PictureArgs& a) {
  return Command(kCmdShowPicture, {a.entry, a.mode, a.bx, a.by, a.dx, a.dy, a.layer, a.scale, a.endMode,
                                   a.time, a.hold, a.fixed, a.numbered, a.number, a.oneFrame});
}

// Effect parameters: entry, place (mode, blocks, offsets), scale, hold.
cCommandData Effect(int32_t entry, int32_t mode, int32_t scale, int32_t hold) {
  // Blocks and offsets are fixed at zero, so the mode alone decides the place: mode 0 centres on
  // the screen and kPlaceStageBlocks gives 320, 320.
  return Command(kCmdEffect, {entry, mode, 0, 0, 0, 0, scale, hold});
}

// Each test calls command routines directly on a real scene and reads the results from the run,
// the hero and the global picture lists. The recording host stands in for the window: it logs
// waits, counts presents and supplies button states, so held commands finish without real time
// passing.
class DisplayCommandsTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ASSERT_TRUE(Init(Backend::DD, 32));
    // Both the working stage and its copy are global and start from the same reset state, so
    // nothing of an earlier test's stage remains when the scene is set up.
    for (cStageData* stage : {&g_StageData, &g_StageDataCopy}) {
      stage->Reset();
      stage->m_nWidth = 40;
      stage->m_nHeight = 30;
      stage->m_bStartBanner1 = 0;
      stage->m_bStartBanner2 = 0;
    }
    cCharaData hero;
    hero.m_nRole = 0;
    hero.m_nPictureIndex = 1;
    hero.m_nCellX = 5;
    hero.m_nCellY = 20;
    hero.m_nCarriedItem = -1;
    hero.m_nSide = 0;
    g_StageData.m_CharaPlacements.push_back(hero);
    g_StageDataCopy.m_bLoaded = 1;
    g_SaveData = cSaveData{};
    g_InputRecords.assign(1, cInputState{});
    // Effect 1: 33 x 33 cells, three frames of 1, 2 and 3 tenths; 2: 40 x 20.
    auto& effects = g_DatabaseSet.Effects();
    // Entry 0 is a filler, because commands count effects from 1 and use 0 to remove them. The
    // picture list below is laid out the same way.
    effects.assign(1, cEffectData());
    for (auto [w, h] : {std::pair{33, 33}, std::pair{40, 20}}) {
      cEffectData& e = effects.emplace_back();
      e.m_nCellWidth = w;
      e.m_nCellHeight = h;
      for (int32_t t = 1; t <= 3; ++t) {
        cEffectFrameData f = MakeDefaultEffectFrame();
        f.m_nPattern = t - 1;
        f.m_nDuration = t;
        e.m_Frames.push_back(f);
      }
    }
    // The frame tables are built from the effect entries, so this must come after the loop. Frames
    // added later would not be in the tables until they were built again.
    BuildEffectFrameTables(g_EffectFrameTables);
    // Picture 1 is a 100 x 40 file, picture 2 names a file that is not there.
    Write24("Sign.bmp", 100, 40, std::vector<uint32_t>(100 * 40, 0x336699));
    auto& pictures = g_DatabaseSet.Pictures();
    pictures.assign(3, cPictureData());
    pictures[1].m_sFile = "Sign.bmp";
    pictures[2].m_sFile = "Gone.bmp";
    // The scene is made once stage, effects and pictures are ready, because SetStage creates the
    // players from them. The assertion on g_Players guards the front() call that follows.
    scene = std::make_unique<cGameScene>(manager, host);
    ASSERT_TRUE(SetStage(*scene, false, true));
    run().m_bRenderOff = 1;
    ASSERT_FALSE(g_Players.empty());
    // This points into g_Players and does not own the player. It is valid only while that
    // container keeps its first element, so a test must not clear or rebuild the players and then
    // use it.
    hero_ = &g_Players.front();
  }
  // The scene goes first, while the global tables and players it worked with still exist. The base
  // class comes last, so that pictures are released before its own tear-down runs.
  void TearDown() override {
    scene.reset();
    ClearPictures();
    g_EffectFrameTables.clear();
    g_AnimeFrameTables.clear();
    g_DatabaseSet.SetDefaults();
    g_StageData.Reset();
    g_StageDataCopy.Reset();
    g_Players.clear();
    g_PlayField = cPlayField{};
    GfxTest::TearDown();
  }

  cStageRun& run() { return scene->m_Run; }
  // The command is taken by value, so the routine gets a pointer to a private copy that lives for
  // the whole call. Without a character the hero is the one acted on. A kind missing from the
  // switch fails the test instead of passing silently with 0.
  int32_t Run(cCommandData c, cCharaBase* chara = nullptr) {
    if (!chara) chara = hero_;
    switch (c.m_nKind) {
      case kCmdChangeGraphic:
        return CmdChangeGraphic(*scene, chara, &c);
      case kCmdPlayAnime:
        return CmdPlayAnime(*scene, chara, &c);
      case kCmdEffect:
        return CmdEffect(*scene, chara, &c);
      case kCmdCharaEffect:
        return CmdCharaEffect(*scene, chara, &c);
      case kCmdScreenEffect:
        return CmdScreenEffect(*scene, chara, &c);
      case kCmdShowPicture:
        return CmdShowPicture(*scene, chara, &c);
      case kCmdScreenColor:
        return CmdScreenColor(*scene, chara, &c);
      case kCmdChangeBackground:
        return CmdChangeBackground(*scene, chara, &c);
      default:
        ADD_FAILURE() << "no routine for kind " << int(c.m_nKind);
        return 0;
    }
  }
  // Keeps the order of the events and drops those that do not begin with "wait". A hold appears as
  // a pair: "wait" with a kind and a length in frames, then "wait end". Kind 2 comes from effects
  // and kind 3 from pictures.
  std::vector<std::string> Waits() const {
    std::vector<std::string> waits;
    for (const std::string& e : host.events)
      if (e.rfind("wait", 0) == 0) waits.push_back(e);
    return waits;
  }

  RecordingPlayHost host;
  cGameManager manager;
  std::unique_ptr<cGameScene> scene;
  cPlayer* hero_ = nullptr;
};

// Centre modes subtract half the object's size, rounded down, while block modes put its top left
// corner on the block. Screen and character positions add the scroll to become stage positions:
// 100 + 320 - 10 + 3 = 413. Stage blocks ignore the scroll and add a margin of 10 blocks, so block
// 3 with offset -2 gives 13 * 32 - 2 = 414.
TEST_F(DisplayCommandsTest, PlacementByEveryModeFromTheViewTheCharacterOrTheStageBlocks) {
  cStageRun& r = run();
  r.m_ScrollX.m_dPosition = 100;
  r.m_ScrollY.m_dPosition = 50;
  cChara chara;
  chara.m_rcScreen = {200, 150, 0, 0};
  chara.m_nDrawW = 64;
  chara.m_nDrawH = 32;
  hero_->m_rcScreen = {10, 20, 0, 0};
  hero_->m_nDrawW = 32;
  hero_->m_nDrawH = 48;
  struct Case {
    int32_t mode, bx, by, dx, dy;
    bool placed;
    double x, y;
  };
  // A 21 x 11 object: half sizes 10 and 5.
  const Case cases[] = {
      {kPlaceScreenCentre, 7, 7, 3, -4, true, 100 + 320 - 10 + 3, 50 + 240 - 5 - 4},
      {kPlaceCharaCentre, 0, 0, 1, 2, true, 200 + 32 + 100 - 10 + 1, 150 + 16 + 50 - 5 + 2},
      {kPlaceHeroCentre, 0, 0, 0, 0, true, 10 + 16 + 100 - 10, 20 + 24 + 50 - 5},
      {kPlaceScreenBlocks, 2, 3, 5, 6, true, 100 + 64 + 5, 50 + 96 + 6},
      // The stage's first block is the one past the map's margin.
      {kPlaceStageBlocks, 0, 0, 0, 0, true, 320, 320},
      {kPlaceStageBlocks, 3, 1, -2, 4, true, 13 * 32 - 2, 11 * 32 + 4},
      {5, 1, 1, 1, 1, false, -1, -1},
      {-1, 1, 1, 1, 1, false, -1, -1},
  };
  for (const Case& c : cases) {
    // The -1 start values show that a refused mode leaves both outputs untouched, not merely that
    // it returns false.
    double x = -1, y = -1;
    EXPECT_EQ(PlaceDisplayObject(r, x, y, 21, 11, &chara, c.mode, c.bx, c.by, c.dx, c.dy), c.placed)
        << c.mode;
    EXPECT_DOUBLE_EQ(x, c.x) << "mode " << c.mode << " bx " << c.bx;
    EXPECT_DOUBLE_EQ(y, c.y) << "mode " << c.mode << " bx " << c.bx;
  }
  // A character's centre without the character places nothing.
  double x = -1, y = -1;
  EXPECT_FALSE(PlaceDisplayObject(r, x, y, 21, 11, nullptr, kPlaceCharaCentre, 0, 0, 0, 0));
  EXPECT_EQ(x, -1);
}

// The scaled mark depends on the percentage, not on the resulting size: only 100 % leaves it at 0.
// At 1 %, 40 x 20 becomes 0.4 x 0.2 and rounds to 0 x 0, yet the effect is still added.
TEST_F(DisplayCommandsTest, AnEffectIsSizedByItsScaleAndPlacedByItsMode) {
  struct Case {
    int32_t entry, scale, w, h, scaled;
  };
  // Halves round away from zero: 33 at 50 % is 17.
  const Case cases[] = {{1, 50, 17, 17, 1}, {1, 100, 33, 33, 0}, {2, 150, 60, 30, 1}, {2, 1, 0, 0, 1}};
  for (const Case& c : cases) {
    // Emptied for each row so that front() is the effect just made and the size check counts only
    // that one.
    run().m_Effects.clear();
    Run(Effect(c.entry, kPlaceStageBlocks, c.scale, 0));
    ASSERT_EQ(run().m_Effects.size(), 1u);
    const cEffectInstance& e = run().m_Effects.front();
    EXPECT_EQ(e.m_nNumber, c.entry);
    EXPECT_EQ(e.m_nWidth, c.w) << c.entry << " at " << c.scale;
    EXPECT_EQ(e.m_nHeight, c.h) << c.entry << " at " << c.scale;
    EXPECT_EQ(e.m_bScaled, c.scaled) << c.entry << " at " << c.scale;
    EXPECT_EQ(e.m_dX, 320);
    EXPECT_EQ(e.m_dY, 320);
    EXPECT_EQ(e.m_bRunsWhileWaiting, 0);
  }
  EXPECT_TRUE(Waits().empty());
}

// Removal takes effects made by commands and the one placed directly in the list alike. While the
// run is closing, effect and picture commands add nothing, and the hold asked for here starts no
// wait.
TEST_F(DisplayCommandsTest, EffectZeroRemovesEveryEffectAndNothingRunsWhileClosing) {
  Run(Effect(1, 0, 100, 0));
  Run(Effect(2, 0, 100, 0));
  run().m_Effects.emplace_back(1, 0.0, 0.0, 33, 33, 1);
  Run(Effect(0, 0, 100, 0));
  EXPECT_TRUE(run().m_Effects.empty());
  run().m_bClosing = 1;
  Run(Effect(1, 0, 100, 1));
  Run(Picture({}));
  EXPECT_TRUE(run().m_Effects.empty());
  EXPECT_TRUE(run().m_Pictures.empty());
  EXPECT_TRUE(Waits().empty());
  run().m_bClosing = 0;
}

TEST_F(DisplayCommandsTest, AHeldEffectHoldsTheGameForTheSumOfItsFrameTimes) {
  // An effect without the hold runs alongside play: the wait leaves it as it is.
  Run(Effect(2, 0, 100, 0));
  const int before = host.presents;
  // The run's own frame counter must stand still during the hold although 36 presents pass.
  // Comparing both tells a paused game from one that kept playing.
  const int32_t frame = run().m_nFrame;
  Run(Effect(1, 0, 100, 1));
  // 1 + 2 + 3 tenths, six frames each.
  EXPECT_EQ(Waits(), (std::vector<std::string>{"wait 2 36", "wait end"}));
  EXPECT_EQ(host.presents - before, 36);
  EXPECT_EQ(run().m_nFrame, frame);
  // The held one played through while the game waited and is gone.
  ASSERT_EQ(run().m_Effects.size(), 1u);
  const cEffectInstance& waiting = run().m_Effects.front();
  EXPECT_EQ(waiting.m_nNumber, 2);
  EXPECT_EQ(waiting.m_Anim.m_nFrame, 0);
  EXPECT_EQ(waiting.m_Anim.m_nTick, 0);
}

// The picture number is kept twice, in the hero's definition copy and in m_nGraphic, and both must
// change together. Of 0x104 only the low byte 4 remains, 0x1FFFF becomes 0xFFFF, which reads as
// -1, and 0x10005 becomes 5.
TEST_F(DisplayCommandsTest, AGraphicChangeWritesTheDefinitionCopyAndTheObjectsNumber) {
  Run(Command(kCmdChangeGraphic, {3, 119, -999}));
  EXPECT_EQ(hero_->m_CharaData.m_nPictureKind, 3);
  EXPECT_EQ(hero_->m_CharaData.m_nPictureIndex, 119);
  EXPECT_EQ(hero_->m_CharaData.m_nPictureFrame, -999);
  EXPECT_EQ(hero_->m_nGraphic, 119);
  // Stored widths: a byte and two 16-bit numbers, the object's copy sign-extended.
  Run(Command(kCmdChangeGraphic, {0x104, 0x1FFFF, 0x10005}));
  EXPECT_EQ(hero_->m_CharaData.m_nPictureKind, 4);
  EXPECT_EQ(hero_->m_CharaData.m_nPictureIndex, -1);
  EXPECT_EQ(hero_->m_CharaData.m_nPictureFrame, 5);
  EXPECT_EQ(hero_->m_nGraphic, -1);
}

// A flow that plays a second anime gets a second layer; the first one is not replaced. New layers
// go to the front, so the list reads in reverse order of the calls: the one without a flow, then
// anime 1, then anime 0.
TEST_F(DisplayCommandsTest, EachPlayedAnimeIsALayerInFrontKeyedByItsFlow) {
  // Each table ends with a kAnimEnd entry, which is copied along with the frames. That is why the
  // layer for anime 1 reports 3 entries for 2 frames.
  g_AnimeFrameTables = {{{0, 6, 0}, {kAnimEnd, 0, 0}}, {{4, 3, 0}, {5, 3, 1}, {kAnimEnd, 0, 0}}};
  hero_->m_AnimeLayers.clear();
  cFlowInstance flow;
  flow.m_nSerial = 42;
  scene->m_pCurFlow = &flow;
  Run(Command(kCmdPlayAnime, {0}));
  Run(Command(kCmdPlayAnime, {1}));
  // The flow is a local object, so the scene must let go of it before the test returns. Clearing
  // it here also sets up the next call, whose layer gets the key -1.
  scene->m_pCurFlow = nullptr;
  // From an item list: no flow owns it.
  Run(Command(kCmdPlayAnime, {1}));
  ASSERT_EQ(hero_->m_AnimeLayers.size(), 3u);
  auto it = hero_->m_AnimeLayers.begin();
  EXPECT_EQ(it->m_nFlowKey, -1);
  ++it;
  EXPECT_EQ(it->m_nFlowKey, 42);
  EXPECT_EQ(it->m_Anim.Current(), 4);
  ASSERT_EQ(it->m_Anim.m_Patterns.size(), 1u);
  EXPECT_EQ(it->m_Anim.m_Patterns[0].size(), 3u);
  EXPECT_EQ(it->m_bOverride + it->m_nCounter + it->m_nRepeat + it->m_bEnding, 0);
  ++it;
  EXPECT_EQ(it->m_nFlowKey, 42);
  EXPECT_EQ(it->m_Anim.Current(), 0);
}

// The number is cut to its stored width, so 0x10002 starts effect 2. For both the character effect
// and the screen transition, number 0 puts the number back to 0.
TEST_F(DisplayCommandsTest, CharacterAndScreenEffectsStartWithTheirModes) {
  auto& charaEffects = g_DatabaseSet.CharaEffects();
  charaEffects.resize(3);
  charaEffects[2].m_nKind = 5;
  charaEffects[2].m_nParams[0] = 10;
  // Must follow the changes to entry 2, since the tables are filled from the database as it stands
  // at this moment.
  BuildCharaEffectTables(g_CharaEffectAnims, g_CharaEffectAnimsRev);
  Run(Command(kCmdCharaEffect, {0x10002, 2, 1}));
  EXPECT_EQ(hero_->m_CharaEffect.m_nNumber, 2);
  EXPECT_EQ(hero_->m_CharaEffect.m_nDirectionMode, 2);
  EXPECT_EQ(hero_->m_CharaEffect.m_bRepeat, 1);
  Run(Command(kCmdCharaEffect, {0, 0, 0}));
  EXPECT_EQ(hero_->m_CharaEffect.m_nNumber, 0);

  Run(Command(kCmdScreenEffect, {1, 1, 0}));
  EXPECT_EQ(run().m_Transition.m_nNumber, 1);
  EXPECT_EQ(run().m_Transition.m_nDirectionMode, 1);
  EXPECT_EQ(run().m_Transition.m_bReversedNow, 1);
  Run(Command(kCmdScreenEffect, {0, 0, 0}));
  EXPECT_EQ(run().m_Transition.m_nNumber, 0);
  // The fixture's TearDown does not empty these two global tables, so the test that fills them
  // clears them itself.
  g_CharaEffectAnims.clear();
  g_CharaEffectAnimsRev.clear();
}

// Scale changes the size shown, not the surface: 150 % gives 150 x 60 while the surface stays 100
// wide. Block 1 lies at 11 * 32 = 352, and offset 5 puts y at 325. Time is given in tenths of a
// second at 6 frames each, so 4 becomes 24.
TEST_F(DisplayCommandsTest, APictureIsScaledFromItsFileAndPlacedLikeAnEffect) {
  PictureArgs a;
  a.scale = 150;
  a.mode = kPlaceStageBlocks;
  a.bx = 1;
  a.dy = 5;
  a.layer = 1;
  a.endMode = kPictureEndTimed;
  a.time = 4;
  Run(Picture(a));
  ASSERT_EQ(run().m_Pictures.size(), 1u);
  ASSERT_EQ(g_PictureSurfaces.size(), 1u);
  ASSERT_EQ(g_PictureEntries.size(), 1u);
  const cPicture& p = run().m_Pictures.front();
  EXPECT_EQ(p.m_nWidth, 150);
  EXPECT_EQ(p.m_nHeight, 60);
  EXPECT_EQ(p.m_bScaled, 1);
  EXPECT_EQ(p.m_dX, 352);
  EXPECT_EQ(p.m_dY, 325);
  EXPECT_EQ(p.m_nLayer, 1);
  EXPECT_EQ(p.m_nEndMode, kPictureEndTimed);
  EXPECT_EQ(p.m_nDisplayTime, 24);
  EXPECT_EQ(g_PictureSurfaces.front().nWidth, 100);
  EXPECT_STREQ(g_PictureEntries.front().szFileName, "Sign.bmp");
  EXPECT_EQ(g_PictureEntries.front().bTransmit, 1);
  // DirectDraw stretching without the stretch setting: system memory.
  EXPECT_EQ(g_PictureEntries.front().nDDMemory, 1);

  a = PictureArgs{};
  // The one-frame mark wins over the time: the 50 given below would be 300 frames, but the picture
  // gets 1. Its x is the scroll plus 320 less half the width, 270.
  a.oneFrame = 1;
  a.time = 50;
  Run(Picture(a));
  ASSERT_EQ(run().m_Pictures.size(), 2u);
  const cPicture& plain = run().m_Pictures.back();
  EXPECT_EQ(plain.m_nWidth, 100);
  EXPECT_EQ(plain.m_nHeight, 40);
  EXPECT_EQ(plain.m_bScaled, 0);
  EXPECT_EQ(plain.m_nDisplayTime, 1);
  EXPECT_EQ(plain.m_dX, run().m_ScrollX.m_dPosition + 270);
  EXPECT_EQ(g_PictureEntries.back().nDDMemory, 0);
  EXPECT_TRUE(Waits().empty());

  // Picture 0 unnumbered clears every picture, numbered or not.
  a.numbered = 1;
  a.number = 7;
  Run(Picture(a));
  EXPECT_EQ(run().m_Pictures.size(), 3u);
  Run(Picture({.entry = 0}));
  EXPECT_TRUE(run().m_Pictures.empty());
  EXPECT_TRUE(g_PictureSurfaces.empty());
  EXPECT_TRUE(g_PictureEntries.empty());
}

// Pictures, surfaces and entries are three lists kept in the same order. Replacing number 2 must
// swap its element in each of them without moving the neighbours, which the addresses of the first
// and last surface prove. Adding at the end instead would change the order of the pictures.
TEST_F(DisplayCommandsTest, ANumberedPictureIsReplacedInItsPlaceOrOnlyErased) {
  for (int32_t n : {1, 2, 3}) Run(Picture({.dx = n, .numbered = 1, .number = n}));
  ASSERT_EQ(run().m_Pictures.size(), 3u);
  DDSURFACEDATA* first = &g_PictureSurfaces.front();
  DDSURFACEDATA* last = &g_PictureSurfaces.back();
  Run(Picture({.dx = 20, .layer = 1, .numbered = 1, .number = 2}));
  ASSERT_EQ(run().m_Pictures.size(), 3u);
  ASSERT_EQ(g_PictureSurfaces.size(), 3u);
  auto it = run().m_Pictures.begin();
  EXPECT_EQ((it++)->m_nId, 1);
  EXPECT_EQ(it->m_nId, 2);
  EXPECT_EQ(it->m_nLayer, 1);
  EXPECT_EQ((it++)->m_dX, run().m_ScrollX.m_dPosition + 270 + 20);
  EXPECT_EQ(it->m_nId, 3);
  EXPECT_EQ(&g_PictureSurfaces.front(), first);
  EXPECT_EQ(&g_PictureSurfaces.back(), last);

  // Picture 0 with a number erases only that one; an unknown number nothing.
  Run(Picture({.entry = 0, .numbered = 1, .number = 1}));
  Run(Picture({.entry = 0, .numbered = 1, .number = 9}));
  ASSERT_EQ(run().m_Pictures.size(), 2u);
  EXPECT_EQ(run().m_Pictures.front().m_nId, 2);
  EXPECT_EQ(g_PictureSurfaces.size(), 2u);
  EXPECT_EQ(g_PictureEntries.size(), 2u);
  EXPECT_EQ(&g_PictureSurfaces.back(), last);
  // A new number is added at the end.
  Run(Picture({.numbered = 1, .number = 9}));
  EXPECT_EQ(run().m_Pictures.back().m_nId, 9);
  EXPECT_EQ(g_PictureSurfaces.size(), 3u);
}

// A held picture is gone once its wait is over, whatever ended it. The timed one lasts 2 * 6 = 12
// frames and leaves the unheld picture 1 in place.
TEST_F(DisplayCommandsTest, AHeldPictureHoldsTheGameThenGoes) {
  Run(Picture({.numbered = 1, .number = 1}));
  const int before = host.presents;
  // Timed: held for its time, then removed with its surface.
  Run(Picture({.endMode = kPictureEndTimed, .time = 2, .hold = 1}));
  EXPECT_EQ(Waits(), (std::vector<std::string>{"wait 3 12", "wait end"}));
  EXPECT_EQ(host.presents - before, 12);
  ASSERT_EQ(run().m_Pictures.size(), 1u);
  EXPECT_EQ(run().m_Pictures.front().m_nId, 1);
  EXPECT_EQ(g_PictureSurfaces.size(), 1u);

  // Until the advance key: the wait ends on a new press of button 1.
  host.events.clear();
  // The button goes down 5 presents from now, so it is up when the wait begins and the press
  // counts as new. The logged length 0 means no time limit, and the final count shows that the
  // wait ended on exactly that present.
  const int keyFrom = host.presents + 5;
  host.buttonsAt = [keyFrom](int present) { return uint16_t(present >= keyFrom ? 1 : 0); };
  Run(Picture({.endMode = 0, .hold = 1, .numbered = 1, .number = 1}));
  EXPECT_EQ(Waits(), (std::vector<std::string>{"wait 3 0", "wait end"}));
  EXPECT_EQ(host.presents, keyFrom);
  // It replaced picture 1 and went after the wait.
  EXPECT_TRUE(run().m_Pictures.empty());
  EXPECT_TRUE(g_PictureSurfaces.empty());
  host.buttonsAt = nullptr;

  // Until the stage ends: no wait to hold on, the picture stays.
  host.events.clear();
  // With end mode 1 the hold is ignored, because the stage could not reach its end while the game
  // was held.
  Run(Picture({.endMode = 1, .hold = 1}));
  EXPECT_TRUE(Waits().empty());
  EXPECT_EQ(run().m_Pictures.size(), 1u);
}

// A good picture is shown first, so the test can tell that a failed load leaves it and its list
// entries alone. The failing command asks for a timed hold, yet no wait starts: loading comes
// before holding.
TEST_F(DisplayCommandsTest, AMissingPictureFileShowsItsNameAndClosesTheProgram) {
  Run(Picture({}));
  Run(Picture({.entry = 2, .endMode = kPictureEndTimed, .time = 5, .hold = 1}));
  const auto shown = Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, std::string("Gone.bmp ") + "読み込み失敗！");
  EXPECT_EQ(host.closes, 1);
  EXPECT_TRUE(Waits().empty());
  // The lists stay in step with the pictures shown.
  EXPECT_EQ(run().m_Pictures.size(), 1u);
  EXPECT_EQ(g_PictureSurfaces.size(), 1u);
  EXPECT_EQ(g_PictureEntries.size(), 1u);
}

// Colour parts are stored as bytes, so 0x101 becomes 1. The sixth value is a time in tenths, and 5
// gives 5 * 6 = 30 frames. The reference c stays on the run's single colour object, so the later
// checks see what the second command wrote over it.
TEST_F(DisplayCommandsTest, TheScreenColourTakesTheCommandsEightValues) {
  Run(Command(kCmdScreenColor, {255, 128, 0x101, 60, 0, 5, 1, 3}));
  const cScreenColor& c = run().m_ScreenColor;
  EXPECT_EQ(c.m_Colour[0], 255);
  EXPECT_EQ(c.m_Colour[1], 128);
  EXPECT_EQ(c.m_Colour[2], 1);
  EXPECT_EQ(c.m_nStrength, 60);
  EXPECT_EQ(c.m_nDuration, 30);
  EXPECT_EQ(c.m_bFlash, 1);
  EXPECT_EQ(c.m_nFlashCount, 3);
  EXPECT_EQ(c.m_bActive, 1);
  // A list cut short by a damaged file reads zeros for the rest.
  Run(Command(kCmdScreenColor, {9}));
  EXPECT_EQ(c.m_Colour[0], 9);
  EXPECT_EQ(c.m_nStrength, 0);
}

// Layers count from 1, and operation 0 shows, 1 hides and 2 toggles. Visibility carries over from
// row to row, so the order of the table matters: after the first row both are visible, the second
// hides layer 1, and three toggles bring it back. The last rows must leave 1, 1 as it is.
TEST_F(DisplayCommandsTest, BackgroundLayersAreShownHiddenOrToggledByNumber) {
  g_StageData.m_Backgrounds.resize(2);
  g_StageData.m_Backgrounds[0].m_bVisible = 1;
  g_StageData.m_Backgrounds[1].m_bVisible = 0;
  struct Case {
    int32_t layer, op, first, second;
  };
  const Case cases[] = {
      {2, 0, 1, 1},
      {1, 1, 0, 1},
      {1, 2, 1, 1},
      {1, 2, 0, 1},
      {1, 2, 1, 1},
      // Out of range or an unknown operation: nothing.
      {0, 1, 1, 1},
      {3, 1, 1, 1},
      {-1, 1, 1, 1},
      {2, 3, 1, 1},
  };
  for (const Case& c : cases) {
    Run(Command(kCmdChangeBackground, {c.layer, c.op}));
    EXPECT_EQ(g_StageData.m_Backgrounds[0].m_bVisible, c.first) << c.layer << " op " << c.op;
    EXPECT_EQ(g_StageData.m_Backgrounds[1].m_bVisible, c.second) << c.layer << " op " << c.op;
  }
  // The stage's own settings are left for the next set-up.
  EXPECT_TRUE(g_StageDataCopy.m_Backgrounds.empty() || g_StageDataCopy.m_Backgrounds[0].m_bVisible == 1);
}

}  // namespace
