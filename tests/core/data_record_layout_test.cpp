// Records that register alike share their tables; these cases check that what
// a record registers is still what it reads, writes and shows, whoever else
// registered before it, on whichever thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/data_record.h"

namespace {

// Registers a `m_nUsed`-long prefix of its values, then its name; what it
// registers depends on its state, not on its class.
class cVaried : public cDataRecord {
 public:
  int32_t m_Values[8] = {};
  int16_t m_nTail = 0;
  int32_t m_nUsed = 8;
  bool m_bNameFirst = false;
  std::string m_Name;

  void RegisterMembers(int32_t version) override {
    ClearMembers();
    if (m_bNameFirst) KV_REGSTR(m_Name);
    AddMember4(&m_Values[0], m_nUsed, "m_Values");
    if (version > 300) KV_REG2(m_nTail);
    if (!m_bNameFirst) KV_REGSTR(m_Name);
  }
};

// One record whose count grows without bound: every registration is new.
class cGrowing : public cDataRecord {
 public:
  int32_t m_nValue = 0;
  int32_t m_nCount = 1;
  void RegisterMembers(int32_t) override {
    ClearMembers();
    AddMember1(&m_nValue, m_nCount, "m_nValue");
    AddMember4(&m_nValue, 1, "again");
  }
};

std::vector<unsigned char> Saved(cDataRecord& r) {
  // The body as Save writes it, without the file around it.
  std::vector<unsigned char> out;
  out.push_back(static_cast<unsigned char>(r.Members().size()));
  for (const auto& e : r.Members()) {
    const auto* p = static_cast<const unsigned char*>(e.address);
    out.insert(out.end(), p, p + static_cast<size_t>(e.width) * static_cast<size_t>(e.count));
  }
  for (const auto& s : r.Strings()) out.insert(out.end(), s.address->begin(), s.address->end());
  return out;
}

TEST(DataRecordLayoutTest, TablesFollowEachRecordsOwnRegistration) {
  g_DataVersion = 744;
  struct Case {
    int32_t used;
    bool nameFirst;
    int32_t version;
    size_t members;
  } cases[] = {
      {8, false, 744, 2}, {3, false, 744, 2}, {3, true, 744, 2}, {8, false, 200, 1}, {0, true, 200, 1}};
  std::vector<cVaried> records(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    cVaried& r = records[i];
    r.m_nUsed = c.used;
    r.m_bNameFirst = c.nameFirst;
    r.RegisterMembers(c.version);
  }
  // Each record's tables name its own members, after all were registered.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const cVaried& r = records[i];
    ASSERT_EQ(r.Members().size(), c.members);
    EXPECT_EQ(r.Members()[0].owner, &r);
    EXPECT_EQ(r.Members()[0].address, &r.m_Values[0]);
    EXPECT_EQ(r.Members()[0].count, c.used);
    EXPECT_EQ(r.Members()[0].width, 4);
    EXPECT_STREQ(r.Members()[0].name, "m_Values");
    if (c.members > 1) {
      EXPECT_EQ(r.Members()[1].address, &r.m_nTail);
    }
    ASSERT_EQ(r.Strings().size(), 1u);
    EXPECT_EQ(r.Strings()[0].address, &r.m_Name);
    EXPECT_EQ(r.Strings()[0].owner, &r);
  }
  // A copy takes the source's tables, rebased; assignment likewise.
  cVaried copy(records[1]);
  ASSERT_EQ(copy.Members().size(), 2u);
  EXPECT_EQ(copy.Members()[0].address, &copy.m_Values[0]);
  EXPECT_EQ(copy.Members()[0].count, 3);
  cVaried assigned;
  assigned = records[3];
  ASSERT_EQ(assigned.Members().size(), 1u);
  EXPECT_EQ(assigned.Members()[0].address, &assigned.m_Values[0]);
  EXPECT_EQ(assigned.Strings()[0].address, &assigned.m_Name);
}

TEST(DataRecordLayoutTest, ARegistrationThatStopsShortOrPartsWaysIsWhatIsUsed) {
  g_DataVersion = 744;
  cVaried r;
  for (int32_t used : {8, 2, 8, 0, 5}) {
    SCOPED_TRACE(used);
    r.m_nUsed = used;
    r.ResetMembers();
    ASSERT_EQ(r.Members().size(), 2u);
    EXPECT_EQ(r.Members()[0].count, used);
    for (int32_t k = 0; k < 8; ++k) r.m_Values[k] = 100 + k;
    r.m_nTail = 7;
    r.m_Name.assign(1, 'n');
    std::vector<unsigned char> want = {2};
    for (int32_t k = 0; k < used; ++k) {
      int32_t v = 100 + k;
      const auto* p = reinterpret_cast<const unsigned char*>(&v);
      want.insert(want.end(), p, p + 4);
    }
    want.insert(want.end(), {7, 0, 'n'});
    EXPECT_EQ(Saved(r), want);
  }
}

TEST(DataRecordLayoutTest, ThreadsRegisteringAtOnceEachGetTheirOwnTables) {
  g_DataVersion = 744;
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  std::vector<int> wrong(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      std::vector<cVaried> list(50);
      for (int round = 0; round < 20; ++round) {
        for (size_t i = 0; i < list.size(); ++i) {
          cVaried& r = list[i];
          r.m_nUsed = static_cast<int32_t>((i + static_cast<size_t>(round) + static_cast<size_t>(t)) % 9);
          r.m_bNameFirst = (i + static_cast<size_t>(t)) % 2 == 0;
          r.RegisterMembers(round % 2 ? 744 : 200);
          const auto& m = r.Members();
          bool ok = m.size() == (round % 2 ? 2u : 1u) && m[0].count == r.m_nUsed &&
                    m[0].address == &r.m_Values[0] && r.Strings().size() == 1 &&
                    r.Strings()[0].address == &r.m_Name;
          if (!ok) ++wrong[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << t;
}

TEST(DataRecordLayoutTest, RecordsKeepWorkingOnceNothingMoreIsShared) {
  g_DataVersion = 744;
  // Far more distinct registrations than are ever shared.
  cGrowing r;
  r.m_nValue = 0x04030201;
  for (int32_t n = 1; n <= 200000; ++n) {
    r.m_nCount = n;
    r.RegisterMembers(744);
  }
  r.m_nCount = 3;
  r.RegisterMembers(744);
  ASSERT_EQ(r.Members().size(), 2u);
  EXPECT_EQ(r.Members()[0].count, 3);
  EXPECT_EQ(r.Members()[1].count, 1);
  EXPECT_STREQ(r.Members()[1].name, "again");
  cGrowing copy(r);
  EXPECT_EQ(copy.Members()[0].address, &copy.m_nValue);
  EXPECT_EQ(copy.Members()[0].count, 3);
  std::vector<unsigned char> want = {2, 1, 2, 3, 1, 2, 3, 4};
  EXPECT_EQ(Saved(r), want);
  // Registered anew, a record goes back to the shared tables' results.
  cVaried v;
  v.m_nUsed = 1;
  v.ResetMembers();
  EXPECT_EQ(v.Members()[0].count, 1);
}

}  // namespace
