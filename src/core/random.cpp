#include "core/random.h"

namespace {
thread_local uint32_t tl_Seed = 1;
}

void SeedRandom(uint32_t seed) { tl_Seed = seed; }

uint32_t RandomState() { return tl_Seed; }

int NextRandom() {
  tl_Seed = tl_Seed * 214013u + 2531011u;
  return static_cast<int>((tl_Seed >> 16) & 0x7FFF);
}

int RandRange(int lo, int hi) {
  if (hi < lo) {
    int t = lo;
    lo = hi;
    hi = t;
  }
  // In 64 bits: the width of (INT_MIN, INT_MAX) does not fit 32 and would be
  // a division by zero.
  int64_t width = static_cast<int64_t>(hi) - lo + 1;
  return static_cast<int>(lo + NextRandom() % width);
}
