// Fixtures of the database tests: records written at an older file version,
// read back through the readers, and a project folder for the set.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "project/database_set.h"
#include "support/temp_dir.h"
#include "support/version_scope.h"

namespace db_test {

using Bytes = std::vector<unsigned char>;

using kvtest::VersionScope;

// Writes one record as a single-record file of the given version and gives
// its bytes (the 4-byte version head included).
template <typename R>
Bytes SaveRecordAt(R& record, int32_t version, const std::string& path) {
  {
    VersionScope scope(version);
    EXPECT_TRUE(record.SaveFile(path));
  }
  return kvtest::ReadBytes(path);
}

// Writes `record` at `version`, then loads the file over `target`.
template <typename R>
bool RoundTrip(R& record, int32_t version, R& target) {
  kvtest::TempDir dir;
  std::string path = dir.File("record.dat");
  SaveRecordAt(record, version, path);
  return target.LoadFile(path);
}

inline uint32_t U32At(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A current folder with "data\database" in it, for the set's loader.
class ProjectDir {
 public:
  ProjectDir() : chdir_(dir_.path()) {
    std::error_code ec;
    std::filesystem::create_directories(dir_.File("data/database"), ec);
    EXPECT_FALSE(ec);
  }
  const kvtest::TempDir& dir() const { return dir_; }

 private:
  kvtest::TempDir dir_;
  kvtest::ScopedChdir chdir_;
};

}  // namespace db_test
