// The hash of play's simulation state, fed by each class from the list of its
// state members that it keeps beside the members themselves (a HashState
// template). Only values go in, never addresses, so equal runs hash equal
// wherever their objects were allocated.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <type_traits>
#include <vector>

class cStateHash {
 public:
  template <class... T>
  void operator()(const T&... values) {
    (Add(values), ...);
  }
  uint64_t Value() const { return m_nHash; }

 private:
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
      m_nHash ^= p[i];
      m_nHash *= 1099511628211ull;
    }
  }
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

  uint64_t m_nHash = 14695981039346656037ull;
};
