/*
 * Pins the generator to known values: a thread starts as if seeded with 1, seeding acts on the
 * calling thread alone, and a range draw adds a step of at most 32767 to the lower bound.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace {

TEST(Random, ANewThreadDrawsTheSequenceOfSeedOne) {
  std::vector<int> got;
  std::thread t([&] {
    // This range is as wide as the step itself, so the raw values come out unchanged.
    for (int i = 0; i < 5; ++i) got.push_back(RandRange(0, 32767));
  });
  t.join();
  EXPECT_EQ(got, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST(Random, SeedingRestartsTheSequenceOfThisThreadOnly) {
  SeedRandom(1);
  int first = NextRandom();
  SeedRandom(1);
  // With shared state this draw would use up the 41, and the next one here would give 18467.
  std::thread other([] { NextRandom(); });
  other.join();
  EXPECT_EQ(NextRandom(), first);
  EXPECT_EQ(first, 41);
}

struct RangeCase {
  int lo, hi;
  int min, max;  // what the draws must stay within
};

TEST(Random, RangesStayInsideTheirBounds) {
  const RangeCase cases[] = {
      {5, 5, 5, 5},
      {3, 1, 1, 3},  // swapped
      {-10, 10, -10, 10},
      // Wider than 32768 values: only the lowest 32768 come out.
      {0, 100000, 0, 32767},
      // The width does not fit 32 bits.
      {INT_MIN, INT_MAX, INT_MIN, INT_MIN + 32767},
      {INT_MAX, INT_MIN, INT_MIN, INT_MIN + 32767},
      {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX},
  };
  SeedRandom(7);
  for (const RangeCase& c : cases) {
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 2000; ++i) {
      int v = RandRange(c.lo, c.hi);
      ASSERT_GE(v, c.min) << c.lo << ".." << c.hi;
      ASSERT_LE(v, c.max) << c.lo << ".." << c.hi;
      sawMin |= v == c.min;
      sawMax |= v == c.max;
    }
    // Wide ranges are left out because 2000 draws can easily miss one end of 32768 values. The
    // difference uses the expected bounds, since hi - lo would overflow for the full int range.
    if (c.max - c.min < 10) {
      EXPECT_TRUE(sawMin && sawMax) << "both bounds come out for " << c.lo << ".." << c.hi;
    }
  }
}

TEST(Random, TheFullRangeIsLoPlusTheStep) {
  SeedRandom(1);
  EXPECT_EQ(RandRange(INT_MIN, INT_MAX), INT_MIN + 41);
  // This is the second draw after the seed, reduced to the width of 10: 18467 gives 7.
  EXPECT_EQ(RandRange(0, 9), 18467 % 10);
}

}  // namespace
