#include "model/workers/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel {

namespace {

void Pause() {
#if defined(__SSE2__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

// Threads that join the caller's job. A waiting thread spins for a moment before
// it sleeps, so that the phases of one drawing start without a wake-up.
class WorkerPool::Helpers {
 public:
  ~Helpers() {
    {
      std::lock_guard lock(mutex_);
      stop_.store(true);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Grow(int helpers) {
    while (static_cast<int>(threads_.size()) < helpers) threads_.emplace_back([this] { Serve(); });
  }

  void Run(int helpers, const std::function<void()>& job) {
    Grow(helpers);
    // Jobs that come close together (a caller queuing lines between flushes)
    // find the threads still spinning: they spin for twice the last gap, within
    // limits, instead of waking from sleep, which can take milliseconds on a
    // busy machine.
    const auto start = std::chrono::steady_clock::now();
    const auto gap = std::chrono::duration_cast<std::chrono::microseconds>(start - lastEnd_);
    spin_.store(gap < kSpinMax ? std::clamp(2 * gap, kSpin, kSpinMax).count() : kSpin.count(),
                std::memory_order_relaxed);
    job_ = &job;
    finished_.store(0, std::memory_order_relaxed);
    const std::uint64_t generation = (entry_.load(std::memory_order_relaxed) >> 32) + 1;
    {
      // Under the lock, so that a thread about to sleep sees the new job.
      std::lock_guard lock(mutex_);
      entry_.store(generation << 32 | kOpen | static_cast<std::uint64_t>(helpers) << 16,
                   std::memory_order_release);
    }
    wake_.notify_all();
    std::exception_ptr failure;
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    const std::uint64_t closed = entry_.exchange(generation << 32, std::memory_order_acq_rel);
    const auto joined = static_cast<int>(closed & 0xFFFF);
    // A helper still at work may be waiting for this CPU on a busy machine: now and then it gets it.
    for (int spins = 1; finished_.load(std::memory_order_acquire) != joined; ++spins) {
      if (spins % 256 == 0)
        std::this_thread::yield();
      else
        Pause();
    }
    lastEnd_ = std::chrono::steady_clock::now();
    // The job's state lives on the caller's stack: its failure, or a helper's, is
    // passed on only once every thread has left it.
    if (!failure) failure = std::exchange(helperFailure_, nullptr);
    helperFailure_ = nullptr;
    if (failure) std::rethrow_exception(failure);
  }

 private:
  // entry_: the generation above bit 32, then the open flag, the helpers wanted
  // (bits 16 to 30) and the helpers that joined (bits 0 to 15).
  static constexpr std::uint64_t kOpen = std::uint64_t{1} << 31;
  static constexpr std::chrono::microseconds kSpin{200};
  static constexpr std::chrono::microseconds kSpinMax{5000};

  std::chrono::microseconds Spin() const {
    return std::chrono::microseconds(spin_.load(std::memory_order_relaxed));
  }

  bool NewGeneration(std::uint64_t seen) const {
    return (entry_.load(std::memory_order_acquire) >> 32) != seen || stop_.load();
  }

  void Serve() {
    std::uint64_t seen = 0;
    for (;;) {
      auto spinUntil = std::chrono::steady_clock::now() + Spin();
      for (int spins = 1; !NewGeneration(seen); ++spins) {
        Pause();
        if (spins % 256 == 0 && std::chrono::steady_clock::now() > spinUntil) {
          std::unique_lock lock(mutex_);
          wake_.wait(lock, [&] { return NewGeneration(seen); });
          spinUntil = std::chrono::steady_clock::now() + Spin();
        }
      }
      if (stop_.load()) return;
      std::uint64_t entry = entry_.load(std::memory_order_acquire);
      seen = entry >> 32;
      bool joined = false;
      while ((entry >> 32) == seen && (entry & kOpen) &&
             (entry & 0xFFFF) < ((entry >> 16) & 0x7FFF)) {
        if (entry_.compare_exchange_weak(entry, entry + 1, std::memory_order_acq_rel)) {
          joined = true;
          break;
        }
      }
      if (!joined) continue;
      try {
        (*job_)();
      } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!helperFailure_) helperFailure_ = std::current_exception();
      }
      finished_.fetch_add(1, std::memory_order_release);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::thread> threads_;
  std::atomic<std::uint64_t> entry_{0};
  std::atomic<int> finished_{0};
  std::atomic<bool> stop_{false};
  const std::function<void()>* job_ = nullptr;
  // How long a thread spins for the next job, in microseconds; when the last job ended.
  std::atomic<std::int64_t> spin_{kSpin.count()};
  std::chrono::steady_clock::time_point lastEnd_{};
  // The first failure of a helper's job (memory, say), under mutex_ until the caller takes it.
  std::exception_ptr helperFailure_;
};

// One thread that runs the started jobs in order; it sleeps while there are none.
class WorkerPool::Background {
 public:
  struct Entry {
    std::function<void()> Work;
    std::function<void()> Finished;
    std::shared_ptr<Job::State> State;
  };

  ~Background() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    queued_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Push(Entry entry) {
    std::lock_guard lock(mutex_);
    // Started with the first job: most pools never run one.
    if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
    jobs_.push_back(std::move(entry));
    queued_.notify_one();
  }

 private:
  void Serve() {
    for (;;) {
      Entry entry;
      {
        std::unique_lock lock(mutex_);
        // Jobs started before the pool ends still run.
        queued_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        entry = std::move(jobs_.front());
        jobs_.pop_front();
      }
      std::exception_ptr failure;
      try {
        entry.Work();
      } catch (...) {
        failure = std::current_exception();
      }
      // The work's captures go before anyone is told it ended.
      entry.Work = nullptr;
      {
        const std::lock_guard lock(entry.State->Mutex);
        entry.State->Failure = failure;
      }
      if (entry.Finished) {
        try {
          entry.Finished();
        } catch (...) {
          // Nothing to tell it to; the job's own failure is kept for Wait.
        }
      }
      {
        const std::lock_guard lock(entry.State->Mutex);
        entry.State->Done = true;
      }
      entry.State->Ended.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Entry> jobs_;
  bool stop_ = false;
  std::thread thread_;
};

WorkerPool::WorkerPool() : helpers_(std::make_unique<Helpers>()), background_(std::make_unique<Background>()) {}

WorkerPool::~WorkerPool() {
  // The background jobs may still use the helpers: they end first.
  background_.reset();
  helpers_.reset();
}

void WorkerPool::Run(int helpers, const std::function<void()>& job) {
  if (helpers <= 0) {
    job();
    return;
  }
  helpers_->Run(helpers, job);
}

void WorkerPool::ForEach(std::size_t count, int threads, const std::function<void(std::size_t)>& item) {
  if (count == 0) return;
  const int workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count));
  if (workers == 1) {
    for (std::size_t i = 0; i < count; ++i) item(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  Run(workers - 1, [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) item(i);
  });
}

void WorkerPool::StartHelpers(int helpers) {
  if (helpers <= 0) return;
  helpers_->Run(helpers, [] {});
}

WorkerPool::Job WorkerPool::Start(std::function<void()> job, std::function<void()> finished) {
  auto state = std::make_shared<Job::State>();
  background_->Push({std::move(job), std::move(finished), state});
  return Job(std::move(state));
}

int WorkerPool::UsableCpus() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

WorkerPool::Job::Job() : state_(std::make_shared<State>()) { state_->Done = true; }

bool WorkerPool::Job::Done() const {
  const std::lock_guard lock(state_->Mutex);
  return state_->Done;
}

void WorkerPool::Job::Wait() const {
  std::unique_lock lock(state_->Mutex);
  state_->Ended.wait(lock, [&] { return state_->Done; });
  if (state_->Failure) std::rethrow_exception(state_->Failure);
}

}  // namespace vantrel
