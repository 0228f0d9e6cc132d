// Little-endian file bytes written by hand, for layouts that must not depend
// on the registration code they check.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

struct ByteBuilder {
  std::vector<unsigned char> b;
  ByteBuilder& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  ByteBuilder& U16(uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
    return *this;
  }
  ByteBuilder& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  ByteBuilder& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  // A stored string: its size with the terminator, then the bytes and the
  // terminator (an empty string is the size 1 alone).
  ByteBuilder& Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size() + 1));
    if (!s.empty()) {
      b.insert(b.end(), s.begin(), s.end());
      b.push_back(0);
    }
    return *this;
  }
};

}  // namespace kvtest
