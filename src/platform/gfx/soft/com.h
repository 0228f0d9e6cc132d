// Result codes and the reference-counted base of the emulated device objects.
// The codes keep the numeric values the graphics library compares against.
#pragma once
#include <atomic>
#include <cstdint>

namespace soft {

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = int32_t(0x80004005u);
constexpr HRESULT E_NOTIMPL = int32_t(0x80004001u);
constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);

inline bool Failed(HRESULT hr) { return hr < 0; }
inline bool Succeeded(HRESULT hr) { return hr >= 0; }

// Objects are created with one reference; Release returns the count left and
// deletes the object at zero.
class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  virtual uint32_t AddRef() { return refs_.fetch_add(1) + 1; }
  virtual uint32_t Release() {
    uint32_t left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }
  uint32_t refCount() const { return refs_.load(); }

 protected:
  virtual ~RefCounted() = default;

 private:
  std::atomic<uint32_t> refs_{1};
};

template <class T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace soft
