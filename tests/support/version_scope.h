// Records are built at the current version; a file of version V is written
// with g_DataVersion = V so that every nested record writes V's layout. The
// scope puts the version back when it ends.
#pragma once
#include <cstdint>

#include "core/data_record.h"

namespace kvtest {

class VersionScope {
 public:
  explicit VersionScope(int32_t version) : old_(g_DataVersion) { g_DataVersion = version; }
  ~VersionScope() { g_DataVersion = old_; }
  VersionScope(const VersionScope&) = delete;
  VersionScope& operator=(const VersionScope&) = delete;

 private:
  int32_t old_;
};

}  // namespace kvtest
