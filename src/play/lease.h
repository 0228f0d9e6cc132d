#pragma once
#include <memory>
#include <vector>

// One of a pool of `T`s on this thread, kept from one lease to the next so
// that vectors in it keep their room: the passes of every sub-step allocate
// nothing once they have run. A lease taken while another is out (a pass
// run from within a pass) gets one of its own.
template <class T>
class cLease {
 public:
  cLease() {
    auto& pool = Pool();
    if (pool.empty()) {
      m_p = std::make_unique<T>();
    } else {
      m_p = std::move(pool.back());
      pool.pop_back();
    }
  }
  ~cLease() { Pool().push_back(std::move(m_p)); }
  cLease(const cLease&) = delete;
  cLease& operator=(const cLease&) = delete;
  T& operator*() const { return *m_p; }
  T* operator->() const { return m_p.get(); }

 private:
  static std::vector<std::unique_ptr<T>>& Pool() {
    thread_local std::vector<std::unique_ptr<T>> pool;
    return pool;
  }
  std::unique_ptr<T> m_p;
};
