// "user_data\Option.dat".
#include "fuzz_support.h"
#include "project/option_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  cOptionData o;
  kvfuzz::LoadFromBytes(o, data, size);
  // The values index tables: they must have come back inside their ranges.
  if (o.m_nPalette < 0 || o.m_nPalette > kOptionPaletteMax || o.m_nVolume < 0 ||
      o.m_nVolume > kOptionVolumeMax || o.m_nRankingMode < 0 || o.m_nRankingMode > kOptionRankingModeMax ||
      o.m_bMusic < 0 || o.m_bMusic > 1)
    __builtin_trap();
  kvfuzz::SaveToMemory(o);
  return 0;
}
