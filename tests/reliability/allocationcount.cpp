// Replaces the global allocation functions of the test program with counting ones that hand the
// work to malloc and free.
#include "allocationcount.h"

#include <cstdlib>
#include <new>

namespace {

// Flag and tally exist once per thread, so allocations by other threads stay out of the count.
thread_local bool counting = false;
thread_local size_t allocations = 0;

// Returns null on failure and leaves the reaction to the caller. A request counts even when it
// fails. Alignment 0 asks for malloc's own.
void* allocate(std::size_t size, std::size_t alignment = 0)
{
  if (counting) ++allocations;
  // malloc(0) may return null, which callers would take for failure.
  if (size == 0) size = 1;
  void* memory = nullptr;
  // malloc already satisfies max_align_t. The pointer is set back to null on failure because
  // posix_memalign need not leave it so.
  if (alignment > alignof(std::max_align_t)) {
    if (posix_memalign(&memory, alignment, size) != 0) memory = nullptr;
  } else {
    memory = std::malloc(size);
  }
  return memory;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = 0)
{
  void* memory = allocate(size, alignment);
  if (!memory) throw std::bad_alloc();
  return memory;
}

} // namespace

namespace Reliability {

// Restarts the thread's single tally, and the destructor stops it, so counts on one thread must
// not overlap. Create and destroy the object on the same thread.
AllocationCount::AllocationCount()
{
  allocations = 0;
  counting = true;
}

AllocationCount::~AllocationCount() { counting = false; }

size_t AllocationCount::operator()() const { return allocations; }

} // namespace Reliability

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
// The nothrow forms pass null on; an exception leaving a noexcept function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
// Over-aligned types arrive through the align_val_t forms, which must count too.
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return allocateOrThrow(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return allocateOrThrow(size, std::size_t(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return allocate(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return allocate(size, std::size_t(alignment));
}

// Every delete ends in free, which accepts memory from malloc and posix_memalign alike, so size
// and alignment go unused. An allocation path with another source would break this pairing.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
  std::free(memory);
}
