// Save data: story slots, the challenge file and the state inside replays.
#include "fuzz_support.h"
#include "project/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  cSaveData d;
  kvfuzz::LoadFromBytes(d, data, size);
  // What a loaded record is used for right away.
  d.Snapshot();
  d.Restore(false, 0, false);
  d.StepRankingCategory(0, 1);
  cCharaData hero;
  int32_t hp = 0, sp = 0;
  d.RestoreCarriedState(0, hero);
  d.RestoreCarriedExtra(0, &hp, &sp);
  kvfuzz::DrainMessages();
  kvfuzz::SaveToMemory(d);
  return 0;
}
