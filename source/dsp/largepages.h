// Storage for the engine's large delay-line buffers. Each network's lines take megabytes, and
// every sample reads and writes all of them: with the usual 4 KB pages the processor spends much
// of its time on address translation, so on Linux the buffer starts on a 2 MB boundary and asks
// the kernel for large pages over the whole 2 MB pages it covers (the kernel may refuse; the
// buffer works either way). Smaller buffers are allocated as usual.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace SomeDSP {

template <typename T> struct LargePageAllocator {
  using value_type = T;

  static constexpr size_t largePage = size_t(2) << 20;

  LargePageAllocator() = default;
  template <typename U> LargePageAllocator(const LargePageAllocator<U>&) {}

  T* allocate(size_t count)
  {
    const size_t bytes = count * sizeof(T);
    if (bytes < largePage) return static_cast<T*>(::operator new(bytes));
    void* p = ::operator new(bytes, std::align_val_t(largePage));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    ::madvise(p, bytes / largePage * largePage, MADV_HUGEPAGE);
#endif
    return static_cast<T*>(p);
  }

  void deallocate(T* p, size_t count)
  {
    const size_t bytes = count * sizeof(T);
    if (bytes < largePage)
      ::operator delete(p);
    else
      ::operator delete(p, std::align_val_t(largePage));
  }

  template <typename U> bool operator==(const LargePageAllocator<U>&) const { return true; }
  template <typename U> bool operator!=(const LargePageAllocator<U>&) const { return false; }
};

// Points of delay lines, in large pages where the system gives them.
using LineStorage = std::vector<float, LargePageAllocator<float>>;

} // namespace SomeDSP
