// The play harness's object and variable lines.
#include <cstdlib>
#include <memory>
#include <string>

#include "play/display/effect_instance.h"
#include "play/objects/chara.h"
#include "play/objects/item.h"
#include "play/objects/shot.h"
#include "shell/harness/object_lines.h"
#include "stage_run_fixture.h"

TEST(HarnessNumbers, ReadBackAsTheSameDouble) {
  // The sum 0.1 + 0.2 is 0.30000000000000004, which needs 17 significant digits; a shorter text
  // would read back as a neighbouring double and fail the exact comparison.
  for (double d : {0.0, 1.0 / 16, 712.0625, -3.1, 0.1 + 0.2, 1e-300, 123456789.00000012}) {
    const std::string text = ExactNumber(d);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
  }
  // The round trip would also accept padded digits, so these two checks pin the short form: no
  // trailing zeros, and no point after a whole number.
  EXPECT_EQ(ExactNumber(712.0625), "712.0625");
  EXPECT_EQ(ExactNumber(736.0), "736");
}

class HarnessLinesTest : public StageRunTest {};

TEST_F(HarnessLinesTest, VariablesAreListedInTheFrameTheyChange) {
  g_SaveData.m_Variables.assign(4, 0);
  cVariableWatch watch(scene);
  // With nothing changed since the watch was built, the first call lists no starting values.
  EXPECT_EQ(watch.Lines(0), "");
  run.m_StageVars[3] = 5;
  g_SaveData.m_Variables[1] = -2;
  g_SaveData.m_nStageScore = 100;
  EXPECT_EQ(watch.Lines(7), "V 7 stage[3]=5\nV 7 common[1]=-2\nV 7 score=100\n");
  // The call for frame 7 made its values the new baseline, so a change is listed once.
  EXPECT_EQ(watch.Lines(8), "");
  run.m_StageVars[3] = 0;
  g_SaveData.m_Variables.push_back(9);  // a list that grew: the new entry changed from 0
  EXPECT_EQ(watch.Lines(9), "V 9 stage[3]=0\nV 9 common[4]=9\n");
}

TEST_F(HarnessLinesTest, OneLinePerLiveObjectInListOrder) {
  g_CharaList.Clear();
  g_ItemList.Clear();
  cChara& c = g_CharaList.Add(std::make_unique<cChara>());
  c.m_nKey = 4;
  c.m_dX = 100.0625;
  c.m_dY = 32;
  c.m_dVX = -0.5;
  c.m_nHp = 3;
  c.m_bActivated = 1;
  // The bottom flag is the last of the four hit digits, hence hit=0001 below.
  c.m_bHitBottom = 1;
  cItem& item = g_ItemList.Add(std::make_unique<cItem>());
  item.m_nKey = 9;
  // For an item this flag fills the act column, which a character takes from m_bActivated; columns
  // an item lacks print a dash.
  item.m_bAppeared = 1;
  EXPECT_EQ(ObjectLines(12),
            "O 12 chara 0 key=4 x=100.0625 y=32 v=-0.5,0 face=0 hp=3 sp=0 dead=0 act=1 hit=0001\n"
            "O 12 item 0 key=9 x=0 y=0 v=0,0 face=0 hp=- sp=- dead=- act=1 hit=-\n");
  g_ItemList.Remove(item, [](cItem&) {});
  EXPECT_EQ(ObjectLines(13).find("item"), std::string::npos);
  g_CharaList.Clear();
}

TEST_F(HarnessLinesTest, ShotsAndEffectsFollowTheCharactersAndItems) {
  g_CharaList.Clear();
  g_ItemList.Clear();
  g_ShotList.Clear();
  run.m_Effects.clear();
  cShot& shot = g_ShotList.Add(std::make_unique<cShot>());
  shot.m_nKey = 2;
  shot.m_nOwnerKey = 5;
  shot.m_dX = 400.5;
  shot.m_dVX = -3;
  shot.m_bAppeared = 1;
  cShot& sword = g_ShotList.Add(std::make_unique<cShot>());
  sword.m_nKey = 3;
  // Clearing this flag turns kind=shot into kind=sword; both kinds share one list and its
  // numbering.
  sword.m_bIsShot = 0;
  sword.m_bFacingRight = 1;
  cShot& gone = g_ShotList.Add(std::make_unique<cShot>());
  gone.m_nKey = 4;
  gone.m_bGone = 1;  // taken out during a pass: not listed
  // The arguments give number 1, position 10.25 and 20, and size 32x48; the last 0 does not show
  // in the line.
  run.m_Effects.emplace_back(1, 10.25, 20, 32, 48, 0);
  const std::string lines = ObjectLines(6, &run);
  EXPECT_EQ(lines,
            "O 6 shot 0 key=2 x=400.5 y=0 v=-3,0 face=0 hp=- sp=- dead=- act=1 hit=- owner=5 kind=shot\n"
            "O 6 shot 1 key=3 x=0 y=0 v=0,0 face=1 hp=- sp=- dead=- act=0 hit=- owner=0 kind=sword\n"
            "O 6 effect 0 key=- x=10.25 y=20 v=- face=- hp=- sp=- dead=- act=- hit=- number=1 size=32x48\n");
  // Without the run there are no effect lines.
  EXPECT_EQ(ObjectLines(6).find("effect"), std::string::npos);
  g_ShotList.Clear();
  run.m_Effects.clear();
}
