// Hand-built record bodies and a round trip through a data file, for the
// flow and command tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "support/temp_dir.h"

namespace flowtest {

using ByteVec = std::vector<unsigned char>;

// Little-endian byte builder.
class Body {
 public:
  Body& u8(int v) {
    b_.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  Body& u16(int v) { return Put(static_cast<uint16_t>(v)); }
  Body& u32(uint32_t v) { return Put(v); }
  Body& i32(int32_t v) { return Put(v); }
  Body& f64(double v) { return Put(v); }
  // A value of `width` bytes (8 is a double).
  Body& value(int width, double v) {
    switch (width) {
      case 1:
        return u8(static_cast<int>(v));
      case 2:
        return u16(static_cast<int>(v));
      case 4:
        return i32(static_cast<int32_t>(v));
      default:
        return f64(v);
    }
  }
  Body& str(const std::string& s) {
    u32(static_cast<uint32_t>(s.size() + 1));
    if (!s.empty()) {
      b_.insert(b_.end(), s.begin(), s.end());
      b_.push_back(0);
    }
    return *this;
  }
  Body& bytes(const ByteVec& v) {
    b_.insert(b_.end(), v.begin(), v.end());
    return *this;
  }
  Body& bytes(const Body& other) { return bytes(other.b_); }
  const ByteVec& get() const { return b_; }

 private:
  template <typename T>
  Body& Put(T v) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b_.insert(b_.end(), raw, raw + sizeof(T));
    return *this;
  }
  ByteVec b_;
};

// Writes `version` and `body` as a data file, opens it for reading (which
// sets g_FileVersion) and hands the file to `read`. Returns whether the file
// closed undamaged; `left` gets the bytes the reader did not consume.
inline bool ReadBody(const kvtest::TempDir& dir, uint32_t version, const ByteVec& body,
                     const std::function<void(cDataFile*)>& read, uint64_t* left = nullptr) {
  Body all;
  all.u32(version).bytes(body);
  const std::string path = dir.File("body.dat");
  kvtest::WriteBytes(path, all.get());
  cDataFile* file = OpenDataFileRead(path);
  if (!file) return false;
  read(file);
  if (left) *left = file->Remaining();
  return CloseDataFile(file);
}

// The body that `write` produces (the file's version head taken off).
inline ByteVec WrittenBody(const kvtest::TempDir& dir, const std::function<void(cDataFile*)>& write) {
  const std::string path = dir.File("out.dat");
  cDataFile* file = OpenDataFileWrite(path);
  if (!file) return {};
  write(file);
  if (!CloseDataFile(file)) return {};
  ByteVec all = kvtest::ReadBytes(path);
  return ByteVec(all.begin() + 4, all.end());
}

}  // namespace flowtest
