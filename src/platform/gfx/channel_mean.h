// The mean of up to `count` channel values (each 0..255) as an integer
// division gives it, by a multiply for the small counts of a mosaic block.
//
// For a count c and a sum s ≤ 255 c, (s * ceil(2^32 / c)) >> 32 is s / c:
// writing ceil(2^32 / c) = (2^32 + e) / c with e < c, the product exceeds
// s / c by s e / (c 2^32), which stays under 1 / c (the least distance from
// s / c up to the next integer) while 255 c (c - 1) < 2^32, so up to c = 4104.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

class cChannelMean {
 public:
  static constexpr uint64_t kMaxTableCount = 4096;

  // Counts up to maxCount are to come (larger ones divide).
  explicit cChannelMean(uint64_t maxCount) : m_reciprocals(size_t(std::min(maxCount, kMaxTableCount)) + 1) {
    for (size_t c = 1; c < m_reciprocals.size(); ++c) m_reciprocals[c] = ((uint64_t(1) << 32) + c - 1) / c;
  }

  // sum ≤ 255 count, count ≥ 1.
  uint32_t operator()(uint64_t sum, uint64_t count) const {
    if (count < m_reciprocals.size()) return uint32_t((sum * m_reciprocals[size_t(count)]) >> 32);
    return uint32_t(sum / count);
  }

 private:
  std::vector<uint64_t> m_reciprocals;
};
