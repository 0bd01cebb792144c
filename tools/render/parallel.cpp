/*
 * Hands the indices 0 to count-1 to a pool of threads while the calling thread reports progress
 * and waits. Workers draw from a shared counter and, under the mutex, update the totals that the
 * caller sleeps on. The first exception, from a task or from progress, stops the others and is
 * rethrown after all threads are joined.
 */
#include "parallel.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Render {

std::size_t runInParallel(std::size_t count, unsigned threads, const std::atomic<bool>& stop, const Task& task,
                          const std::function<void(std::size_t completed)>& progress)
{
  if (count == 0)
    return 0;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by mutex.
  std::size_t completed = 0;
  // At least one thread and no more than there are indices: 0 threads become 1, and 8 threads for
  // 3 indices become 3.
  std::size_t running = std::min<std::size_t>(std::max(threads, 1u), count);
  std::exception_ptr failure;

  // With mutex held: the first failure is the one reported, and every task stops.
  auto recordFailure = [&](std::exception_ptr error) {
    if (!failure)
      failure = error;
    failed.store(true, std::memory_order_relaxed);
  };
  const KeepGoing keepGoing = [&] {
    return !failed.load(std::memory_order_relaxed) && !stop.load(std::memory_order_relaxed);
  };
  auto work = [&] {
    try {
      while (keepGoing()) {
        std::size_t index = next.fetch_add(1);
        // A task that returns false ends its own thread uncounted; the other threads carry on.
        if (index >= count || !task(index, keepGoing))
          break;
        std::lock_guard<std::mutex> lock(mutex);
        ++completed;
        changed.notify_one();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      recordFailure(std::current_exception());
    }
    std::lock_guard<std::mutex> lock(mutex);
    --running;
    changed.notify_one();
  };

  std::vector<std::thread> pool;
  const std::size_t wanted = running;
  for (std::size_t started = 0; started < wanted; ++started) {
    try {
      pool.emplace_back(work);
    } catch (...) {
      // Fewer threads than asked for still finish the run; none at all cannot.
      std::lock_guard<std::mutex> lock(mutex);
      // Takes off the threads that never started, or the wait below would not end: if the fourth
      // of 8 fails, started is 3 and 5 are removed.
      running -= wanted - started;
      if (pool.empty())
        throw;
      break;
    }
  }

  std::unique_lock<std::mutex> lock(mutex);
  std::size_t shown = 0;
  for (bool first = true;; first = false) {
    if (first || completed != shown) {
      shown = completed;
      // Released so that slow output does not hold up the workers.
      lock.unlock();
      // The threads are joined whatever happens here.
      std::exception_ptr progressFailure;
      try {
        progress(shown);
      } catch (...) {
        progressFailure = std::current_exception();
      }
      lock.lock();
      if (progressFailure)
        recordFailure(progressFailure);
      // Checks again before waiting, since a notification sent during progress woke nobody.
      continue;
    }
    if (running == 0)
      break;
    changed.wait(lock);
  }
  lock.unlock();
  for (auto& thread : pool)
    thread.join();
  if (failure)
    std::rethrow_exception(failure);
  return shown;
}

} // namespace Render
