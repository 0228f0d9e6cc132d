/*
 * Runs tables of operands through the integer comparison, percent and wrapping helpers, with most
 * weight on zero divisors and the ends of the 32-bit range.
 */
#include "core/stored_ints.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(StoredInts, CompareByKind) {
  // Kinds 6 and 7 are opposites about division without remainder: -9 by 3 leaves 0, so 6 holds. A
  // divisor of 0 counts as dividing, and kinds outside 0 to 7 never hold here.
  const struct {
    int32_t a, b, kind;
    bool holds;
  } rows[] = {
      {3, 3, 0, true},
      {3, 4, 1, true},
      {4, 4, 2, true},
      {5, 4, 3, false},
      {5, 4, 4, true},
      {4, 4, 5, false},
      {-9, 3, 6, true},
      {7, 0, 6, true},
      {7, 0, 7, false},
      {-9, 4, 7, true},
      {9, -3, 6, true},
      {INT_MIN, -1, 6, true},
      {INT_MIN, -1, 7, false},
      {INT_MIN, 2, 6, true},
      {INT_MIN, INT_MIN, 6, true},
      {INT_MIN, INT_MAX, 7, true},
      {3, 3, 8, false},
      {3, 3, -1, false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(CompareByKind(r.a, r.b, r.kind), r.holds) << r.a << " " << r.kind << " " << r.b;
}

TEST(StoredInts, PercentOf) {
  // 999999 * 999999 wraps to -729379967 in 32 bits, and a hundredth of that rounds to -7293800.
  const struct {
    int32_t a, b, result;
  } rows[] = {
      {100, 33, 33},
      {15, 33, 5},  // 4.95 rounds to 5
      {33, -15, -5},
      {10, 45, 5},  // 4.5 away from zero
      {-10, 45, -5},
      {0, 50, 0},
      {999999, 999999, -7293800},  // the 32-bit product wraps
      {INT_MIN, -1, -21474836},
  };
  for (const auto& r : rows) EXPECT_EQ(PercentOf(r.a, r.b), r.result) << r.a << " % " << r.b;
}

TEST(StoredInts, WrapsAtTheWidth) {
  EXPECT_EQ(WrapMul32(65536, 65536), 0);
  EXPECT_EQ(WrapMul32(INT_MIN, -1), INT_MIN);
  // 148 - 256 = -108 in 8 bits.
  EXPECT_EQ(WrapToWidth(148, 8), -108);
  EXPECT_EQ(WrapToWidth(65541, 16), 5);
  EXPECT_EQ(WrapToWidth(int64_t(INT_MAX) + 1, 32), INT_MIN);

  int16_t mark = 100;
  EXPECT_TRUE(OperateStored16(mark, 30000, 3, 0, 119));  // 3000000 wraps to a negative: the maximum
  EXPECT_EQ(mark, 119);
  int8_t id = 1;
  // Operation 4 divides; with a divisor of 0 it reports false and keeps the value.
  EXPECT_FALSE(OperateStored8(id, 0, 4, 0, 99));
  EXPECT_EQ(id, 1);
  int32_t v = INT_MIN;
  EXPECT_TRUE(OperateStored32(v, -1, 4, INT_MIN, INT_MAX));
  EXPECT_EQ(v, INT_MIN);
}

}  // namespace
