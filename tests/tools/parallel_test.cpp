// Many tasks on a few threads: each runs once, the first failure stops the rest, a stop request
// ends the run early, and completions are reported on the calling thread.
#include "parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Render::KeepGoing;
using Render::runInParallel;

// Holds a task until the run is stopping, as a long render does; returns false as it gives up.
bool waitForTheStop(const KeepGoing& keepGoing)
{
  while (keepGoing())
    std::this_thread::yield();
  return false;
}

TEST(RunInParallel, RunsEveryTaskOnceAndReportsEachCompletionOnTheCallingThread)
{
  std::mutex mutex;
  std::multiset<size_t> ran;
  std::vector<size_t> reported;
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> stop{false};
  size_t completed = runInParallel(
    100, 4, stop,
    [&](size_t index, const KeepGoing&) {
      std::lock_guard<std::mutex> lock(mutex);
      ran.insert(index);
      return true;
    },
    [&](size_t done) {
      EXPECT_EQ(std::this_thread::get_id(), caller);
      reported.push_back(done);
    });
  EXPECT_EQ(completed, 100u);
  ASSERT_EQ(ran.size(), 100u);
  for (size_t index = 0; index < 100; ++index)
    EXPECT_EQ(ran.count(index), 1u) << index;
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), 100u);
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
}

TEST(RunInParallel, FirstFailureStopsTheOtherTasksAndIsRethrown)
{
  constexpr unsigned threads = 3;
  std::mutex mutex;
  std::set<size_t> started;
  std::atomic<bool> stop{false};
  size_t reported = 0;
  auto run = [&] {
    runInParallel(
      50, threads, stop,
      [&](size_t index, const KeepGoing& keepGoing) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          started.insert(index);
        }
        if (index == 5)
          throw std::runtime_error("seed five failed");
        return index < 5 || waitForTheStop(keepGoing);
      },
      [&](size_t done) { reported = done; });
  };
  try {
    run();
    ADD_FAILURE() << "the failure was not rethrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "seed five failed");
  }
  EXPECT_EQ(reported, 5u);
  // Only the tasks already running when five failed began; none after.
  EXPECT_LE(*started.rbegin(), 5u + threads - 1);
}

TEST(RunInParallel, StopEndsTheRunEarlyWithoutAnError)
{
  std::atomic<bool> stop{false};
  size_t completed = runInParallel(
    50, 2, stop,
    [&](size_t index, const KeepGoing& keepGoing) {
      if (index == 7)
        stop = true; // as a signal would, while a task runs
      return index < 7 || waitForTheStop(keepGoing);
    },
    [](size_t) {});
  EXPECT_EQ(completed, 7u);
}

TEST(RunInParallel, AFailingProgressReportStopsTheRunOnceEveryThreadHasEnded)
{
  std::atomic<bool> stop{false};
  EXPECT_THROW(runInParallel(
                 20, 2, stop, [](size_t, const KeepGoing& keepGoing) { return waitForTheStop(keepGoing); },
                 [](size_t) { throw std::runtime_error("cannot draw"); }),
               std::runtime_error);
}

} // namespace
