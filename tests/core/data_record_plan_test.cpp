// A class that loads by a plan made once per version must read, write and
// show exactly what the same class registering for every record would, on
// whole, short and damaged bodies, at every version, whatever was loaded
// before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/checked.h"
#include "core/data_record.h"
#include "core/str_format.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int32_t kOld = 200;  // before the members added at 300

// Members side by side (one run), an array, a member added later, one
// registered twice in old files, a double after padding, two strings.
class cTwinBase : public cDataRecord {
 public:
  int8_t m_nA = 1;
  int8_t m_nB = 2;
  int16_t m_nC = 3;
  int32_t m_Values[3] = {4, 5, 6};
  int8_t m_nLate = 7;
  int16_t m_nScratch = 8;
  double m_dReal = 9.5;
  std::string m_First = "first";
  std::string m_Second = "second";

  void RegisterMembers(int32_t version) override {
    ClearMembers();
    KV_REG1(m_nA);
    KV_REG1(m_nB);
    KV_REG2(m_nC);
    KV_REGN4(m_Values, 3);
    if (version >= 300) {
      KV_REG1(m_nLate);
    } else {
      KV_REG2(m_nScratch);
      KV_REG2(m_nScratch);
    }
    KV_REG8(m_dReal);
    KV_REGSTR(m_First);
    if (version >= 300) KV_REGSTR(m_Second);
  }

  std::string Values() const {
    std::string out;
    AppendFormat(out, "%d %d %d %d,%d,%d %d %d %g [%s] [%s]", m_nA, m_nB, m_nC, m_Values[0], m_Values[1],
                 m_Values[2], m_nLate, m_nScratch, m_dReal, m_First.c_str(), m_Second.c_str());
    return out;
  }
};

class cRegistered : public cTwinBase {};

class cPlanned : public cTwinBase {
 public:
  KV_RECORD_PLAN(cPlanned)
};

// Derived from a planned class without a cache of its own: it must not take
// its parent's plan, which lacks its member.
class cPlannedChild : public cPlanned {
 public:
  int32_t m_nExtra = 0;
  void RegisterMembers(int32_t version) override {
    cTwinBase::RegisterMembers(version);
    KV_REG4(m_nExtra);
  }
};

// Declares a plan but registers memory it does not hold: it is loaded by
// registering, so each record reads into its own buffer.
class cOutside : public cDataRecord {
 public:
  KV_RECORD_PLAN(cOutside)
  std::vector<int32_t> m_Heap = std::vector<int32_t>(2, 0);
  void RegisterMembers(int32_t) override {
    ClearMembers();
    AddMember4(m_Heap.data(), 2, "m_Heap");
  }
};

// The file a record of `version` writes, read back from memory.
Bytes Written(cDataRecord& record, int32_t version) {
  const int32_t old = g_DataVersion;
  g_DataVersion = version;
  cDataFile* file = OpenMemoryFileWrite();
  record.Save(file);
  std::string bytes;
  CloseMemoryFileWrite(file, &bytes);
  g_DataVersion = old;
  return Bytes(bytes.begin(), bytes.end());
}

void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<unsigned char>(v >> (8 * k));
}

struct Outcome {
  bool read = false;
  int reports = 0;
  std::string values;
  size_t members = 0;
  size_t strings = 0;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << (o.read ? "read " : "failed ") << o.reports << " reports, " << o.values << ", " << o.members
            << "/" << o.strings;
}

Outcome LoadInto(cTwinBase& record, const Bytes& bytes) {
  Outcome o;
  cBadIndexTrap trap;
  cDataFile* file = OpenMemoryFileRead(bytes.data(), bytes.size(), true);
  record.Load(file);
  o.read = CloseDataFile(file);
  o.reports = trap.Count();
  o.values = record.Values();
  o.members = record.Members().size();
  o.strings = record.Strings().size();
  return o;
}

class DataRecordPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataVersion = kCurrentDataVersion;
    g_bStripCR = 0;
  }
  void TearDown() override { record_plan::g_bUsePlans = true; }

  // Files of both layouts, whole and damaged in each way a reader meets.
  std::vector<std::pair<std::string, Bytes>> Files() {
    cRegistered source;
    source.m_nA = -1;
    source.m_nB = 20;
    source.m_nC = 300;
    source.m_Values[0] = 40000;
    source.m_Values[2] = -6;
    source.m_nLate = 70;
    source.m_nScratch = 80;
    source.m_dReal = -0.25;
    source.m_First = "a\r\nb";
    source.m_Second = "zz";
    std::vector<std::pair<std::string, Bytes>> files;
    for (int32_t version : {kCurrentDataVersion, kOld}) {
      const Bytes whole = Written(source, version);
      const std::string v = std::to_string(version);
      files.emplace_back("whole " + v, whole);
      for (size_t cut = 0; cut < whole.size(); ++cut)
        files.emplace_back("cut at " + std::to_string(cut) + " " + v,
                           Bytes(whole.begin(), whole.begin() + cut));
      for (uint32_t count : {0u, 1u, 3u, 9u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        Bytes b = whole;
        PutU32(b, 4, count);
        files.emplace_back("members " + std::to_string(count) + " " + v, b);
      }
      // The string count follows the plain members.
      const size_t strings = whole.size() - (version >= 300 ? 20 : 13);
      for (uint32_t count : {0u, 5u, 0xFFFFFFFFu}) {
        Bytes b = whole;
        PutU32(b, strings, count);
        files.emplace_back("strings " + std::to_string(count) + " " + v, b);
      }
      Bytes longString = whole;
      PutU32(longString, strings + 4, 0x10000);
      files.emplace_back("long string " + v, longString);
    }
    return files;
  }
};

TEST_F(DataRecordPlanTest, EveryBodyReadsAsRegisteringWouldHaveReadIt) {
  for (int strip : {0, 1}) {
    g_bStripCR = strip;
    // One planned record reused across all files, as a list element is.
    cPlanned reused;
    for (const auto& [name, bytes] : Files()) {
      SCOPED_TRACE(name + (strip ? " stripping CR" : ""));
      cRegistered registered;
      cPlanned fresh;
      const Outcome want = LoadInto(registered, bytes);
      EXPECT_EQ(LoadInto(fresh, bytes), want);
      cRegistered reusedWant;
      static_cast<cTwinBase&>(reusedWant) = reused;
      const Outcome got = LoadInto(reused, bytes);
      EXPECT_EQ(got, LoadInto(reusedWant, bytes));
      // A record left at the file's layout would write old files.
      EXPECT_EQ(got.members, 6u);
      EXPECT_EQ(got.strings, 2u);
    }
  }
}

TEST_F(DataRecordPlanTest, SavesResetsAndCopiesAsRegisteringDoes) {
  cPlanned planned;
  cRegistered registered;
  for (cTwinBase* r : {static_cast<cTwinBase*>(&planned), static_cast<cTwinBase*>(&registered)}) {
    r->m_nA = 11;
    r->m_Values[1] = 22;
    r->m_First = "x";
  }
  for (int32_t version : {kCurrentDataVersion, kOld}) {
    SCOPED_TRACE(version);
    EXPECT_EQ(Written(planned, version), Written(registered, version));
  }
  // Assignment takes the source's tables, even a source registered for an
  // old version; the values are copied by the class.
  cPlanned old;
  old.RegisterMembers(kOld);
  cPlanned assigned;
  assigned = old;
  EXPECT_EQ(assigned.Members().size(), 7u);
  EXPECT_EQ(assigned.Strings().size(), 1u);
  EXPECT_EQ(assigned.Members()[0].address, &assigned.m_nA);
  cPlanned copy;
  copy.CopyValues(planned);
  EXPECT_EQ(copy.Values(), planned.Values());
  EXPECT_EQ(copy.Members().size(), 6u);
  copy.ResetMembers();
  EXPECT_EQ(copy.Values(), "0 0 0 0,0,0 0 8 0 [] []");
  std::string dump;
  planned.DumpMembers(dump);
  std::string want;
  registered.DumpMembers(want);
  EXPECT_EQ(dump, want);
}

TEST_F(DataRecordPlanTest, ARecordThePlanDoesNotFitRegistersAsBefore) {
  cPlannedChild child;
  child.m_nExtra = 99;
  const Bytes bytes = Written(child, kCurrentDataVersion);
  cPlannedChild loaded;
  cDataFile* file = OpenMemoryFileRead(bytes.data(), bytes.size(), true);
  loaded.Load(file);
  EXPECT_TRUE(CloseDataFile(file));
  EXPECT_EQ(loaded.m_nExtra, 99);
  EXPECT_EQ(loaded.Members().size(), 7u);
  // Its parent still loads by its own plan, the child's member a surplus.
  cPlanned parent;
  cRegistered registered;
  EXPECT_EQ(LoadInto(parent, bytes), LoadInto(registered, bytes));

  // Registered memory outside the record: each record reads its own.
  cOutside source;
  source.m_Heap = {5, 6};
  source.RegisterMembers(kCurrentDataVersion);
  const Bytes heap = Written(source, kCurrentDataVersion);
  cOutside a, b;
  for (cOutside* r : {&a, &b}) {
    file = OpenMemoryFileRead(heap.data(), heap.size(), true);
    r->Load(file);
    EXPECT_TRUE(CloseDataFile(file));
  }
  EXPECT_EQ(a.m_Heap, (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(b.m_Heap, (std::vector<int32_t>{5, 6}));
}

TEST_F(DataRecordPlanTest, ThreadsLoadingEachVersionAtOnceReadTheirOwn) {
  cRegistered source;
  source.m_nC = 1234;
  source.m_nScratch = 55;
  const Bytes current = Written(source, kCurrentDataVersion);
  const Bytes old = Written(source, kOld);
  cRegistered want;
  const Outcome wantCurrent = LoadInto(want, current);
  const Outcome wantOld = LoadInto(want, old);
  constexpr int kThreads = 4;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<cPlanned> list(20);
      for (int round = 0; round < 50; ++round)
        for (size_t i = 0; i < list.size(); ++i) {
          const bool isOld = (i + static_cast<size_t>(t + round)) % 2 == 0;
          list[i] = cPlanned();
          if (!(LoadInto(list[i], isOld ? old : current) == (isOld ? wantOld : wantCurrent)))
            ++wrong[static_cast<size_t>(t)];
        }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << t;
}

}  // namespace
