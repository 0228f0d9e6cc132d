// "data\WorldMap.dat".
#include "fuzz_support.h"
#include "project/world_map_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  cWorldMapData m;
  kvfuzz::LoadFromBytes(m, data, size);
  m.Validate();
  // The start position can come straight from the input, so it is looked up only after Validate
  // has run.
  m.CellAt(m.m_nStartX, m.m_nStartY);
  m.FindArea(0, 0);
  WorldMapHasStage(m, "a.");
  kvfuzz::DrainMessages();
  kvfuzz::SaveToMemory(m);
  return 0;
}
