// Messages and the play-control commands on a run of their own: tag
// expansion, measuring, timed removal and placement of messages, the message
// command's numbered windows, the stage clear's targets, the flow operation,
// the vanish and the get-item command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flows/commands/command_routines.h"
#include "play/display/message.h"
#include "play/objects/player.h"
#include "project/common_palette.h"
#include "project/item_data.h"
#include "project/world_map_data.h"
#include "status_fixture.h"

namespace kvtest {
namespace {

TEST(MessageExpansionTest, TagsBecomeTheirVariables) {
  std::vector<int32_t> common(16, 0), stage(255, 0);
  common[12] = -7;
  common[1] = 5;
  stage[3] = 42;
  stage[4] = 1234567;
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
      {"#C12", "-7"},
      {"#C12_3", "-  7"},
      {"#C12_3Z", "-007"},
      {"#S3_5.", "   42"},  // the dot goes with the tag
      {"#S3_5Z", "00042"},
      {"#S3_3P", "+ 42"},
      {"#S3_12Z", "42"},  // one width digit: the last one given
      {"a#S3b", "a42b"},
      {"#s3", "42"},
      {"#3S", "42"},
      {"#S4", "1234567"},
      {"#SC1", "5"},       // C wins over S
      {"#S3C1", "#S3C1"},  // digits run on: common variable 31
      {"#S0", "#S0"},
      {"#S300", "#S300"},
      {"#S255", "#S255"},  // past the stage list's end
      {"#C20", "#C20"},    // past the common list's end
      {"#X5", "#X5"},
      {"#S", "#S"},
      {"end#", "end#"},
      {"#S00000000000000000003", "42"},
      {"#S99999999999999999999999", "#S99999999999999999999999"},  // a long run stays out of range
      {"#S4294967299", "#S4294967299"},                            // and never wraps into it
      {"##S3", "#42"},
      {"\x82\x23S3", "\x82\x23S3"},  // a trail byte that looks like '#' is no tag
      {"\x82\xa0#S3",
       "\x82\xa0"
       "42"},
      {"#S3\x82", "42\x82"},  // a lone lead byte at the end
  };
  for (const auto& row : rows) {
    std::string text = row.in;
    ExpandMessageVariables(text, common, stage);
    EXPECT_EQ(text, row.out) << row.in;
  }
}

TEST(MessageExpansionTest, TheTextIsMeasuredOnTheFontsGrid) {
  int32_t w = 0, h = 0;
  MeasureText(w, h, "AB\nC");
  EXPECT_EQ(w, 34);
  EXPECT_EQ(h, 34);
  MeasureText(w, h, "\x82\xcd\x82\xa2");  // two full-width characters
  EXPECT_EQ(w, 34);
  EXPECT_EQ(h, 18);
  const std::string line(5000, 'x');  // no line is too long to measure
  MeasureText(w, h, line);
  EXPECT_EQ(w, 5000 * 16 + 2);
}

class MessageTest : public StatusTest {
 protected:
  cMessage Timed(int32_t time, int32_t counts) {
    cMessageValues v;
    v.m_nKind = kMessageTimer;
    v.m_nEndMode = kMessageEndTimed;
    v.m_nDisplayTime = time;
    v.m_bCountsWhileWaiting = counts;
    return cMessage(run, v);
  }
  cMessage Icon(int32_t mode) {
    cMessageValues v;
    v.m_nKind = kMessageChipIcon;
    v.m_nPositionMode = mode;
    v.m_bFixedOnScreen = 1;
    return cMessage(run, v);
  }
  static cCommandData MessageCommand(const std::string& text,
                                     std::initializer_list<std::pair<int, int32_t>> params) {
    cCommandData command;
    command.m_nKind = kCmdMessage;
    command.m_Params.assign(18, 0);
    command.m_Params[6] = 1;
    for (auto [i, v] : params) command.m_Params[static_cast<size_t>(i)] = v;
    command.m_strCode = text;
    return command;
  }
  void Message(cCommandData command) { CmdMessage(context, &self, &command, 0); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const cMessage& m : run.m_Messages) out.push_back(m.m_strText);
    return out;
  }
};

TEST_F(MessageTest, ATimedMessageIsDrawnForItsTimeAndErasedAfter) {
  cMessage m = Timed(60, 0);
  int32_t drawn = 0;
  while (m.DrawMessage(run, nullptr, false) == 0 && drawn < 100) ++drawn;
  EXPECT_EQ(drawn, 60);
  // Frames drawn while the game waits count only for an entry that counts then.
  cMessage paused = Timed(2, 0), counting = Timed(2, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(paused.DrawMessage(run, nullptr, true), 0);
  EXPECT_EQ(counting.DrawMessage(run, nullptr, true), 0);
  EXPECT_EQ(counting.DrawMessage(run, nullptr, true), 0);
  EXPECT_EQ(counting.DrawMessage(run, nullptr, true), 1);
}

TEST_F(MessageTest, PositionModesPlaceTheTopLeftCorner) {
  run.m_ScrollX.m_dPosition = 100.7;
  run.m_ScrollY.m_dPosition = 50.2;
  run.m_ScrollX.m_nMargin = run.m_ScrollY.m_nMargin = 10;
  cPlayer& hero = g_Players[0];
  hero.m_nKey = 9;
  hero.m_dX = 300.5;
  hero.m_dY = 200.5;
  hero.m_nDrawOffX = 4;
  hero.m_nDrawOffY = 2;
  hero.m_nDrawW = 40;
  hero.m_nDrawH = 48;
  const struct {
    int32_t mode, bx, by, ox, oy, keep;
    int32_t x, y;
  } rows[] = {
      {0, 0, 0, 0, 0, 0, 320 - 8, 240 - 8},
      {0, 0, 0, 10, -5, 0, 322, 227},
      {4, 0, 0, 0, 0, 0, 200 + 20 - 8 - 4, 150 - 2 - 16},
      {5, 0, 0, 0, 0, 0, 208, 150 + 48 - 2 + 1},
      {6, 0, 0, 0, 0, 0, 208, 150 + 24 - 8 - 2},
      {7, 2, 3, 1, 1, 0, 65, 97},
      {8, 1, 1, 0, 0, 0, 352 - 101, 352 - 51},  // floor of 32 (b + margin) - scroll
      {7, 0, 0, 0, 5, 1, 0, 20},                // kept below the status bar
      {7, 20, 15, 0, 0, 1, 640 - 16, 480 - 16},
      {9, 0, 0, 0, 0, 0, 312, 232},  // an unknown mode is centred
  };
  for (const auto& r : rows) {
    cMessageValues v;
    v.m_nKind = kMessageChipIcon;
    v.m_nPositionMode = r.mode;
    v.m_nBlockX = r.bx;
    v.m_nBlockY = r.by;
    v.m_nOffsetX = r.ox;
    v.m_nOffsetY = r.oy;
    v.m_bKeepOnScreen = r.keep;
    v.m_bFixedOnScreen = 1;
    v.m_nAnchor = 9;
    cMessage m(run, v);
    EXPECT_EQ(m.DrawMessage(run, nullptr, false), 0);
    EXPECT_EQ(m.LastX(), r.x) << "mode " << r.mode;
    EXPECT_EQ(m.LastY(), r.y) << "mode " << r.mode;
  }
}

TEST_F(MessageTest, KeptPositionsStayOnTheScreenOrInTheStage) {
  cPlayer& hero = g_Players[0];
  hero.m_nKey = 9;
  hero.m_dX = 300;
  cMessage onHero = Icon(4);  // fixed: stays where it was first shown
  onHero.m_nAnchor = 9;
  onHero.DrawMessage(run, nullptr, false);
  const int32_t x0 = onHero.LastX();
  hero.m_dX += 50;
  onHero.DrawMessage(run, nullptr, false);
  EXPECT_EQ(onHero.LastX(), x0);
  // Centred without the flag: it keeps its place in the stage as the view scrolls.
  cMessage centred = Icon(0);
  centred.m_bFixedOnScreen = 0;
  centred.DrawMessage(run, nullptr, false);
  run.m_ScrollX.m_dPosition = 32;
  centred.DrawMessage(run, nullptr, false);
  EXPECT_EQ(centred.LastX(), 312 - 32);
  // An icon whose object is gone keeps its last place.
  hero.m_nKey = 10;
  EXPECT_EQ(onHero.DrawMessage(run, nullptr, false), 0);
  EXPECT_EQ(onHero.LastX(), x0);
}

TEST_F(MessageTest, TheWindowOpensForNineFramesBeforeItsText) {
  cMessageValues v;
  v.m_nKind = kMessageText;
  v.m_strText = "A";
  v.m_nEndMode = kMessageEndOnKey;
  v.m_bWindow = 1;
  cMessage opening(run, v);
  for (int i = 1; i <= 9; ++i) {
    opening.DrawMessage(run, nullptr, false);
    EXPECT_EQ(opening.m_bOpening, 1) << i;
  }
  opening.DrawMessage(run, nullptr, false);
  EXPECT_EQ(opening.m_bOpening, 0);
  v.m_bNoOpening = 1;
  EXPECT_EQ(cMessage(run, v).m_bOpening, 0);
  v.m_bNoOpening = 0;
  v.m_nEndMode = kMessageEndTimed;
  EXPECT_EQ(cMessage(run, v).m_bOpening, 0);
  ClearMessages(run);
}

TEST_F(MessageTest, NumberedWindowsAreReusedRebuiltAndErasedInPlace) {
  Message(MessageCommand("first", {}));
  Message(MessageCommand("AB", {{12, 1}, {13, 5}}));
  Message(MessageCommand("last", {}));
  ASSERT_EQ(Texts(), (std::vector<std::string>{"first", "AB", "last"}));
  const cMessage* second = &*std::next(run.m_Messages.begin());
  // The same size: the same entry takes the new text.
  Message(MessageCommand("CD", {{12, 1}, {13, 5}}));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"first", "CD", "last"}));
  EXPECT_EQ(&*std::next(run.m_Messages.begin()), second);
  // Larger: rebuilt at the same position.
  Message(MessageCommand("EFGH", {{12, 1}, {13, 5}}));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"first", "EFGH", "last"}));
  EXPECT_EQ(std::next(run.m_Messages.begin())->m_nWidth, 4 * 16 + 2);
  // Erase: the numbered one goes; another number or no number does nothing.
  Message(MessageCommand("", {{12, 1}, {13, 6}, {15, 1}}));
  Message(MessageCommand("", {{15, 1}}));
  EXPECT_EQ(run.m_Messages.size(), 3u);
  Message(MessageCommand("", {{12, 1}, {13, 5}, {15, 1}}));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"first", "last"}));
  // One frame's display, and nothing while the window closes.
  Message(MessageCommand("x", {{6, 2}, {7, 30}, {17, 1}}));
  EXPECT_EQ(run.m_Messages.back().m_nDisplayTime, 1);
  run.m_bClosing = 1;
  Message(MessageCommand("y", {}));
  EXPECT_EQ(run.m_Messages.size(), 3u);
  ClearMessages(run);
}

TEST_F(MessageTest, AHeldMessageWithoutAWaitingSceneIsLeftShown) {
  // Shown until the stage ends: nothing to wait for, so it stays in the list.
  Message(MessageCommand("stay", {{8, 1}, {6, 1}}));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"stay"}));
  EXPECT_TRUE(context.m_Host.sounds.empty());
  ClearMessages(run);
}

TEST_F(MessageTest, TheGameWaitKeepsItsTimerOnlyForTheWait) {
  cCommandData wait;
  wait.m_nKind = kCmdGameWait;
  wait.m_Params = {10};
  CmdGameWait(context, &self, &wait);
  EXPECT_TRUE(run.m_Messages.empty());
}

TEST(StageClearPathTest, NamesLoseTheirExtensionAndStayInTheProject) {
  const struct {
    const char* in;
    bool allowed;
    const char* name;
  } rows[] = {
      {"boss.stg4", true, "boss."},
      {"boss.", true, "boss."},  // running again gives the same name
      {"boss", true, "boss."},
      {"dir.v2\\boss", true, "dir.v2\\boss."},
      {"stages/boss.stg4", true, "stages/boss."},
      {"\x95\x5c.stg4", true, "\x95\x5c."},  // a trail byte 0x5C is no separator
      {"", false, ""},
      {"/etc/passwd", false, ""},
      {"\\boss.stg4", false, ""},
      {"C:\\boss.stg4", false, ""},
      {"..\\boss.stg4", false, ""},
      {"a/../../boss", false, ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(IsProjectStagePath(r.in), r.allowed) << r.in;
    if (r.allowed) {
      EXPECT_EQ(StageNameWithoutExtension(r.in), r.name) << r.in;
    }
  }
}

class PlayControlTest : public StatusTest {
 protected:
  static cCommandData Command(uint8_t kind, std::vector<int32_t> params) {
    cCommandData c;
    c.m_nKind = kind;
    c.m_Params = std::move(params);
    return c;
  }
};

TEST_F(PlayControlTest, TheStageClearSetsTheNextStageTheMapAndTheStart) {
  g_SaveData.m_nStage = 4;
  g_WorldMapData.m_nWidth = 10;
  g_WorldMapData.m_nHeight = 8;
  g_Players[0].m_bFacingRight = 1;
  const struct {
    int32_t mode, number;
    const char* text;
    int32_t next;
    const char* path;
  } rows[] = {
      {0, 0, "", 5, ""}, {1, 12, "", 12, ""}, {2, 0, "boss.stg4", 4, "boss."}, {2, 0, "../boss.stg4", 4, ""},
      {3, 0, "", 0, ""},
  };
  for (const auto& r : rows) {
    cCommandData c = Command(kCmdStageClear, {r.mode, r.number, 1, 50, 3, 1, 7, 8, 2});
    c.m_strCode = r.text;
    context.m_strNextStage = "old";
    EXPECT_EQ(CmdStageClear(context, &self, &c), 1);
    EXPECT_EQ(run.m_nNextStage, r.next) << r.mode << " " << r.text;
    EXPECT_EQ(context.m_strNextStage, r.path) << r.text;
  }
  EXPECT_EQ(g_SaveData.m_nMapX, 9);  // clamped to the map
  EXPECT_EQ(g_SaveData.m_nMapY, 3);
  EXPECT_EQ(g_SaveData.m_bRestartPoint, 1);
  EXPECT_EQ(g_SaveData.m_nRestartX, 7);
  EXPECT_EQ(g_SaveData.m_nRestartFacing, 1);  // the hero's facing now
  cCommandData noStart = Command(kCmdStageClear, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  CmdStageClear(context, &self, &noStart);
  EXPECT_EQ(g_SaveData.m_bRestartPoint, 0);
  g_WorldMapData.m_nWidth = g_WorldMapData.m_nHeight = 0;
}

TEST_F(PlayControlTest, VanishTakesTheGroupInViewOrEverywhere) {
  target.m_bAppeared = 1;
  target.m_bInView = 0;
  self.m_bAppeared = 1;
  self.m_bInView = 1;
  cPlayer& hero = g_Players[0];
  hero.m_bAppeared = 1;
  hero.m_bInView = 1;
  hero.m_nHp = 5;
  run.m_CharaGroups[2] = {&self, &target, &hero};
  cCommandData inView = Command(kCmdVanish, {0, 2, 0});
  CmdVanish(context, &self, &inView);
  EXPECT_EQ(self.m_bRemoved, 1);
  EXPECT_EQ(target.m_bRemoved, 0);
  EXPECT_EQ(hero.m_nHp, 0);
  EXPECT_EQ(run.m_bCheckDeaths, 1);  // the hero is another
  run.m_bCheckDeaths = 0;
  run.m_CharaGroups[2] = {&self, &target};
  cCommandData everywhere = Command(kCmdVanish, {0, 2, 1});
  CmdVanish(context, &target, &everywhere);
  EXPECT_EQ(target.m_bRemoved, 1);
  EXPECT_EQ(run.m_bCheckDeaths, 1);
  run.m_bCheckDeaths = 0;
  // Itself alone: no deaths to settle.
  run.m_CharaGroups[2] = {&self};
  CmdVanish(context, &self, &everywhere);
  EXPECT_EQ(run.m_bCheckDeaths, 0);
  run.m_CharaGroups[2].clear();
}

TEST_F(PlayControlTest, GetItemReportsHowTheItemsListEnded) {
  g_CommonPalette.m_Items.assign(3, cItemData{});
  cCommandData clear = Command(kItemCmdStageClear, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  clear.m_nCategory = 1;
  g_CommonPalette.m_Items[2].m_Commands = {clear};
  g_Players[0].m_nHp = 5;
  cCommandData get = Command(kCmdGetItem, {0, 2});
  context.m_nEndCode = 9;
  CmdGetItem(context, &self, &get);
  EXPECT_EQ(context.m_nEndCode, 1);
  cCommandData plain = Command(kCmdGetItem, {0, 1});
  CmdGetItem(context, &self, &plain);
  EXPECT_EQ(context.m_nEndCode, 0);
  context.m_nEndCode = 9;
  cCommandData badPalette = Command(kCmdGetItem, {2, 1});
  CmdGetItem(context, &self, &badPalette);
  EXPECT_EQ(context.m_nEndCode, 0);
  g_CommonPalette.m_Items.clear();
}

}  // namespace
}  // namespace kvtest
