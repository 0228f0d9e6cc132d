#include "shell/pending_parts.h"

#include <atomic>

#include "core/log.h"

namespace {
void LogOnce(std::atomic<bool>& said, const char* name) {
  if (!said.exchange(true)) LogPrintf("%s : not built yet", name);
}
}  // namespace

void BuildParamDescriptors() {
  static std::atomic<bool> said{false};
  LogOnce(said, "BuildParamDescriptors");
}
