// A fast 64-bit hash of a byte stream, fed in pieces of any size: the same
// bytes give the same value whatever the pieces, on every machine. Frames and
// play state are hashed with it every frame, so it runs at memory speed.
#pragma once
#include <cstddef>
#include <cstdint>

class cWideHash {
 public:
  cWideHash();
  void Update(const void* data, size_t n);
  uint64_t Digest() const;

 private:
  alignas(64) unsigned char m_State[640];
};

// The hash of one buffer, equal to one Update of it.
uint64_t WideHash(const void* data, size_t n);
