// A list of play objects that a pass may change while it walks it: each
// object is owned by the list at a stable address, an object added during a
// pass joins the list when the outermost pass ends, and one removed during a
// pass is skipped from then on and destroyed when the pass ends. The same
// rule serves every list, so a summon or a removal in the middle of a walk
// can neither invalidate the walk nor be seen half done.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Asks the memory for the first `bytes` of `object` (null: nothing), which a
// walk over scattered objects reaches a few objects later.
inline void AskFor(const void* object, size_t bytes) {
  if (!object) return;
  const char* p = static_cast<const char*>(object);
  for (size_t o = 0; o < bytes; o += 64) __builtin_prefetch(p + o);
}

template <class T>
class cObjectList {
 public:
  cObjectList() = default;
  cObjectList(const cObjectList&) = delete;
  cObjectList& operator=(const cObjectList&) = delete;

  // Walks the live objects in list order.
  class iterator {
   public:
    iterator(const cObjectList* list, size_t at) : m_pList(list), m_nAt(at) { Skip(); }
    T& operator*() const { return *m_pList->m_Objects[m_nAt]; }
    T* operator->() const { return m_pList->m_Objects[m_nAt].get(); }
    iterator& operator++() {
      ++m_nAt;
      Skip();
      return *this;
    }
    bool operator!=(const iterator& other) const { return m_nAt != other.m_nAt; }
    bool operator==(const iterator& other) const { return m_nAt == other.m_nAt; }
    // The object `n` places on, taken out or not, null past the end: one a
    // walk may ask the memory for before it gets there.
    const T* Ahead(size_t n) const {
      const size_t i = m_nAt + n;
      return i < m_pList->m_Objects.size() ? m_pList->m_Objects[i].get() : nullptr;
    }

   private:
    void Skip() {
      // Most walks meet a list with nothing taken out.
      if (m_pList->m_nRemoved == 0) return;
      while (m_nAt < m_pList->m_Objects.size() && m_pList->m_Removed[m_nAt]) ++m_nAt;
    }
    const cObjectList* m_pList;
    size_t m_nAt;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, m_Objects.size()); }

  // Objects that are live now (removed ones left out, pending ones not yet in).
  size_t size() const { return m_Objects.size() - m_nRemoved; }
  bool empty() const { return size() == 0; }
  // Objects added during the pass in progress, still waiting to join.
  size_t PendingCount() const { return m_Pending.size(); }
  // Moves whenever the set of live objects changes (one joins, is removed or
  // all go), so a walker can keep what it found until then.
  uint64_t Changes() const { return m_nChanges; }

  // Takes the object; outside a pass it joins at once, during one when the
  // pass ends. The address stays the same for its whole life.
  T& Add(std::unique_ptr<T> object) {
    T& added = *object;
    if (m_nPasses > 0) {
      m_Pending.push_back(std::move(object));
    } else {
      m_Objects.push_back(std::move(object));
      m_Removed.push_back(false);
      ++m_nChanges;
    }
    return added;
  }

  // Marks a live or pending object for removal; it is destroyed at once
  // outside a pass, at the pass's end during one. `unlink` is called once,
  // before the object goes, to take it out of whatever points at it.
  template <class Unlink>
  void Remove(T& object, Unlink unlink) {
    for (size_t i = 0; i < m_Objects.size(); ++i) {
      if (m_Objects[i].get() != &object || m_Removed[i]) continue;
      m_Removed[i] = true;
      ++m_nRemoved;
      ++m_nChanges;
      unlink(object);
      if (m_nPasses == 0) Apply();
      return;
    }
    for (auto it = m_Pending.begin(); it != m_Pending.end(); ++it) {
      if (it->get() != &object) continue;
      unlink(object);
      m_Pending.erase(it);
      return;
    }
  }

  bool Contains(const T* object) const {
    for (size_t i = 0; i < m_Objects.size(); ++i)
      if (m_Objects[i].get() == object && !m_Removed[i]) return true;
    return false;
  }

  // The live object at position `index`, null past the end.
  T* At(size_t index) const {
    for (T& object : *this)
      if (index-- == 0) return &object;
    return nullptr;
  }

  // Everything goes at once (a new set-up, the scene's end); nothing may walk
  // the list then.
  void Clear() {
    ++m_nChanges;
    m_Objects.clear();
    m_Removed.clear();
    m_nRemoved = 0;
    m_Pending.clear();
  }

  // Held while a pass walks the list; the changes it made apply when the
  // outermost pass ends.
  class cPass {
   public:
    explicit cPass(cObjectList& list) : m_List(list) { ++m_List.m_nPasses; }
    ~cPass() {
      if (--m_List.m_nPasses == 0) m_List.Apply();
    }
    cPass(const cPass&) = delete;
    cPass& operator=(const cPass&) = delete;

   private:
    cObjectList& m_List;
  };

 private:
  // A pass that removed and added nothing leaves the list, and its Changes, as they were.
  void Apply() {
    if (m_nRemoved == 0 && m_Pending.empty()) return;
    ++m_nChanges;
    size_t kept = 0;
    for (size_t i = 0; i < m_Objects.size(); ++i) {
      if (m_Removed[i]) continue;
      m_Objects[kept] = std::move(m_Objects[i]);
      m_Removed[kept] = false;
      ++kept;
    }
    m_Objects.resize(kept);
    m_Removed.resize(kept);
    m_nRemoved = 0;
    for (auto& object : m_Pending) {
      m_Objects.push_back(std::move(object));
      m_Removed.push_back(false);
    }
    m_Pending.clear();
  }

  std::vector<std::unique_ptr<T>> m_Objects;
  std::vector<bool> m_Removed;
  std::vector<std::unique_ptr<T>> m_Pending;
  size_t m_nRemoved = 0;  // marked in m_Removed, not yet swept out
  int m_nPasses = 0;
  uint64_t m_nChanges = 1;
};
