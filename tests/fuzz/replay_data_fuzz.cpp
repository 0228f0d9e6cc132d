// The input log inside a replay file.
#include "fuzz_support.h"
#include "project/replay_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  cReplayData r;
  kvfuzz::LoadFromBytes(r, data, size);
  if (!r.IsConsistent()) __builtin_trap();
  // Playback moves on every frame: a log of n runs ends within the frames it
  // holds, and at least one word is used up per run.
  uint16_t d = 0, b = 0;
  for (int frame = 0; frame < 4096 && r.PlayFrame(&d, &b) == 0; ++frame) {
  }
  r.RecordFrame(d, b);
  kvfuzz::SaveToMemory(r);
  return 0;
}
