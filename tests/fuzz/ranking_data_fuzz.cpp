// Ranking files ("rkg").
#include "fuzz_support.h"
#include "project/ranking_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  cRankingData r;
  kvfuzz::LoadFromBytes(r, data, size);
  // Taken by reference, so the entries inserted here are part of the record saved below.
  for (auto& list : r.m_Lists) {
    list.FindInsertPos(100);
    list.Insert("abc", 100);
  }
  kvfuzz::SaveToMemory(r);
  return 0;
}
