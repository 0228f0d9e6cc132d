// The summon formations come with the shot formations: until then nothing
// is placed, said once each.
#include "play/summon_patterns.h"

#include <atomic>

#include "core/log.h"

void SummonBlockPattern(cCharaBase&, cCommandInstance&, const cEdShot&) {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "SummonBlockPattern");
}

void SummonCharaPattern(cCharaBase&, cCommandInstance&, const cEdShot&) {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "SummonCharaPattern");
}

void SummonItemPattern(cCharaBase&, cCommandInstance&, const cEdShot&) {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "SummonItemPattern");
}
