/*
 * Replaces the C library's allocation functions with versions that count a call while a scope is
 * open on the calling thread, then forward to the library's own allocator. Forwarding uses the
 * __libc_ names because calling malloc here would re-enter the replacement. A scope reports the
 * counter's growth since it opened, so freeing a block never lowers the result.
 */
#include "tests/AllocationCounter.h"

#include <cerrno>
#include <cstddef>

// The C library's own allocator, which these replacements forward to.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void __libc_free(void*);

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;

inline void Note() {
  if (counting) ++allocations;
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
  Note();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  Note();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  Note();
  return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
  Note();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  Note();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  Note();
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }
}

AllocationCount::AllocationCount() : start_(allocations), outer_(counting) { counting = true; }
// With nested scopes, the inner one's end leaves counting on for the outer.
AllocationCount::~AllocationCount() { counting = outer_; }
long AllocationCount::Count() const { return allocations - start_; }
