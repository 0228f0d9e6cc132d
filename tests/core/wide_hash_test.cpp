// The wide hash: the value depends on the bytes alone, not on how they were
// cut into pieces, and a changed byte anywhere changes it.
#include "core/wide_hash.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 131 + (i >> 7));
  return v;
}

TEST(WideHash, PiecesGiveTheValueOfTheWhole) {
  // Sizes around the hash's internal block and stripe lengths.
  for (size_t n : {0u, 1u, 3u, 16u, 17u, 128u, 129u, 240u, 241u, 1024u, 1025u, 70000u}) {
    const std::vector<uint8_t> data = Bytes(n);
    const uint64_t whole = WideHash(data.data(), data.size());
    for (size_t piece : {1u, 7u, 64u, 255u, 4096u}) {
      cWideHash h;
      for (size_t at = 0; at < n; at += piece) h.Update(data.data() + at, std::min(piece, n - at));
      EXPECT_EQ(h.Digest(), whole) << n << " bytes in pieces of " << piece;
    }
    // A copy carries on from where the original stood.
    cWideHash first;
    first.Update(data.data(), n / 2);
    cWideHash copy = first;
    copy.Update(data.data() + n / 2, n - n / 2);
    EXPECT_EQ(copy.Digest(), whole) << n;
  }
}

TEST(WideHash, EveryByteCounts) {
  std::vector<uint8_t> data = Bytes(3000);
  const uint64_t base = WideHash(data.data(), data.size());
  for (size_t at : {0u, 1u, 999u, 2047u, 2999u}) {
    data[at] ^= 1;
    EXPECT_NE(WideHash(data.data(), data.size()), base) << at;
    data[at] ^= 1;
  }
  EXPECT_NE(WideHash(data.data(), data.size() - 1), base);
}

}  // namespace
