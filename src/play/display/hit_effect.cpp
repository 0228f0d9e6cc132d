// Hit effects: not built yet; none is spawned, said once.
#include "play/display/hit_effect.h"

#include <atomic>

#include "core/log.h"

void AddHitEffect(cGameScene&, int32_t, const cRectD&, const cRectD&, double) {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "AddHitEffect");
}
