/*
 * Wraps the xxHash XXH3 64-bit streaming state in a plain byte array, so that users of the class
 * need not include the library.
 */
#include "core/wide_hash.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <new>

namespace {

XXH3_state_t* State(unsigned char* bytes) { return std::launder(reinterpret_cast<XXH3_state_t*>(bytes)); }
const XXH3_state_t* State(const unsigned char* bytes) {
  return std::launder(reinterpret_cast<const XXH3_state_t*>(bytes));
}

}  // namespace

cWideHash::cWideHash() {
  // A library whose state outgrows the header's array stops the build here instead of overrunning
  // memory.
  static_assert(sizeof(XXH3_state_t) <= sizeof m_State && alignof(XXH3_state_t) <= 64);
  new (m_State) XXH3_state_t;
  XXH3_64bits_reset(State(m_State));
}

void cWideHash::Update(const void* data, size_t n) {
  if (n) XXH3_64bits_update(State(m_State), data, n);
}

uint64_t cWideHash::Digest() const { return XXH3_64bits_digest(State(m_State)); }

uint64_t WideHash(const void* data, size_t n) { return XXH3_64bits(data, n); }
