// The continue menu reads all 99 story slots before it shows the list; every
// stage start copies the whole save record for the replay; recording appends
// one frame per game frame.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/log.h"
#include "project/replay_data.h"
#include "project/save_data.h"

namespace {

// A folder with user_data/story holding every slot, each a played record.
class SlotFolder {
 public:
  SlotFolder() {
    char tmpl[] = "/tmp/kv_save_bench_XXXXXX";
    dir_ = mkdtemp(tmpl);
    mkdir((dir_ + "/user_data").c_str(), 0777);
    mkdir((dir_ + "/user_data/story").c_str(), 0777);
    if (getcwd(old_, sizeof old_) == nullptr) old_[0] = 0;
    if (chdir(dir_.c_str()) != 0) std::abort();
    CreateLogFile("log.txt");
    cSaveData d;
    for (int i = 0; i < 40; ++i) d.RecordBest("stage" + std::to_string(i) + ".", i * 100);
    for (int n = 0; n < kSaveSlotCount; ++n)
      if (!d.SaveFile(MakeStorySlotPath(n))) std::abort();
  }
  ~SlotFolder() {
    if (old_[0] && chdir(old_) != 0) std::abort();
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
  }

 private:
  std::string dir_;
  char old_[4096];
};

void BM_ScanSaveSlots(benchmark::State& state) {
  SlotFolder folder;
  std::vector<cSaveSlotEntry> slots(kSaveSlotCount);
  for (auto _ : state) {
    ScanSaveSlots(slots);
    benchmark::DoNotOptimize(slots.data());
  }
}
BENCHMARK(BM_ScanSaveSlots)->Unit(benchmark::kMillisecond);

void BM_CopySaveRecord(benchmark::State& state) {
  cSaveData live;
  for (int i = 0; i < 40; ++i) live.RecordBest("stage" + std::to_string(i) + ".", i);
  cSaveData replay;
  for (auto _ : state) {
    replay = live;
    benchmark::DoNotOptimize(&replay);
  }
}
BENCHMARK(BM_CopySaveRecord);

void BM_RecordReplayFrame(benchmark::State& state) {
  cReplayData r;
  uint32_t frame = 0;
  for (auto _ : state) {
    // Directions change every 7 frames, buttons every 13.
    r.RecordFrame(static_cast<uint16_t>(frame / 7 & 3), static_cast<uint16_t>(frame / 13 & 1));
    if (++frame == 60 * 60 * 10) {
      r.Clear();
      frame = 0;
    }
  }
}
BENCHMARK(BM_RecordReplayFrame);

}  // namespace
