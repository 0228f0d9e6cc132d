// Shared by the tool tests: a generated project in a temporary folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mkproject/make_project.h"
#include "support/temp_dir.h"

namespace kvtest {

// Text compiled as UTF-8 whatever the narrow execution character set is.
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

inline std::string MakeFixture(const TempDir& dir, const mkproject::ProjectOptions& options = {}) {
  mkproject::ProjectReport report;
  const std::string root = dir.File("game");
  if (!mkproject::MakeProject(root, options, &report)) return std::string();
  return root;
}

inline uint32_t WordAt(const std::vector<unsigned char>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace kvtest
