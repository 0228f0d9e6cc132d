// The yardstick the speed goals are ratios to: one 640x480 frame of 32-bit
// pixels copied, measured in the same run as what it is compared with.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline void CopyFrames(benchmark::State& state) {
  std::vector<uint8_t> a(size_t{640} * 480 * 4, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
