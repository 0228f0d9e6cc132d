// The shot passes: not built yet; no shot hits anything, said once.
#include "play/shot_hits.h"

#include <atomic>

#include "core/log.h"

int32_t CheckShotHits(cGameScene&) {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "CheckShotHits");
  return 0;
}

void CheckShotClashes(cGameScene&) {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "CheckShotClashes");
}
