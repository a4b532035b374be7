/*
 * Replaces the program's global operator new and delete, and with KESVO_COUNT_MALLOC the malloc
 * family too, by versions that add to per-thread counters while a scope is open. The counters only
 * grow: a scope notes their values when it opens and reports the difference, so nothing is reset
 * and an inner scope's allocations show in the outer one as well. Plain blocks come from malloc
 * and go back through free, while over-aligned ones have their own pair of functions.
 */
#include "testing/AllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>
#if defined(_WIN32)
#include <malloc.h>
#endif

namespace {
thread_local bool counting = false;
thread_local long news = 0;
thread_local long mallocs = 0;

void* Allocate(std::size_t size) {
  if (counting) ++news;
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (counting) ++news;
  void* p = nullptr;
  // posix_memalign refuses an alignment below the size of a pointer: where pointers take 8 bytes,
  // a request for 4 is raised to 8.
  const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
#if defined(_WIN32)
  // The Windows C runtime has no posix_memalign; its aligned blocks are
  // released with _aligned_free.
  p = _aligned_malloc(size ? size : 1, align);
  if (!p) throw std::bad_alloc();
#else
  if (posix_memalign(&p, align, size ? size : 1) != 0) throw std::bad_alloc();
#endif
  return p;
}

void FreeAligned(void* p) noexcept {
#if defined(_WIN32)
  _aligned_free(p);
#else
  std::free(p);
#endif
}

// The nothrow forms must report failure as null, so the exception stops here; the failed call has
// been counted all the same.
void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }

#if defined(KESVO_COUNT_MALLOC)
// The C library's own allocator, which these replacements forward to.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void __libc_free(void*);

namespace {
// Runs inside malloc itself, so it must not allocate: that would call it again without end.
inline void NoteMalloc() {
  if (counting) ++mallocs;
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
  NoteMalloc();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  NoteMalloc();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  // Counts one per call, whether the block grows, shrinks or stays in place.
  NoteMalloc();
  return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
  NoteMalloc();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  NoteMalloc();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  NoteMalloc();
  void* p = __libc_memalign(alignment, n);
  // Failure is told by the return value, and the caller's pointer stays untouched.
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }
}
#endif

AllocationCount::AllocationCount()
    : newsAtStart_(news), mallocsAtStart_(mallocs), outer_(counting) {
  counting = true;
}
// Puts back the earlier state instead of clearing it, so closing an inner scope leaves the outer
// one counting. Scopes must therefore close in reverse order, on the thread that opened them.
AllocationCount::~AllocationCount() { counting = outer_; }
bool AllocationCount::CountsMalloc() {
#if defined(KESVO_COUNT_MALLOC)
  return true;
#else
  return false;
#endif
}
long AllocationCount::News() const { return news - newsAtStart_; }
long AllocationCount::Mallocs() const { return CountsMalloc() ? mallocs - mallocsAtStart_ : -1; }
// Picks one counter instead of adding both, since operator new reaches malloc: a single plain new
// raises each by one and must count once.
long AllocationCount::Count() const { return CountsMalloc() ? Mallocs() : News(); }
