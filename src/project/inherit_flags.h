// The inheritance flags of a palette entry: one byte per attribute group, as
// many as the file stored. A block's eleven are held in the entry itself, so
// that a placed block (most of a large stage) needs no heap block of its own
// and a list of them stays one run of memory; a longer list (a character's
// 37) is held on the heap. The list behaves as a byte vector.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class cInheritFlags {
 public:
  using value_type = uint8_t;
  using size_type = size_t;
  using iterator = uint8_t*;
  using const_iterator = const uint8_t*;
  using reference = uint8_t&;
  using const_reference = const uint8_t&;

  // The most flags held in place.
  static constexpr size_t kInPlace = 12;

  cInheritFlags() = default;
  cInheritFlags(size_t count, uint8_t value) { assign(count, value); }
  cInheritFlags(const cInheritFlags& other) { CopyFrom(other); }
  cInheritFlags(cInheritFlags&& other) noexcept : m_nSize(other.m_nSize) {
    std::memcpy(m_Bytes, other.m_Bytes, sizeof m_Bytes);
    other.m_nSize = 0;
  }
  cInheritFlags& operator=(const cInheritFlags& other) {
    if (this != &other) {
      if (m_nSize == other.m_nSize) {
        // The same length (the usual case): copied over, nothing allocated.
        if (m_nSize) std::memcpy(data(), other.data(), m_nSize);
      } else {
        Free();
        CopyFrom(other);
      }
    }
    return *this;
  }
  cInheritFlags& operator=(cInheritFlags&& other) noexcept {
    if (this != &other) {
      Free();
      std::memcpy(m_Bytes, other.m_Bytes, sizeof m_Bytes);
      m_nSize = other.m_nSize;
      other.m_nSize = 0;
    }
    return *this;
  }
  ~cInheritFlags() { Free(); }

  size_t size() const { return m_nSize; }
  bool empty() const { return m_nSize == 0; }
  uint8_t* data() { return m_nSize > kInPlace ? Heap() : m_Bytes; }
  const uint8_t* data() const { return m_nSize > kInPlace ? Heap() : m_Bytes; }
  uint8_t* begin() { return data(); }
  uint8_t* end() { return data() + m_nSize; }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + m_nSize; }
  uint8_t& operator[](size_t i) { return data()[i]; }
  const uint8_t& operator[](size_t i) const { return data()[i]; }

  // Keeps the first flags; new ones are `value`.
  void resize(size_t count, uint8_t value = 0) {
    if (count == m_nSize) return;
    const size_t kept = count < m_nSize ? count : m_nSize;
    if (count <= kInPlace && m_nSize <= kInPlace) {
      // In place before and after: nothing moves.
      if (count > kept) std::memset(m_Bytes + kept, value, count - kept);
      m_nSize = static_cast<uint32_t>(count);
      return;
    }
    uint8_t held[kInPlace];
    uint8_t* fresh = count > kInPlace ? new uint8_t[count] : held;
    if (kept) std::memcpy(fresh, data(), kept);
    if (count > kept) std::memset(fresh + kept, value, count - kept);
    Free();
    m_nSize = static_cast<uint32_t>(count);
    if (count > kInPlace)
      SetHeap(fresh);
    else
      std::memcpy(m_Bytes, held, count);
  }
  void assign(size_t count, uint8_t value) {
    resize(count, value);
    if (count) std::memset(data(), value, count);
  }
  void clear() { resize(0); }
  // Made `count` flags long (at most kInPlace), the first of the 16 bytes at
  // `from` the flags, for a list held in place already: the flags and their
  // length are then one 16-byte copy and a store. The bytes past `count` are
  // nobody's.
  void AssignHeld16(const void* from, uint32_t count) {
    static_assert(offsetof(cInheritFlags, m_nSize) == kInPlace && sizeof(m_nSize) + kInPlace == 16);
    std::memcpy(static_cast<void*>(this), from, 16);
    m_nSize = count;
  }

  bool operator==(const cInheritFlags& other) const {
    return m_nSize == other.m_nSize && (m_nSize == 0 || std::memcmp(data(), other.data(), m_nSize) == 0);
  }
  bool operator==(const std::vector<uint8_t>& other) const {
    return m_nSize == other.size() && (m_nSize == 0 || std::memcmp(data(), other.data(), m_nSize) == 0);
  }

 private:
  uint8_t* Heap() const {
    uint8_t* p = nullptr;
    std::memcpy(&p, m_Bytes, sizeof p);
    return p;
  }
  void SetHeap(uint8_t* p) { std::memcpy(m_Bytes, &p, sizeof p); }
  void Free() {
    if (m_nSize > kInPlace) delete[] Heap();
    m_nSize = 0;
  }
  void CopyFrom(const cInheritFlags& other) {
    m_nSize = other.m_nSize;
    if (m_nSize > kInPlace) {
      auto* p = new uint8_t[m_nSize];
      std::memcpy(p, other.Heap(), m_nSize);
      SetHeap(p);
    } else {
      std::memcpy(m_Bytes, other.m_Bytes, sizeof m_Bytes);
    }
  }

  // The flags themselves, or (beyond kInPlace) the address of the heap block
  // holding them. Four-byte aligned, so that the entry around it packs.
  alignas(4) uint8_t m_Bytes[kInPlace] = {};
  uint32_t m_nSize = 0;
};
static_assert(sizeof(cInheritFlags) == 16 && alignof(cInheritFlags) == 4);
static_assert(std::is_standard_layout_v<cInheritFlags>);
static_assert(sizeof(void*) <= cInheritFlags::kInPlace);
