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

// The project mkproject makes from its command-line words, the folder
// ("game" in dir) put first. Empty, the reason in *error, when the words do
// not parse or the project cannot be made.
inline std::string MakeFixtureFromArgs(const TempDir& dir, std::vector<std::string> args,
                                       std::string* error) {
  args.insert(args.begin(), dir.File("game"));
  mkproject::ProjectOptions options;
  std::string root;
  if (!mkproject::ParseProjectOptions(args, &options, &root, error)) return std::string();
  mkproject::ProjectReport report;
  if (!mkproject::MakeProject(root, options, &report)) {
    *error = report.error;
    return std::string();
  }
  return root;
}

inline uint32_t WordAt(const std::vector<unsigned char>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace kvtest
