// The inheritance flags list against a byte vector doing the same, across the
// change between flags held in place and on the heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "project/inherit_flags.h"

namespace {

// Each flag its own value, so that a flag moved or lost shows.
void Number(cInheritFlags& flags, std::vector<uint8_t>& model) {
  for (size_t i = 0; i < model.size(); ++i) flags[i] = model[i] = static_cast<uint8_t>(i + 1);
}

TEST(InheritFlagsTest, ResizesKeepTheFirstFlagsAndFillTheRestOnEitherSide) {
  // 11 (a block) and 12 in place, 13 and 37 (a character) on the heap.
  const struct {
    size_t from, to;
    uint8_t fill;
  } cases[] = {
      {0, 11, 0},  {11, 12, 1}, {12, 13, 1}, {11, 37, 0}, {37, 13, 1}, {37, 5, 0},
      {13, 12, 0}, {5, 0, 0},   {0, 40, 1},  {40, 41, 0}, {12, 11, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    cInheritFlags flags;
    std::vector<uint8_t> model;
    flags.resize(c.from);
    model.resize(c.from);
    Number(flags, model);
    flags.resize(c.to, c.fill);
    model.resize(c.to, c.fill);
    EXPECT_EQ(flags, model);
    EXPECT_EQ(flags.end() - flags.begin(), static_cast<std::ptrdiff_t>(c.to));
    flags.assign(c.from, 7);
    model.assign(c.from, 7);
    EXPECT_EQ(flags, model);
  }
}

TEST(InheritFlagsTest, CopiesAndMovesAreTheirOwnOnEitherSide) {
  for (size_t count : {size_t{3}, size_t{37}}) {
    SCOPED_TRACE(count);
    cInheritFlags source;
    std::vector<uint8_t> model(count);
    source.resize(count);
    Number(source, model);

    cInheritFlags copy(source);
    copy[0] = 99;
    EXPECT_EQ(source, model);

    // Onto a list of the same length, a shorter and a longer one.
    for (size_t before : {count, size_t{1}, size_t{50}}) {
      cInheritFlags target(before, 5);
      target = source;
      EXPECT_EQ(target, model);
      target[count - 1] = 0;
      EXPECT_EQ(source, model);
    }

    cInheritFlags moved(std::move(copy));
    EXPECT_EQ(moved[0], 99);
    EXPECT_TRUE(copy.empty());
    cInheritFlags assigned(20, 1);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.size(), count);
    EXPECT_TRUE(moved.empty());
    assigned = assigned;  // onto itself: kept
    EXPECT_EQ(assigned[0], 99);
  }
}

}  // namespace
