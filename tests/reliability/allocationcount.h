// Counts the allocations that the current thread makes through operator new while a count is
// open, so that a test can show a path to be allocation-free.
#pragma once

#include <cstddef>

namespace Reliability {

class AllocationCount {
public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  // Allocations on this thread since the count opened.
  size_t operator()() const;
};

} // namespace Reliability
