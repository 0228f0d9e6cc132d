/*
 * Logs each distinct name once per process; the lock covers the lookup and the log call together.
 */
#include "flows/flow_stub_log.h"

#include <mutex>
#include <set>
#include <string>

#include "core/log.h"

void LogFlowStubOnce(const char* name) {
  static std::mutex mutex;
  static std::set<std::string> logged;
  std::lock_guard<std::mutex> lock(mutex);
  if (logged.insert(name).second) LogPrintf("flow routine %s does nothing yet", name);
}
