// Item application: not built yet; it applies nothing and says so once.
#include "play/item_apply.h"

#include <atomic>

#include "core/log.h"

int32_t ApplyHitEffect(cGameScene&, cItem*, cCharaBase*) {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "ApplyHitEffect");
  return 0;
}
