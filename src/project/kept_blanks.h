// The blanks that list readers start their elements from, and the usual
// shapes they test the elements' bodies against, made once and kept for the
// next read instead of being made again by every read of every list.
//
// A blank depends on the version records register for and on whether they
// read by plans; a usual shape on those and on the version of the file being
// read. Each is kept with what it was made for and made again, as a first
// read would make it, when any of that differs. Kept per thread: the loader
// and the window's thread read files each for itself, and the file version
// is the thread's own.
#pragma once
#include <cstdint>
#include <memory>

#include "core/data_record.h"

namespace kept_blanks {

struct cMadeFor {
  int32_t dataVersion = 0;
  uint32_t fileVersion = 0;
  bool plans = false;
  bool operator==(const cMadeFor&) const = default;
};

// What a blank is made for (the file version plays no part in it).
inline cMadeFor BlankMadeFor() {
  return {g_DataVersion, 0, record_plan::g_bUsePlans.load(std::memory_order_relaxed)};
}

// What a usual shape is made for.
inline cMadeFor ShapeMadeFor() {
  return {g_DataVersion, g_FileVersion, record_plan::g_bUsePlans.load(std::memory_order_relaxed)};
}

// `T()` as it stands now; with `reset`, `T()` after its Reset().
template <typename T, bool reset = false>
const T& Blank() {
  struct Kept {
    cMadeFor madeFor;
    std::unique_ptr<T> blank;
  };
  thread_local Kept kept;
  const cMadeFor now = BlankMadeFor();
  if (!kept.blank || !(kept.madeFor == now)) {
    auto made = std::make_unique<T>();
    if constexpr (reset) made->Reset();
    kept.blank = std::move(made);
    kept.madeFor = now;
  }
  return *kept.blank;
}

// `T::UsualShape()` as it stands now.
template <typename T>
const record_plan::Usual& UsualShape() {
  struct Kept {
    bool made = false;
    cMadeFor madeFor;
    record_plan::Usual usual;
  };
  thread_local Kept kept;
  const cMadeFor now = ShapeMadeFor();
  if (!kept.made || !(kept.madeFor == now)) {
    kept.usual = T::UsualShape();
    kept.madeFor = now;
    kept.made = true;
  }
  return kept.usual;
}

// The kind's usual shape, or none for a kind that has no usual read.
template <typename T>
record_plan::Usual UsualShapeOf() {
  if constexpr (requires { T::UsualShape(); })
    return UsualShape<T>();
  else
    return {};
}

}  // namespace kept_blanks
