// Play-object lists changed in the middle of a pass over them: a summon waits
// for the pass's end, a removal is skipped at once and destroyed at the end,
// and nothing that pointed at a removed character still does.
#include "play/objects/object_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "play/objects/chara.h"
#include "play/stage_run.h"
#include "play/stage_step.h"

namespace {

struct Probe {
  int id = 0;
};

std::vector<int> Ids(const cObjectList<Probe>& list) {
  std::vector<int> ids;
  for (const Probe& p : list) ids.push_back(p.id);
  return ids;
}

TEST(ObjectList, ChangesDuringAPassWaitForItsEnd) {
  cObjectList<Probe> list;
  for (int i = 1; i <= 4; ++i) list.Add(std::make_unique<Probe>(Probe{i}));
  std::vector<int> walked;
  {
    cObjectList<Probe>::cPass pass(list);
    for (Probe& p : list) {
      walked.push_back(p.id);
      if (p.id == 1) list.Add(std::make_unique<Probe>(Probe{5}));  // a summon: not walked in this pass
      if (p.id == 2) list.Remove(*list.At(2), [](Probe&) {});      // 3 goes before it is reached
      if (p.id == 4) list.Remove(p, [](Probe&) {});                // itself, in its own turn
    }
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2}));
    {
      cObjectList<Probe>::cPass inner(list);  // an inner pass applies nothing
    }
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2}));
  }
  EXPECT_EQ(walked, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(list.size(), 3u);
}

TEST(ObjectList, AnObjectAddedAndRemovedInOnePassNeverJoins) {
  cObjectList<Probe> list;
  int unlinked = 0;
  {
    cObjectList<Probe>::cPass pass(list);
    Probe& summoned = list.Add(std::make_unique<Probe>(Probe{7}));
    list.Remove(summoned, [&](Probe&) { ++unlinked; });
    list.Remove(summoned, [&](Probe&) { ++unlinked; });  // once only
  }
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(unlinked, 1);
}

TEST(ObjectList, OutsideAPassChangesApplyAtOnce) {
  cObjectList<Probe> list;
  Probe& a = list.Add(std::make_unique<Probe>(Probe{1}));
  list.Add(std::make_unique<Probe>(Probe{2}));
  list.Remove(a, [](Probe&) {});
  EXPECT_EQ(Ids(list), (std::vector<int>{2}));
  EXPECT_FALSE(list.Contains(&a));
}

// What keeps a list of its own of the live objects (the block characters)
// finds them again when Changes moves: it must move with every change of the
// live set, and a pass that changes nothing leaves it.
TEST(ObjectList, ChangesMovesWithEveryChangeOfTheLiveSet) {
  cObjectList<Probe> list;
  Probe& first = list.Add(std::make_unique<Probe>(Probe{1}));
  list.Add(std::make_unique<Probe>(Probe{2}));
  struct Case {
    const char* what;
    std::function<void()> change;
    bool moves;
  };
  const Case cases[] = {
      {"an empty pass", [&] { cObjectList<Probe>::cPass pass(list); }, false},
      {"an add outside a pass", [&] { list.Add(std::make_unique<Probe>(Probe{3})); }, true},
      {"an add during a pass",
       [&] {
         cObjectList<Probe>::cPass pass(list);
         list.Add(std::make_unique<Probe>(Probe{4}));
       },
       true},
      {"an add taken back in its pass",
       [&] {
         cObjectList<Probe>::cPass pass(list);
         list.Remove(list.Add(std::make_unique<Probe>(Probe{5})), [](Probe&) {});
       },
       false},
      {"a removal during a pass",
       [&] {
         cObjectList<Probe>::cPass pass(list);
         list.Remove(first, [](Probe&) {});
       },
       true},
      {"a pass after it", [&] { cObjectList<Probe>::cPass pass(list); }, false},
      {"a removal outside a pass", [&] { list.Remove(*list.At(0), [](Probe&) {}); }, true},
      {"clearing", [&] { list.Clear(); }, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const uint64_t before = list.Changes();
    const std::vector<int> ids = Ids(list);
    k.change();
    EXPECT_EQ(list.Changes() != before, k.moves);
    EXPECT_EQ(Ids(list) != ids, k.moves);
    EXPECT_EQ(list.size(), Ids(list).size());
  }
}

// A character removed while a pass walks the characters leaves its group and
// every target link at once, though it is destroyed only after the pass.
TEST(ObjectList, ARemovedCharacterLeavesGroupsAndTargets) {
  cStageRun run;
  g_CharaList.Clear();
  cChara& hunter = g_CharaList.Add(std::make_unique<cChara>());
  cChara& prey = g_CharaList.Add(std::make_unique<cChara>());
  cChara& other = g_CharaList.Add(std::make_unique<cChara>());
  prey.m_nGroup = 2;
  run.m_CharaGroups[2] = {&prey, &other};
  hunter.m_pTarget = &prey;
  prey.m_Targeters.push_back(&hunter);
  prey.m_pTarget = &other;
  other.m_Targeters.push_back(&prey);
  other.m_pTarget = &prey;  // aims at it without being listed
  {
    cObjectList<cChara>::cPass pass(g_CharaList);
    for (cChara& c : g_CharaList) {
      if (&c == &hunter) RemoveChara(run, prey);
      // The rest of the pass sees no link to the removed one.
      EXPECT_NE(c.m_pTarget, &prey);
      EXPECT_NE(&c, &prey);
    }
    EXPECT_EQ(run.m_CharaGroups[2], (std::list<cCharaBase*>{&other}));
    EXPECT_TRUE(other.m_Targeters.empty());
  }
  EXPECT_EQ(g_CharaList.size(), 2u);
  EXPECT_EQ(hunter.m_pTarget, nullptr);
  EXPECT_EQ(other.m_pTarget, nullptr);
  g_CharaList.Clear();
}

}  // namespace
