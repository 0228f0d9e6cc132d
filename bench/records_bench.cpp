// Loading and saving a list of 100,000 small records, against a plain
// fread/fwrite of the same bytes; each for a class that registers for every
// record and for the same class with a copy plan.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/data_record.h"

namespace {

class cSmall : public cDataRecord {
 public:
  int32_t m_nA = 1;
  int16_t m_nB = 2;
  uint8_t m_Flags[4] = {1, 2, 3, 4};
  std::string m_Name = "name";
  void RegisterMembers(int32_t) override {
    ClearMembers();
    KV_REG4(m_nA);
    KV_REG2(m_nB);
    KV_REGN1(m_Flags, 4);
    KV_REGSTR(m_Name);
  }
};

// The same record, loaded, saved and reset by its plan.
class cPlannedSmall : public cSmall {
 public:
  KV_RECORD_PLAN(cPlannedSmall)
};

constexpr int kCount = 100000;

std::string TempFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

template <typename T>
void BM_SaveRecordList(benchmark::State& state) {
  std::vector<T> list(kCount);
  std::string path = TempFile("kv_bench_records.dat");
  for (auto _ : state) {
    cDataFile* f = OpenDataFileWrite(path);
    WriteRecordList(f, list);
    CloseDataFile(f);
  }
}

template <typename T>
void BM_LoadRecordList(benchmark::State& state) {
  std::vector<T> list(kCount);
  std::string path = TempFile("kv_bench_records.dat");
  cDataFile* f = OpenDataFileWrite(path);
  WriteRecordList(f, list);
  CloseDataFile(f);
  for (auto _ : state) {
    std::vector<T> in;
    cDataFile* r = OpenDataFileRead(path);
    ReadRecordList(r, in);
    CloseDataFile(r);
    benchmark::DoNotOptimize(in.data());
  }
}

// The same file read again into a list that already holds the records, as a
// reload does: no records are built, only values read.
template <typename T>
void BM_ReloadRecordList(benchmark::State& state) {
  std::vector<T> list(kCount);
  std::string path = TempFile("kv_bench_records.dat");
  cDataFile* f = OpenDataFileWrite(path);
  WriteRecordList(f, list);
  CloseDataFile(f);
  std::vector<T> in;
  for (auto _ : state) {
    cDataFile* r = OpenDataFileRead(path);
    ReadRecordList(r, in);
    CloseDataFile(r);
    benchmark::DoNotOptimize(in.data());
  }
}

// Assigning a whole list over another, as a stage read after another does:
// each assignment registers the target and takes the source's tables.
template <typename T>
void BM_AssignRecordList(benchmark::State& state) {
  std::vector<T> source(kCount);
  std::vector<T> target(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < source.size(); ++i) target[i] = source[i];
    benchmark::DoNotOptimize(target.data());
  }
}

// Registrations that differ from record to record (a count taken from the
// record itself), so every record cannot simply repeat its last one.
class cCounted : public cDataRecord {
 public:
  int32_t m_Values[4] = {1, 2, 3, 4};
  int32_t m_nUsed = 4;
  std::string m_Name = "name";
  void RegisterMembers(int32_t) override {
    ClearMembers();
    KV_REGN4(m_Values, m_nUsed);
    KV_REGSTR(m_Name);
  }
};

void BM_LoadVariedRecordList(benchmark::State& state) {
  std::vector<cCounted> list(kCount);
  for (size_t i = 0; i < list.size(); ++i) list[i].m_nUsed = static_cast<int32_t>(i % 5);
  std::string path = TempFile("kv_bench_varied.dat");
  cDataFile* f = OpenDataFileWrite(path);
  WriteRecordList(f, list);
  CloseDataFile(f);
  for (auto _ : state) {
    // Loaded into records set up alike, so each reads what was written.
    std::vector<cCounted> in = list;
    cDataFile* r = OpenDataFileRead(path);
    ReadRecordList(r, in);
    CloseDataFile(r);
    benchmark::DoNotOptimize(in.data());
  }
}

void BM_RawCopy(benchmark::State& state) {
  std::vector<cSmall> list(kCount);
  std::string path = TempFile("kv_bench_records.dat");
  cDataFile* f = OpenDataFileWrite(path);
  WriteRecordList(f, list);
  CloseDataFile(f);
  std::vector<char> bytes(std::filesystem::file_size(path));
  std::string out = TempFile("kv_bench_raw.dat");
  for (auto _ : state) {
    FILE* in = std::fopen(path.c_str(), "rb");
    size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    FILE* o = std::fopen(out.c_str(), "wb");
    std::fwrite(bytes.data(), 1, got, o);
    std::fclose(o);
    benchmark::DoNotOptimize(bytes.data());
  }
}

BENCHMARK_TEMPLATE(BM_SaveRecordList, cSmall)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SaveRecordList, cPlannedSmall)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LoadRecordList, cSmall)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LoadRecordList, cPlannedSmall)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReloadRecordList, cSmall)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReloadRecordList, cPlannedSmall)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_AssignRecordList, cSmall)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_AssignRecordList, cPlannedSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVariedRecordList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCopy)->Unit(benchmark::kMillisecond);

}  // namespace
