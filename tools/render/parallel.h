// Runs many independent tasks on a few threads, stopping all of them at the first failure or on
// request, and reports completed tasks to the calling thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace Render {

// Asked by a running task between steps: false once the run is stopping.
using KeepGoing = std::function<bool()>;
// One task; returns false when it saw keepGoing turn false and gave up (leaving nothing behind).
using Task = std::function<bool(std::size_t index, const KeepGoing& keepGoing)>;

// Runs task once for each index from 0 to count - 1 on up to threads threads, the indices handed
// out in increasing order. keepGoing turns false once stop is set or a task has thrown; then no
// further task starts. progress(completed) is called on the calling thread whenever the number of
// completed tasks changes. The first exception a task throws is rethrown once every thread has
// ended. Returns the number of completed tasks: count, unless stop ended the run early.
std::size_t runInParallel(std::size_t count, unsigned threads, const std::atomic<bool>& stop, const Task& task,
                          const std::function<void(std::size_t completed)>& progress);

} // namespace Render
