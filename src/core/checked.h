// Checked element access. A bad index never stops the program on the spot: it
// is logged, the main window is asked to close, and the caller gets a usable
// element so the current step can finish.
#pragma once
#include <algorithm>
#include <cstdint>
#include <list>
#include <vector>

// Logs "err V[%d] ( %d , %d )" (or "err L[...]") and posts WM_CLOSE to g_hWnd;
// while a cBadIndexTrap lives on the calling thread, counts it there instead
// of posting the close.
void ReportBadIndex(char kind, int index, int count, int elementSize);

// The reader of one of the player's own files: a bad index met while it reads
// makes the file damaged, not the program close. Scopes nest; the innermost
// counts.
class cBadIndexTrap {
 public:
  cBadIndexTrap();
  ~cBadIndexTrap();
  cBadIndexTrap(const cBadIndexTrap&) = delete;
  cBadIndexTrap& operator=(const cBadIndexTrap&) = delete;
  int Count() const { return count_; }

 private:
  friend void ReportBadIndex(char kind, int index, int count, int elementSize);
  cBadIndexTrap* outer_;
  int count_ = 0;
};

// The element a failed access serves when there is no first element (and the
// list form's shared fallback): one value-initialised object per type, kept
// for the whole run; what a caller writes into it the next failing caller sees.
template <typename T>
T& CheckedFallback() {
  static T fallback{};
  return fallback;
}

template <typename T, typename A>
T& CheckedAt(std::vector<T, A>& v, int32_t index) {
  if (static_cast<uint32_t>(index) < v.size()) return v[static_cast<size_t>(index)];
  ReportBadIndex('V', index, static_cast<int>(v.size()), static_cast<int>(sizeof(T)));
  if (v.empty()) return CheckedFallback<T>();
  return v[0];
}

template <typename T, typename A>
const T& CheckedAt(const std::vector<T, A>& v, int32_t index) {
  return CheckedAt(const_cast<std::vector<T, A>&>(v), index);
}

template <typename T, typename A>
T& CheckedListAt(std::list<T, A>& l, int32_t index) {
  if (static_cast<uint32_t>(index) < l.size()) {
    auto it = l.begin();
    std::advance(it, index);
    return *it;
  }
  ReportBadIndex('L', index, static_cast<int>(l.size()), static_cast<int>(sizeof(T)));
  return CheckedFallback<T>();
}

template <typename T, typename A>
const T& CheckedListAt(const std::list<T, A>& l, int32_t index) {
  return CheckedListAt(const_cast<std::list<T, A>&>(l), index);
}

template <typename T, typename A>
void FillAll(std::vector<T, A>& v, const T& value) {
  for (int32_t i = 0; i < static_cast<int32_t>(v.size()); ++i) CheckedAt(v, i) = value;
}

template <typename T, typename A>
bool RemovePointer(std::vector<T*, A>& v, const T* p) {
  auto end = std::remove(v.begin(), v.end(), p);
  bool removed = end != v.end();
  v.erase(end, v.end());
  return removed;
}

// Resize-then-assign, element by element (records with their own assignment).
template <typename T, typename A>
void AssignVector(std::vector<T, A>& target, const std::vector<T, A>& source) {
  target.resize(source.size());
  for (size_t i = 0; i < source.size(); ++i) target[i] = source[i];
}

template <typename T, typename A>
void AssignVector(std::vector<std::vector<T>, A>& target, const std::vector<std::vector<T>, A>& source) {
  target.resize(source.size());
  for (size_t i = 0; i < source.size(); ++i) AssignVector(target[i], source[i]);
}

template <typename T, typename A>
void AssignList(std::list<T, A>& target, const std::list<T, A>& source) {
  target.resize(source.size());
  auto t = target.begin();
  for (auto s = source.begin(); s != source.end(); ++s, ++t) *t = *s;
}

template <typename T, typename A>
void AssignList(std::list<std::vector<T>, A>& target, const std::list<std::vector<T>, A>& source) {
  target.resize(source.size());
  auto t = target.begin();
  for (auto s = source.begin(); s != source.end(); ++s, ++t) AssignVector(*t, *s);
}

// Leaves the vector empty and without storage before the old elements go.
template <typename T, typename A>
void ReleaseVector(std::vector<T, A>& v) {
  std::vector<T, A> old;
  old.swap(v);
}
