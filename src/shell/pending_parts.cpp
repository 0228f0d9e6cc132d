/*
 * A static atomic flag limits the start-up routine's log line to one.
 */
#include "shell/pending_parts.h"

#include <atomic>

#include "core/log.h"

void BuildParamDescriptors() {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "BuildParamDescriptors");
}
