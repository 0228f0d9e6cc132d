// Stage files ("data\stg4\*.stg4_NNN"), also the stage part of a replay.
#include <memory>

#include "fuzz_support.h"
#include "project/stage_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  auto stage = std::make_unique<cStageData>();
  kvfuzz::LoadFromBytes(*stage, data, size);
  stage->FindHeroChara();
  kvfuzz::DrainMessages();
  kvfuzz::SaveToMemory(*stage);
  return 0;
}
