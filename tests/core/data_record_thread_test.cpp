// Two threads reading files of different versions at the same moment: each
// must register and read by the version of its own file.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "core/data_record.h"
#include "support/temp_dir.h"

namespace {

// Both readers stop between opening their file and reading its body, so the
// other one has opened its own file by then.
class cRendezvous {
 public:
  // Each caller notes the round it joined while it holds the lock. The first of a pair makes the
  // count 1 and sleeps; the second makes it 2, sets it back to 0 for the next pair, moves the
  // round from 0 to 1 and returns without waiting.
  void Arrive() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    const int round = m_nRound;
    if (++m_nWaiting == 2) {
      m_nWaiting = 0;
      ++m_nRound;
      m_Cv.notify_all();
      return;
    }
    // The wait watches the round, not the count: the count is already 0 again when the sleeper
    // wakes, and may be 1 if its partner has come back for the next round. The test also covers
    // wakeups without a notify.
    m_Cv.wait(lock, [&] { return m_nRound != round; });
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Cv;
  int m_nWaiting = 0;
  int m_nRound = 0;
};

constexpr int32_t kSecondFrom = 500;

// One member before 500, two from then on.
class cVersionedRecord : public cDataRecord {
 public:
  explicit cVersionedRecord(cRendezvous* meet = nullptr) : m_pMeet(meet) {
    // A virtual call in a constructor reaches this class's own RegisterMembers, so the record
    // starts with the layout of g_DataVersion at that moment.
    RegisterMembers(g_DataVersion);
    ResetMembers();
  }
  void RegisterMembers(int32_t version) override {
    // The list is emptied first so that registering again for another version replaces the layout
    // instead of adding to it.
    ClearMembers();
    KV_REG4(m_nFirst);
    if (version >= kSecondFrom) KV_REG4(m_nSecond);
  }
  void Load(cDataFile* file) override {
    // Records made without a rendezvous skip the stop; with no second thread to meet, Arrive would
    // wait forever.
    if (m_pMeet) m_pMeet->Arrive();
    cDataRecord::Load(file);
    m_nSeenVersion = g_FileVersion;
  }

  int32_t m_nFirst = 0;
  int32_t m_nSecond = 0;
  uint32_t m_nSeenVersion = 0;

 private:
  cRendezvous* m_pMeet;
};

void WriteFileOfVersion(const std::string& path, int32_t version, int32_t first, int32_t second) {
  const int32_t saved = g_DataVersion;
  // The version must be in place before the record is built, because the constructor registers
  // members by it.
  g_DataVersion = version;
  cVersionedRecord r;
  r.m_nFirst = first;
  r.m_nSecond = second;
  ASSERT_TRUE(r.SaveFile(path));
  g_DataVersion = saved;
}

struct cReadResult {
  bool loaded = false;
  uint32_t seenVersion = 0;
  uint32_t versionAfter = 0;
  int32_t first = 0;
  int32_t second = 0;
};

TEST(DataRecordThreads, EachReaderSeesTheVersionOfItsOwnFile) {
  g_DataVersion = kCurrentDataVersion;
  kvtest::TempDir dir;
  const std::string oldPath = dir.File("old.dat");
  const std::string newPath = dir.File("new.dat");
  WriteFileOfVersion(oldPath, 400, 11, 99);  // the second member is not stored
  WriteFileOfVersion(newPath, kCurrentDataVersion, 21, 22);

  constexpr int kRounds = 50;
  cRendezvous meet;
  // Each thread writes to its own vector, sized beforehand, and the checks run after both joins,
  // so no lock is needed.
  std::vector<cReadResult> oldResults(kRounds), newResults(kRounds);
  auto reader = [&](const std::string& path, std::vector<cReadResult>& out) {
    // Both threads must run the same number of rounds, or the last Arrive would have no partner.
    for (int i = 0; i < kRounds; ++i) {
      cVersionedRecord r(&meet);
      cReadResult& res = out[static_cast<size_t>(i)];
      res.loaded = r.LoadFile(path);
      res.seenVersion = r.m_nSeenVersion;
      res.versionAfter = g_FileVersion;
      res.first = r.m_nFirst;
      res.second = r.m_nSecond;
    }
  };
  std::thread a(reader, oldPath, std::ref(oldResults));
  std::thread b(reader, newPath, std::ref(newResults));
  a.join();
  b.join();

  for (int i = 0; i < kRounds; ++i) {
    SCOPED_TRACE(i);
    const cReadResult& o = oldResults[static_cast<size_t>(i)];
    EXPECT_TRUE(o.loaded);
    EXPECT_EQ(o.seenVersion, 400u);
    EXPECT_EQ(o.versionAfter, 400u);
    EXPECT_EQ(o.first, 11);
    // The file of version 400 holds no second member, so the value is 0 and not the 99 given to
    // the writer.
    EXPECT_EQ(o.second, 0);
    const cReadResult& n = newResults[static_cast<size_t>(i)];
    EXPECT_TRUE(n.loaded);
    EXPECT_EQ(n.seenVersion, static_cast<uint32_t>(kCurrentDataVersion));
    EXPECT_EQ(n.versionAfter, static_cast<uint32_t>(kCurrentDataVersion));
    EXPECT_EQ(n.first, 21);
    EXPECT_EQ(n.second, 22);
  }
}

TEST(DataRecordThreads, AReadOnAnotherThreadLeavesThisThreadsVersion) {
  g_DataVersion = kCurrentDataVersion;
  kvtest::TempDir dir;
  const std::string oldPath = dir.File("old.dat");
  WriteFileOfVersion(oldPath, 400, 1, 2);
  // The version is stored low byte first: 0xE8 + 2 * 256 = 232 + 512.
  const uint8_t head[8] = {0xE8, 0x02, 0, 0, 0, 0, 0, 0};  // 744, then an empty body
  CloseDataFile(OpenMemoryFileRead(head, sizeof head, true));
  ASSERT_EQ(g_FileVersion, 744u);
  std::thread other([&] {
    cVersionedRecord r;
    EXPECT_TRUE(r.LoadFile(oldPath));
    EXPECT_EQ(g_FileVersion, 400u);
  });
  other.join();
  EXPECT_EQ(g_FileVersion, 744u);
}

}  // namespace
