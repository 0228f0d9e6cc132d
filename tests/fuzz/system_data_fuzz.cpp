// "data\System.dat".
#include "fuzz_support.h"
#include "project/system_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  cSystemData s;
  kvfuzz::LoadFromBytes(s, data, size);
  // Counts every mode from 0 to kPlayModeCount - 1 on the loaded values; the results are not
  // needed.
  for (int mode = 0; mode < kPlayModeCount; ++mode) s.CountRankingCategories(mode);
  kvfuzz::SaveToMemory(s);
  return 0;
}
