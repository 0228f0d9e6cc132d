// The hit passes with their grid lookup against the same passes walking
// every pair: crowded fields of several groups where shots and bodies hit,
// shots pierce, kill and carry items, and where deaths and items move
// characters, add some and vanish shots while the pass runs. Every trigger, sound and end state must
// come out the same and in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input_state.h"
#include "play/box_grid.h"
#include "play/group_hits.h"
#include "play/item_apply.h"
#include "play/lease.h"
#include "play/objects/player.h"
#include "play/objects/shot.h"
#include "play/shot_hits.h"
#include "project/database_set.h"
#include "project/flow_data.h"
#include "stage_run_fixture.h"

namespace {

// A small generator of the test's own, so both walks see the same field.
struct Lcg {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
  int32_t In(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(Next() % uint32_t(hi - lo + 1)); }
  bool OneIn(uint32_t n) { return Next() % n == 0; }
};

// What one walk did, in order.
struct Outcome {
  std::vector<std::string> events;
  uint64_t hash = 0;
};

// Logs every trigger; a death or an item's touch moves characters, adds one
// and vanishes a shot, as the commands they run may.
class MovingContext : public cPlayContext {
 public:
  MovingContext(cPlayHost& host, cStageRun& run, Outcome& out, uint64_t seed)
      : m_Host(host), m_Run(run), m_Out(out), m_Rng{seed} {}
  cPlayHost& Host() override { return m_Host; }
  void OnTrigger(cCharaBase& chara, int32_t trigger) override {
    m_Out.events.push_back("trigger " + std::to_string(chara.m_nKey) + " " + std::to_string(trigger));
    if (trigger != kTriggerDeath && trigger != kTriggerItemTouch) return;
    for (cChara& c : g_CharaList) {
      if (!Ordinary(c) || !m_Rng.OneIn(4)) continue;
      Place(c, m_Rng.In(0, 640), m_Rng.In(0, 480));
    }
    if (m_Rng.OneIn(2)) Add(m_Rng.In(0, 3));
    int32_t n = m_Rng.In(0, static_cast<int32_t>(g_ShotList.size()));
    for (cShot& s : g_ShotList)
      if (n-- == 0) s.m_bVanish = 1;
  }
  cChara& Add(int32_t group) {
    cChara& c = g_CharaList.Add(std::make_unique<cChara>());
    c.m_pContext = this;
    c.m_nController = 1;
    c.m_nKey = m_Run.m_nNextCharaId++;
    c.m_nLifetime = kUnlimitedLifetime;
    c.m_nGroup = c.m_nSide = group;
    c.m_CharaData.m_nHitPoints = c.m_nHp = m_Rng.In(1, 12);
    c.m_CharaData.m_nDefence = m_Rng.In(0, 2);
    c.m_CharaData.m_nInvincible = static_cast<int8_t>(m_Rng.OneIn(8) ? m_Rng.In(1, 2) : 0);
    c.m_CharaData.m_nImpactResist = static_cast<int8_t>(m_Rng.In(0, 3));
    c.m_bAppeared = !m_Rng.OneIn(10);
    c.m_bInView = !m_Rng.OneIn(6);
    c.m_bBlockChara = m_Rng.OneIn(6);
    c.m_CharaData.m_nAttack = m_Rng.OneIn(3) ? m_Rng.In(1, 4) : 0;
    c.m_CharaData.m_nImpact = static_cast<int8_t>(m_Rng.OneIn(4) ? m_Rng.In(1, 5) : 0);
    c.m_ShotBox.m_nW = m_Rng.In(0, 48);  // 0: edges the wrong way round
    c.m_ShotBox.m_nH = m_Rng.In(1, 48);
    c.m_CharaBox.m_nW = m_Rng.In(0, 40);
    c.m_CharaBox.m_nH = m_Rng.In(1, 40);
    Place(c, m_Rng.In(-20, 640), m_Rng.In(-20, 480));
    m_Run.m_CharaGroups[static_cast<size_t>(group)].push_back(&c);
    return c;
  }
  Lcg& Rng() { return m_Rng; }
  // Not one of the boxes that no finite arithmetic places.
  static bool Ordinary(const cCharaBase& c) {
    return c.m_ShotBox.m_dRight - c.m_ShotBox.m_dLeft < 100 &&
           c.m_CharaBox.m_dRight - c.m_CharaBox.m_dLeft < 100;
  }
  static void Place(cCharaBase& c, double x, double y) {
    c.m_dX = x;
    c.m_dY = y;
    for (cHitBox* box : {&c.m_ShotBox, &c.m_CharaBox}) {
      box->PlaceX(x);
      box->PlaceY(y);
    }
  }

 private:
  cPlayHost& m_Host;
  cStageRun& m_Run;
  Outcome& m_Out;
  Lcg m_Rng;
};

class ShotPassGridTest : public StageRunTest {
 protected:
  void SetUp() override {
    StageRunTest::SetUp();
    g_InputRecords.assign(1, cInputState{});
    run.m_bRenderOff = 1;
    g_StageData.m_ItemPalette.assign(1, cItemData{});
  }
  void TearDown() override {
    ClearShots(run);
    g_bHitPassGrid = true;
    g_InputRecords.assign(1, cInputState{});  // as the program starts: one record
    StageRunTest::TearDown();
  }

  void AddShot(MovingContext& context, bool sword, bool items) {
    Lcg& rng = context.Rng();
    cEdShot d;
    d.SetDefaults();
    d.m_nShot42 = 1;  // passes blocks
    d.m_nShot47 = rng.OneIn(5) ? 0 : rng.In(-1, 4);
    d.m_nShot49 = static_cast<int8_t>(rng.OneIn(3) ? rng.In(-3, 6) : 0);
    d.m_nShot43 = rng.OneIn(2);
    d.m_nShot44 = rng.OneIn(2);
    d.m_nShot45 = rng.OneIn(2);  // clashes
    d.m_nShot46 = static_cast<int8_t>(rng.In(0, 3));
    if (items && rng.OneIn(6)) {
      d.m_nItemPalette = 2;
      d.m_nItemEntry = static_cast<int16_t>(rng.In(0, 1));  // 1 is past the palette
    }
    cShotLaunch launch;
    launch.m_nX = rng.In(0, 640);
    launch.m_nY = rng.In(0, 480);
    launch.m_dVX = rng.In(-3, 3);
    auto shot = std::make_unique<cShot>();
    shot->Init(run.m_nNextShotId++, *run.Hero(), kShotKindShot, d, launch);
    shot->m_nSide = rng.In(0, 3);
    shot->m_bIsShot = sword ? 0 : 1;
    shot->m_bInView = !rng.OneIn(8);
    const double w = rng.In(1, 40), h = rng.In(1, 40);
    shot->m_rcHit = {double(launch.m_nX), double(launch.m_nY), launch.m_nX + w - 1, launch.m_nY + h - 1};
    if (rng.OneIn(3)) shot->m_rcHit.m_dRight = shot->m_rcHit.m_dLeft + 600;  // a long sword
    shot->m_dX = launch.m_nX, shot->m_dY = launch.m_nY;
    shot->m_dRight = launch.m_nX + w - 1, shot->m_dBottom = launch.m_nY + h - 1;
    AddShotToList(run, std::move(shot));
  }

  // A field from `seed`, its shot passes run `rounds` times with shots and
  // characters moved between; what came of it.
  // With a `fewGroup`, that group holds fewer than a grid is built for.
  Outcome Play(bool grid, uint64_t seed, bool items, int32_t fewGroup = -1) {
    g_bHitPassGrid = grid;
    g_SaveData = cSaveData{};
    Outcome out;
    if (!SetStage(scene, false, false)) {
      ADD_FAILURE() << "the stage did not set up";
      return out;
    }
    run.m_nNextShotId = 0;  // the set-up leaves it counting on
    MovingContext context(host, run, out, seed);
    cPlayer* hero = run.Hero();
    hero->m_pContext = &context;
    // On every other field the hero stands in the crowd, where a lost hit ends the pass.
    hero->m_nHp = hero->m_CharaData.m_nHitPoints = 12;
    MovingContext::Place(*hero, seed % 2 ? 300 : 5000, 200);
    Lcg& rng = context.Rng();
    for (int i = 0; i < 120; ++i) {
      int32_t group = rng.In(0, 3);
      if (fewGroup >= 0) group = i < 3 ? fewGroup : (fewGroup + rng.In(1, 3)) % 4;
      cChara& c = context.Add(group);
      // The few wide and deadly, so that what their kills move lands on them.
      if (fewGroup >= 0 && i < 3) {
        c.m_CharaBox.m_nW = c.m_CharaBox.m_nH = 90;
        c.m_CharaData.m_nAttack = 20;
        MovingContext::Place(c, c.m_dX, c.m_dY);
      }
    }
    // Boxes no finite arithmetic places.
    cChara& odd = context.Add(2);
    odd.m_ShotBox.m_dLeft = odd.m_CharaBox.m_dTop = std::numeric_limits<double>::quiet_NaN();
    cChara& wide = context.Add(3);
    wide.m_ShotBox.m_dLeft = wide.m_CharaBox.m_dLeft = -1e300;
    wide.m_ShotBox.m_dRight = wide.m_CharaBox.m_dRight = 1e300;
    g_PlayField.m_bHitsOnlyOnScreen = seed % 2 == 0;
    host.sounds.clear();
    for (int round = 0; round < 6; ++round) {
      for (int i = 0; i < 40; ++i) AddShot(context, rng.OneIn(4), items);
      for (cChara& c : g_CharaList) {
        c.m_nInvincible = 0;
        c.m_Immunities.clear();
        if (MovingContext::Ordinary(c))
          MovingContext::Place(c, c.m_dX + rng.In(-8, 8), c.m_dY + rng.In(-8, 8));
      }
      const int32_t r = scene.CheckGroupHits();
      out.events.push_back("pass " + std::to_string(r));
      if (r != 0) break;
    }
    for (int32_t se : host.sounds) out.events.push_back("sound " + std::to_string(se));
    for (const cShot& s : g_ShotList) {
      std::string hits = "shot " + std::to_string(s.m_nKey) + " " + std::to_string(s.m_bVanish) + ":";
      for (const cCharaBase* c : s.m_HitCharas) hits += " " + std::to_string(c->m_nKey);
      out.events.push_back(hits);
    }
    out.hash = PlayStateHash(scene);
    ClearShots(run);
    return out;
  }
};

TEST_F(ShotPassGridTest, TheGridWalkHitsWhatTheWholeWalkHitsInItsOrder) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    for (bool items : {false, true}) {
      const Outcome whole = Play(false, seed, items);
      const Outcome grid = Play(true, seed, items);
      ASSERT_FALSE(whole.events.empty());
      // A field where nothing dies proves little.
      int kills = 0, bodies = 0;
      for (const std::string& e : whole.events) {
        kills += e == "sound 9";
        bodies += e.ends_with(" " + std::to_string(kTriggerBodyContact));
      }
      EXPECT_GT(kills, 0) << "seed " << seed;
      EXPECT_GT(bodies, 0) << "seed " << seed;
      EXPECT_EQ(grid.events, whole.events) << "seed " << seed << (items ? " with items" : "");
      EXPECT_EQ(grid.hash, whole.hash) << "seed " << seed << (items ? " with items" : "");
    }
  }
}

// A few against a crowd, the few first (the hero's group) or last: one walk
// over the crowd finds what meets each of them; deaths on the way (which
// move characters) and the lists found before them must not change a hit
// or its order.
TEST_F(ShotPassGridTest, AFewAgainstACrowdHitWhatTheWholeWalkHits) {
  for (const int32_t fewGroup : {0, 3}) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      const Outcome whole = Play(false, seed, true, fewGroup);
      const Outcome few = Play(true, seed, true, fewGroup);
      int bodies = 0;
      for (const std::string& e : whole.events)
        bodies += e.ends_with(" " + std::to_string(kTriggerBodyContact));
      EXPECT_GT(bodies, 0) << "seed " << seed;
      EXPECT_EQ(few.events, whole.events) << "group " << fewGroup << ", seed " << seed;
      EXPECT_EQ(few.hash, whole.hash) << "group " << fewGroup << ", seed " << seed;
    }
  }
}

// What the grid's answers are checked against: edges touching overlap, and a
// box with a coordinate that is not a number overlaps everything.
bool Overlap(const cRectD& a, const cRectD& b) {
  return !(a.m_dLeft > b.m_dRight || a.m_dRight < b.m_dLeft || a.m_dTop > b.m_dBottom ||
           a.m_dBottom < b.m_dTop);
}

// The lookup alone: a query's answer is the rectangles it overlaps, in
// order, whatever their sizes, order of edges and placement, with those the
// cells cannot hold (4 to 6) in every answer.
TEST(BoxGridTest, AnAnswerIsTheOverlapsInOrderWithWhatNoCellHolds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<cRectD> boxes = {
      {0, 0, 15, 15},        {16, 0, 31, 15},          {200, 40, 100, 60},  // edges the wrong way round
      {0, 100, 400, 110},    {nan, 0, 10, 10},         {-inf, 5, 5, 6},
      {-1e300, 0, 1e300, 1}, {1000, 1000, 1000, 1000},
  };
  Lcg rng{7};
  for (int i = 0; i < 300; ++i) {
    const double x = rng.In(-100, 3000), y = rng.In(-100, 2000);
    boxes.push_back({x, y, x + rng.In(-2, 70), y + rng.In(-2, 70)});
  }
  cBoxGrid grid;
  grid.Build(boxes);
  std::vector<uint32_t> found;
  // Corners, spans over a box with its edges the wrong way round, and a query with its own that way.
  std::vector<cRectD> queries = {{15, 15, 16, 16},
                                 {90, 50, 210, 50},
                                 {390, 105, 10, 105},
                                 {1000, 1000, 1000, 1000},
                                 {-5000, -5000, -4990, -4990},
                                 {0, 0, 0, 0}};
  for (int i = 0; i < 500; ++i) {
    const double x = rng.In(-200, 3100), y = rng.In(-200, 2100);
    queries.push_back({x, y, x + rng.In(-3, 50), y + rng.In(-3, 50)});
  }
  for (const cRectD& q : queries) {
    std::vector<uint32_t> want;
    for (uint32_t i = 0; i < boxes.size(); ++i)
      if (Overlap(boxes[i], q) || (i >= 4 && i <= 6)) want.push_back(i);
    ASSERT_TRUE(grid.Overlapping(q, found)) << q.m_dLeft << "," << q.m_dTop;
    EXPECT_EQ(found, want) << q.m_dLeft << "," << q.m_dTop << " to " << q.m_dRight << "," << q.m_dBottom;
  }
  // No lookup for a query without a place, nor one over the whole field: walk all.
  EXPECT_FALSE(grid.Overlapping({nan, 0, 1, 1}, found));
  EXPECT_FALSE(grid.Overlapping({-1e300, -1e300, 1e300, 1e300}, found));
  cBoxGrid empty;
  empty.Build({});
  ASSERT_TRUE(empty.Overlapping({0, 0, 1, 1}, found));
  EXPECT_TRUE(found.empty());

  // The same grid built again in place over fewer boxes, far from the first
  // ones, keeps nothing of them; a query clear of them all finds nothing.
  std::vector<cRectD>& again = grid.Boxes();
  again.assign({{5000, 5000, 5010, 5010}, {5008, 5000, 5100, 5040}, {5200, 5300, 5201, 5301}});
  grid.Build();
  const struct {
    cRectD q;
    std::vector<uint32_t> want;
  } rebuilt[] = {
      {{5009, 5005, 5009, 5005}, {0, 1}},
      {{5100, 5040, 5300, 5400}, {1, 2}},
      {{15, 15, 16, 16}, {}},
      {{4000, 4000, 4999, 4999}, {}},
  };
  for (const auto& c : rebuilt) {
    ASSERT_TRUE(grid.Overlapping(c.q, found));
    EXPECT_EQ(found, c.want) << c.q.m_dLeft << "," << c.q.m_dTop;
  }
}

// A field dense enough to keep its cells at their own size, with boxes and
// queries whose edges lie on the cells' edges, a dot either side of them,
// and sizes that span one, two or more cells each way: every answer is still
// the overlaps in order, however many cells a box was entered in.
TEST(BoxGridTest, BoxesOnCellEdgesAndOverSeveralCellsAreFoundOnce) {
  const double edges[] = {0, 1, 63, 64, 65, 127, 128, 129, 255, 256, 511, 575, 576};
  const double sizes[] = {0, 1, 62, 63, 64, 65, 127, 128, 129, 200};
  std::vector<cRectD> boxes;
  Lcg rng{11};
  for (int i = 0; i < 400; ++i) {
    const double x = edges[rng.In(0, 12)], y = edges[rng.In(0, 8)];
    boxes.push_back({x, y, x + sizes[rng.In(0, 9)], y + sizes[rng.In(0, 9)]});
  }
  cBoxGrid grid;
  grid.Build(boxes);
  std::vector<uint32_t> found;
  for (const double x : edges) {
    for (const double y : edges) {
      for (const double w : sizes) {
        const cRectD q = {x, y, x + w, y + sizes[rng.In(0, 9)]};
        std::vector<uint32_t> want;
        for (uint32_t i = 0; i < boxes.size(); ++i)
          if (Overlap(boxes[i], q)) want.push_back(i);
        ASSERT_TRUE(grid.Overlapping(q, found)) << x << "," << y;
        EXPECT_EQ(found, want) << q.m_dLeft << "," << q.m_dTop << " to " << q.m_dRight << "," << q.m_dBottom;
      }
    }
  }
}

// A lookup over several cells writes each entry before it judges it: with
// every box already in the answer, a box seen again in a later cell must
// still have room to be written and dropped.
TEST(BoxGridTest, AKeptGridAnswersEveryBoxOverSeveralCells) {
  // Two cells across; the last box spans both and comes last in the second.
  const std::vector<cRectD> boxes = {{0, 0, 10, 10}, {90, 0, 100, 10}, {0, 0, 100, 10}};
  cKeptBoxGrid grid;
  grid.Boxes() = boxes;
  grid.Update();
  size_t count = 0;
  const uint32_t* found = grid.Overlapping(cRectD{0, 0, 100, 10}, count);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(found, found + count), (std::vector<uint32_t>{0, 1, 2}));
}

// A kept grid over boxes that move between updates, some a dot, some
// across cells, some far off the cells it was laid out for, to and from
// places no cell holds, with its list growing and shrinking: every answer
// holds every box that overlaps the query, once, ascending; what else it
// holds is only what no cell holds.
TEST(BoxGridTest, AKeptGridAnswersForTheBoxesOfItsLastUpdate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Lcg rng{23};
  std::vector<cRectD> boxes;
  const auto place = [&rng](double x, double y) {
    return cRectD{x, y, x + rng.In(-2, 70), y + rng.In(-2, 70)};
  };
  for (int i = 0; i < 300; ++i) boxes.push_back(place(rng.In(-100, 2000), rng.In(-100, 1200)));
  cKeptBoxGrid grid;
  std::vector<uint32_t> found;
  for (int round = 0; round < 200; ++round) {
    for (cRectD& b : boxes) {
      const int kind = rng.In(0, 19);
      if (kind < 12) {
        const double dx = rng.In(-3, 3), dy = rng.In(-3, 3);
        b = {b.m_dLeft + dx, b.m_dTop + dy, b.m_dRight + dx, b.m_dBottom + dy};
      } else if (kind < 18) {
        b = place(b.m_dLeft + rng.In(-70, 70), b.m_dTop + rng.In(-70, 70));
      } else if (rng.OneIn(8)) {
        // Far off, without a place, or over the whole field.
        const int odd = rng.In(0, 3);
        b = odd == 0   ? place(rng.In(-9000, 9000), rng.In(-9000, 9000))
            : odd == 1 ? cRectD{nan, 0, 10, 10}
            : odd == 2 ? cRectD{-1e300, 0, 1e300, 1}
                       : cRectD{0, 0, 3000, 3000};
      }
    }
    if (round % 50 == 49) boxes.resize(boxes.size() - 40);
    if (round % 50 == 24)
      for (int i = 0; i < 60; ++i) boxes.push_back(place(rng.In(-100, 2000), rng.In(-100, 1200)));
    grid.Boxes() = boxes;
    grid.Update();
    for (int q = 0; q < 20; ++q) {
      const double x = rng.In(-300, 2300), y = rng.In(-300, 1500);
      const cRectD query = {x, y, x + rng.In(-3, 90), y + rng.In(-3, 90)};
      std::vector<uint32_t> want;
      for (uint32_t i = 0; i < boxes.size(); ++i)
        if (Overlap(boxes[i], query)) want.push_back(i);
      ASSERT_TRUE(grid.Overlapping(query, found)) << "round " << round;
      ASSERT_TRUE(std::is_sorted(found.begin(), found.end()) &&
                  std::adjacent_find(found.begin(), found.end()) == found.end())
          << "round " << round;
      std::vector<uint32_t> met;
      for (const uint32_t i : found) {
        ASSERT_LT(i, boxes.size());
        const cRectD& b = boxes[i];
        const bool placeable = std::isfinite(b.m_dLeft) && std::fabs(b.m_dRight - b.m_dLeft) < 2000;
        if (Overlap(b, query))
          met.push_back(i);
        else
          EXPECT_FALSE(placeable && b.m_dRight - b.m_dLeft < 100 && b.m_dBottom - b.m_dTop < 100)
              << "round " << round << ": box " << i << " is held by cells and does not overlap";
      }
      ASSERT_EQ(met, want) << "round " << round << ", query " << x << "," << y;
      // Nothing else: the walk over the answer tests no box of its own.
      ASSERT_EQ(found, want) << "round " << round << ", query " << x << "," << y;
    }
  }
  // The moves were mostly answered by moving boxes between cells.
  EXPECT_LT(grid.Builds(), 100u);
  // No lookup for a query without a place, nor one over the whole field:
  // walk all; one clear of every box the cells hold answers the others.
  size_t count = 0;
  EXPECT_EQ(grid.Overlapping(cRectD{nan, 0, 1, 1}, count), nullptr);
  EXPECT_EQ(grid.Overlapping(cRectD{-1e300, -1e300, 1e300, 1e300}, count), nullptr);
  ASSERT_TRUE(grid.Overlapping({-1e6, -1e6, -1e6 + 5, -1e6 + 5}, found));
  for (const uint32_t i : found) {
    const cRectD& b = boxes[i];
    EXPECT_FALSE(std::isfinite(b.m_dLeft) && std::fabs(b.m_dRight - b.m_dLeft) < 2000) << "box " << i;
  }
  cKeptBoxGrid unbuilt;
  const uint32_t* none = unbuilt.Overlapping(cRectD{0, 0, 1, 1}, count);
  EXPECT_NE(none, nullptr);
  EXPECT_EQ(count, 0u);

  // Cells of 128 by 64 dots from 0 (two corners fix the bounds), and a few
  // boxes an update that step onto their edges and a dot either side: a box
  // whose edge reaches the next cell is in it.
  const double edges[] = {62, 63, 64, 65, 127, 128, 129, 191, 192};
  std::vector<cRectD> onEdges = {{0, 0, 0, 0}, {1279, 1279, 1279, 1279}};
  for (int i = 0; i < 100; ++i) onEdges.push_back({100, 100, 130, 130});
  cKeptBoxGrid kept;
  for (int round = 0; round < 200; ++round) {
    for (int moved = 0; moved < 4; ++moved) {
      const size_t i = static_cast<size_t>(rng.In(2, static_cast<int32_t>(onEdges.size()) - 1));
      const double x = edges[rng.In(0, 8)], y = edges[rng.In(0, 8)];
      onEdges[i] = {x, y, x + edges[rng.In(0, 8)] - 62, y + edges[rng.In(0, 8)] - 62};
    }
    kept.Boxes() = onEdges;
    kept.Update();
    for (const double x : edges) {
      for (const double y : edges) {
        const cRectD query = {x, y, x, y};
        std::vector<uint32_t> want;
        for (uint32_t i = 0; i < onEdges.size(); ++i)
          if (Overlap(onEdges[i], query)) want.push_back(i);
        ASSERT_TRUE(kept.Overlapping(query, found));
        std::vector<uint32_t> met;
        for (const uint32_t i : found)
          if (Overlap(onEdges[i], query)) met.push_back(i);
        ASSERT_EQ(met, want) << "round " << round << ", at " << x << "," << y;
        ASSERT_EQ(found, want) << "round " << round << ", at " << x << "," << y;
      }
    }
  }
}

// The paired test of two boxes answers as Overlaps does: edges touching
// meet, edges the wrong way round and NaN edges as Overlaps has them, and
// neither box's side of the comparisons mixed up with the other's.
TEST(BoxGridTest, ThePairedOverlapTestAnswersAsOverlaps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const cRectD boxes[] = {
      {0, 0, 10, 10},        {10, 10, 20, 20},         {11, 0, 20, 10},  {0, 11, 10, 20},
      {5, 5, 5, 5},          {20, 0, 0, 10},           {0, 20, 10, 0},   {nan, 0, 10, 10},
      {0, 0, 10, nan},       {-inf, -inf, inf, inf},   {-5, -5, -1, -1}, {3, -100, 4, 100},
      {-1e300, 2, 1e300, 3}, {10.5, 10.5, 10.5, 10.5},
  };
  const auto hasNan = [](const cRectD& r) {
    return std::isnan(r.m_dLeft) || std::isnan(r.m_dTop) || std::isnan(r.m_dRight) || std::isnan(r.m_dBottom);
  };
  for (const cRectD& a : boxes) {
    for (const cRectD& b : boxes) {
      EXPECT_EQ(OverlapsPaired(a, b), a.Overlaps(b))
          << a.m_dLeft << "," << a.m_dTop << "," << a.m_dRight << "," << a.m_dBottom << " and " << b.m_dLeft
          << "," << b.m_dTop << "," << b.m_dRight << "," << b.m_dBottom;
      // The kept grid's walk asks it of boxes without a NaN edge.
      if (!hasNan(a) && !hasNan(b)) {
        EXPECT_EQ(cPairedBox(b).OverlapsWithoutNan(a), a.Overlaps(b) ? 1u : 0u)
            << a.m_dLeft << "," << a.m_dTop << "," << a.m_dRight << "," << a.m_dBottom << " and " << b.m_dLeft
            << "," << b.m_dTop << "," << b.m_dRight << "," << b.m_dBottom;
      }
    }
  }
}

// A lease taken while another is out gets a pool object of its own; one given
// back is lent again with what it held.
TEST(BoxGridTest, LeasesNestedInEachOtherDoNotShare) {
  std::vector<int>* outer = nullptr;
  {
    cLease<std::vector<int>> a;
    a->assign(100, 1);
    outer = &*a;
    cLease<std::vector<int>> b;
    EXPECT_NE(&*b, outer);
    EXPECT_TRUE(b->empty());
  }
  cLease<std::vector<int>> c;
  cLease<std::vector<int>> d;
  EXPECT_NE(&*c, &*d);
  const std::vector<int>& kept = &*c == outer ? *c : *d;
  EXPECT_EQ(&kept, outer);
  EXPECT_EQ(kept.size(), 100u);
}

}  // namespace
