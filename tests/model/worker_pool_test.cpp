/*
 * Checks two ways of handing work to the pool: ForEach and Run share one call between the caller
 * and helper threads, while Start queues a job for a background thread and returns a handle with
 * Wait and Done. Failures have to come back to the caller, and the pool's end has to wait for
 * queued jobs. Where timing matters, a Gate holds a thread until the test has reached a known
 * point, so the checks need no sleeps.
 */
#include "model/workers/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

// Holds a job until the test opens it.
class Gate {
 public:
  void Open() {
    // Setting the flag under the mutex keeps a waiter from missing the change between its test of
    // open_ and going to sleep.
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mutex_);
    // The condition guards against spurious wakeups and lets a thread that comes after Open pass
    // at once; the gate does not close again.
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST(WorkerPool, ForEachCallsEveryItemOnceOnNoMoreThreadsThanAsked) {
  WorkerPool pool;
  for (int threads : {1, 4, 16}) {
    constexpr std::size_t kItems = 2000;
    std::vector<std::atomic<int>> calls(kItems);
    std::mutex mutex;
    std::set<std::thread::id> ids;
    pool.ForEach(kItems, threads, [&](std::size_t i) {
      calls[i].fetch_add(1);
      // The set is shared by the threads and needs the lock, unlike the counters, which are
      // atomic.
      const std::lock_guard lock(mutex);
      ids.insert(std::this_thread::get_id());
    });
    for (std::size_t i = 0; i < kItems; ++i) ASSERT_EQ(calls[i].load(), 1) << "item " << i << ", " << threads;
    // The helpers may take every item before the caller gets one; one thread is the caller alone.
    EXPECT_LE(ids.size(), static_cast<std::size_t>(threads));
    if (threads == 1) {
      EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
    }
  }
}

TEST(WorkerPool, RunReturnsOnlyOnceEveryHelperThatJoinedHasReturned) {
  WorkerPool pool;
  pool.StartHelpers(3);
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 20; ++round) {
    // The helpers are held until the caller's own share is over, so a Run that
    // returned with the caller's share would leave them behind.
    Gate gate;
    std::atomic<int> helpersJoined{0};
    std::atomic<int> helpersDone{0};
    pool.Run(3, [&] {
      // The test relies on the caller taking a share itself, since that share opens the gate for
      // the helpers.
      if (std::this_thread::get_id() == caller) {
        gate.Open();
        return;
      }
      helpersJoined.fetch_add(1);
      gate.Pass();
      helpersDone.fetch_add(1);
    });
    // A Run that came back early could leave, say, joined at 1 and done at 0. If no helper joined,
    // both are 0 and the round passes.
    ASSERT_EQ(helpersDone.load(), helpersJoined.load()) << "round " << round;
  }
}

TEST(WorkerPool, AFailureOnAnyThreadReachesTheCaller) {
  WorkerPool pool;
  // The very first item, and one well into the range.
  for (std::size_t failing : {std::size_t{0}, std::size_t{777}}) {
    EXPECT_THROW(pool.ForEach(1000, 8,
                              [&](std::size_t i) {
                                if (i == failing) throw std::runtime_error("item failed");
                              }),
                 std::runtime_error)
        << failing;
  }
  // The pool works on after a failure.
  std::atomic<int> sum{0};
  pool.ForEach(100, 8, [&](std::size_t i) { sum.fetch_add(static_cast<int>(i)); });
  // 0 + 1 + ... + 99 = 99 * 100 / 2.
  EXPECT_EQ(sum.load(), 4950);
}

TEST(WorkerPool, BackgroundJobsRunInTheOrderStartedOffTheCallersThread) {
  WorkerPool pool;
  Gate gate;
  std::vector<int> order;  // written by the background thread alone
  std::thread::id ran;
  std::vector<WorkerPool::Job> jobs;
  jobs.push_back(pool.Start([&] {
    gate.Pass();
    ran = std::this_thread::get_id();
    order.push_back(0);
  }));
  // i is captured by value, because these jobs run after the loop has moved on.
  for (int i = 1; i < 5; ++i) jobs.push_back(pool.Start([&order, i] { order.push_back(i); }));
  EXPECT_FALSE(jobs.front().Done()) << "held at the gate";
  EXPECT_FALSE(jobs.back().Done()) << "waits for the jobs before it";
  gate.Open();
  // Jobs run in order, so the end of the last covers the others and makes order and ran readable
  // here without a lock.
  jobs.back().Wait();
  for (const WorkerPool::Job& job : jobs) EXPECT_TRUE(job.Done());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_NE(ran, std::this_thread::get_id());
}

TEST(WorkerPool, ABackgroundJobsFailureIsThrownByWaitAndTheFinishedCallStillComes) {
  WorkerPool pool;
  std::atomic<bool> finished{false};
  WorkerPool::Job job = pool.Start([] { throw std::runtime_error("disk full"); }, [&] { finished = true; });
  try {
    job.Wait();
    ADD_FAILURE() << "Wait returned";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "disk full");
  }
  // The finished call must have run by the time Wait throws, even though the job failed.
  EXPECT_TRUE(finished.load());
  EXPECT_TRUE(job.Done());
  EXPECT_NO_THROW(pool.Start([] {}).Wait()) << "the next job runs";
}

TEST(WorkerPool, TheEndOfThePoolWaitsForTheJobsStartedBeforeIt) {
  std::atomic<int> done{0};
  Gate gate;
  // Declared outside the block so that the handle can be asked after the pool is gone; done and
  // gate likewise outlive the jobs that use them.
  WorkerPool::Job last;
  {
    WorkerPool pool;
    pool.Start([&] {
      gate.Pass();
      done.fetch_add(1);
    });
    last = pool.Start([&] { done.fetch_add(1); });
    // Has to come before the block ends, or the pool would wait for a job still held at the gate.
    gate.Open();
  }
  EXPECT_EQ(done.load(), 2);
  EXPECT_TRUE(last.Done());
  EXPECT_TRUE(WorkerPool::Job().Done()) << "a job never started has ended";
}

}  // namespace
}  // namespace vantrel
