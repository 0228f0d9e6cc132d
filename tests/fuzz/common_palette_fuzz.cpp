// "data\CommonPalette.cplt4".
#include "fuzz_support.h"
#include "project/common_palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  cCommonPalette p;
  kvfuzz::LoadFromBytes(p, data, size);
  // LoadFromBytes has already drained its own messages; the drain below is for what Validate may
  // queue.
  p.Validate();
  kvfuzz::DrainMessages();
  kvfuzz::SaveToMemory(p);
  return 0;
}
