/*
 * Hands out big buffers aligned to large pages and advised as such, and smaller ones from plain
 * malloc; free releases both kinds, so one deleter serves.
 */
#include "core/large_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

void AdviseLargePages(const void* at, size_t bytes) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(at);
  if (bytes < kLargePageBytes || start > UINTPTR_MAX - bytes) return;
  // Start rounds up and end rounds down: a run from 1 MiB to 7 MiB is advised from 2 to 6 MiB.
  const uintptr_t first = (start + kLargePageBytes - 1) & ~uintptr_t{kLargePageBytes - 1};
  const uintptr_t last = (start + bytes) & ~uintptr_t{kLargePageBytes - 1};
  if (first >= last) return;
  // Advice only: a refusal (no large pages here) changes nothing.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

LargeBytes AllocateLargeBytes(size_t bytes) {
  void* p = nullptr;
  if (bytes >= kLargePageBytes) {
    if (posix_memalign(&p, kLargePageBytes, bytes) != 0) p = nullptr;
    if (p) AdviseLargePages(p, bytes);
  } else {
    p = std::malloc(bytes ? bytes : 1);
  }
  if (!p) throw std::bad_alloc();
  return LargeBytes(static_cast<char*>(p));
}
