// The search for the newest numbered file probes up to 1000 names; the stored
// names' case usually differs from the files' (the directory listing cache
// answers those).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/paths.h"

namespace {

// A folder data/stg4 with versions 000..009 of one stage and 200 other files.
class StageFolder {
 public:
  StageFolder() {
    char tmpl[] = "/tmp/kv_paths_bench_XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::string stg = dir_ + "/data/stg4";
    mkdir((dir_ + "/data").c_str(), 0777);
    mkdir(stg.c_str(), 0777);
    for (int i = 0; i < 10; ++i) Touch(stg + "/Stage.stg4_00" + std::to_string(i));
    for (int i = 0; i < 200; ++i) Touch(stg + "/other" + std::to_string(i) + ".bmp");
    if (getcwd(old_, sizeof old_) == nullptr) old_[0] = 0;
    if (chdir(dir_.c_str()) != 0) std::abort();
  }
  ~StageFolder() {
    if (old_[0] && chdir(old_) != 0) std::abort();
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
  }

 private:
  static void Touch(const std::string& p) {
    if (FILE* f = std::fopen(p.c_str(), "wb")) std::fclose(f);
  }
  std::string dir_;
  char old_[4096];
};

void BM_FindLatestNumbered(benchmark::State& state, const char* stored) {
  StageFolder folder;
  std::string found;
  for (auto _ : state) {
    bool ok = FindLatestNumberedFileStr(found, stored, "stg4");
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK_CAPTURE(BM_FindLatestNumbered, exact_case, "data\\stg4\\Stage.stg4_001");
BENCHMARK_CAPTURE(BM_FindLatestNumbered, other_case, "DATA\\STG4\\stage.stg4_001");
BENCHMARK_CAPTURE(BM_FindLatestNumbered, missing, "data\\stg4\\none.stg4_001");

}  // namespace
