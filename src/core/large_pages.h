// Large runs of memory that a load fills once and reads through once (a big
// stage's file bytes and its placed blocks). Their pages are asked to be
// large ones: in 4 KiB pages every 4 KiB walked costs an address translation
// miss, and under a hypervisor each of those is a walk of two page tables.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <memory>

// The size of one large page and the least run worth asking for.
inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// Asks for large pages on the whole large pages inside [at, at + bytes); a
// run that holds none is left alone. Only advice: pages already touched stay
// as they are, and a system without large pages ignores it.
void AdviseLargePages(const void* at, size_t bytes);

struct cFreeBytes {
  void operator()(char* p) const { std::free(p); }
};
using LargeBytes = std::unique_ptr<char[], cFreeBytes>;

// `bytes` bytes, not zero-filled; a run of a large page or more starts on a
// large page and is advised (AdviseLargePages) before anything touches it.
// Throws std::bad_alloc when there is no memory.
LargeBytes AllocateLargeBytes(size_t bytes);
