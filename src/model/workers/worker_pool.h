#pragma once
// The program's threads for parallel and background work. A pool does two kinds
// of work: a parallel job that the caller runs together with some of the pool's
// helpers and that is done when the call returns (Run, ForEach), and jobs that run
// in the background, one after another in the order they were started, on a thread
// of the pool's own (Start). Each owner keeps a pool of its own, so that one
// owner's background job never holds up another's drawing.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace vantrel {

class WorkerPool {
 public:
  class Job;

  WorkerPool();
  /** Waits for every background job started, then ends the threads. */
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /**
   * Runs `job` on this thread and on up to `helpers` of the pool's threads that
   * join it; returns once every thread that joined has returned. The job hands out
   * its own work (an atomic counter, say), since a helper that wakes late finds
   * none left and does not join. The first failure of any of them is thrown here.
   * One thread at a time calls Run.
   */
  void Run(int helpers, const std::function<void()>& job);
  /** Calls `item(i)` once for every i in [0, count), on up to `threads` threads, this one among them. */
  void ForEach(std::size_t count, int threads, const std::function<void(std::size_t)>& item);
  /** Starts the helpers that Run(helpers, ...) uses, so that the first job finds them ready. */
  void StartHelpers(int helpers);

  /**
   * Runs `job` in the background, after the jobs started before it, on the
   * pool's background thread. `finished`, when given, is called on that thread
   * once the job has ended, whether or not it failed.
   */
  Job Start(std::function<void()> job, std::function<void()> finished = {});

  /** The CPUs this process may run on (its affinity mask), at least 1. */
  static int UsableCpus();

 private:
  class Helpers;
  class Background;
  std::unique_ptr<Helpers> helpers_;
  std::unique_ptr<Background> background_;
};

/** A background job: whether it has ended, and waiting for it. */
class WorkerPool::Job {
 public:
  /** A job that has ended already, for owners that have not started one. */
  Job();
  /** Whether the job has ended (or never ran). */
  bool Done() const;
  /** Waits for the job to end; throws what the job threw. */
  void Wait() const;

 private:
  friend class WorkerPool;
  struct State {
    std::mutex Mutex;
    std::condition_variable Ended;
    bool Done = false;
    std::exception_ptr Failure;
  };
  explicit Job(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace vantrel
