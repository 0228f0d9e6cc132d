// The hash of play's simulation state, fed by each class from the list of its
// state members that it keeps beside the members themselves (a HashState
// template). Only values go in, never addresses, so equal runs hash equal
// wherever their objects were allocated.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <type_traits>
#include <vector>

#include "core/wide_hash.h"

// Values are gathered into a buffer and hashed a buffer at a time: most are a
// few bytes, far too small to hash one by one.
class cStateHash {
 public:
  template <class... T>
  void operator()(const T&... values) {
    (Add(values), ...);
  }
  uint64_t Value() const {
    cWideHash h = m_Hash;
    h.Update(m_Buffer, m_nUsed);
    return h.Digest();
  }
  // Raw bytes, as the values' own bytes would go in (for packed runs of
  // values such as the block map's cells).
  void Bytes(const void* data, size_t n) {
    // An empty run (an empty map's cells) may come with no address at all.
    if (n == 0) return;
    if (n > sizeof m_Buffer - m_nUsed) {
      m_Hash.Update(m_Buffer, m_nUsed);
      m_nUsed = 0;
      if (n >= sizeof m_Buffer) {
        m_Hash.Update(data, n);
        return;
      }
    }
    std::memcpy(m_Buffer + m_nUsed, data, n);
    m_nUsed += n;
  }

 private:
  template <class T>
  void Add(const T& v) {
    if constexpr (std::is_arithmetic_v<T>) {
      Bytes(&v, sizeof v);
    } else {
      v.HashState(*this);
    }
  }
  void Add(const std::string& s) {
    Add(static_cast<uint64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  // A sequence: its length, then each element.
  template <class T>
  void Add(const std::vector<T>& v) {
    Add(static_cast<uint64_t>(v.size()));
    for (const T& x : v) Add(x);
  }

  cWideHash m_Hash;
  size_t m_nUsed = 0;
  uint8_t m_Buffer[8192];
};
