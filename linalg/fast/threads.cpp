// The pool behind parallel_for: thread_count() - 1 workers that wait for
// the next job and take its parts one by one from the job's word, the
// calling thread taking parts too.  Waiting spins (yielding the processor
// now and then) for a millisecond before it sleeps on a condition
// variable: the closure's parallel phases follow one another within a
// fraction of that, and waking a sleeping thread took up to a few hundred
// microseconds on a virtual machine
// (measured: order-1024 closure on 3 threads 39 ms with 50 us of
// spinning, 27 ms with 1 ms).
#include "linalg/fast/threads.h"

#include "linalg/fast/dense_kernels.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tavo::fast {
namespace {

constexpr int kMostThreads = 256;

// The processors in this process's affinity mask (what taskset or a
// container allows), at least 1.
int processors_allowed() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n >= 1) return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n >= 1 ? static_cast<int>(n) : 1;
}

// TAVOLIB_THREADS when it is a whole number from 1 to kMostThreads;
// anything else there is ignored.
int default_threads() {
    if (const char *text = std::getenv("TAVOLIB_THREADS")) {
        char *end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1 && n <= kMostThreads) return int(n);
    }
    return processors_allowed() < kMostThreads ? processors_allowed() : kMostThreads;
}

std::atomic<int> g_threads{0}; // 0 until chosen

// A job's word: its generation (upper 32 bits) and the next part to hand
// out (lower 32 bits).  A part is claimed by moving the word on from the
// value that was read, so a worker that wakes late, after its job ended,
// can never take a part of a later job: that job's word has another
// generation.  The caller therefore waits for its parts to be done, not
// for every worker to look in (a worker the system has not run for a
// while held up every call by as long).
constexpr std::uint32_t generation_of(std::uint64_t word) { return std::uint32_t(word >> 32); }

// One poll's pause of a spinning thread; every 64th gives the processor
// up (see spin_until).
void relax(int polls) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (polls % 64 == 63) sched_yield();
}

class Pool {
public:
    ~Pool() { resize(0); }

    // Runs the job with `workers` helpers; false when the pool is busy.
    bool run(int workers, std::ptrdiff_t parts, const Part &part) {
        // A flag, not a mutex: a part that starts a job of its own asks
        // on the thread that already holds it.
        if (busy_.exchange(true, std::memory_order_acquire)) return false;
        struct Release {
            std::atomic<bool> &busy;
            ~Release() { busy.store(false, std::memory_order_release); }
        } release{busy_};
        if (asked_ != workers) resize(workers);
        const std::uint32_t generation = generation_of(word_.load()) + 1;
        // The slot of the generation before last: no worker can claim a
        // part of that one any more (its word is gone), though one may
        // still read the slot; released, so that such a worker also finds
        // the newer word, and fails its claim.
        Slot &slot = slots_[generation & 1];
        slot.job.store(&part, std::memory_order_release);
        slot.parts.store(parts, std::memory_order_release);
        done_.store(0, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            word_.store(std::uint64_t(generation) << 32, std::memory_order_release);
        }
        wake_.notify_all();
        take_parts(generation);
        const auto all_done = [&] { return done_.load(std::memory_order_acquire) == parts; };
        spin_until(all_done);
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, all_done);
        return true;
    }

private:
    struct Slot {
        std::atomic<const Part *> job{nullptr};
        std::atomic<std::ptrdiff_t> parts{0};
    };

    // Claims and runs parts of the job of `generation` while it has any.
    void take_parts(std::uint32_t generation) {
        std::uint64_t word = word_.load(std::memory_order_acquire);
        for (;;) {
            if (generation_of(word) != generation) return;
            const Slot &slot = slots_[generation & 1];
            const Part *job = slot.job.load(std::memory_order_acquire);
            const std::ptrdiff_t parts = slot.parts.load(std::memory_order_acquire);
            const std::ptrdiff_t index = std::ptrdiff_t(std::uint32_t(word));
            if (index >= parts) return;
            // Fails (and reloads the word) when another thread claimed
            // this part first or the job has ended.
            if (!word_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel,
                                             std::memory_order_acquire))
                continue;
            (*job)(index);
            if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) {
                std::lock_guard<std::mutex> lock(mutex_);
                finished_.notify_one();
            }
            word = word_.load(std::memory_order_acquire);
        }
    }

    // `seen` is the generation when the worker starts: it waits for the
    // next job, never for one that ended before it existed.
    void work(std::uint32_t seen) {
        for (;;) {
            const auto next_job = [&] {
                return stop_.load() || generation_of(word_.load()) != seen;
            };
            spin_until(next_job);
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, next_job);
                if (stop_.load()) return;
                seen = generation_of(word_.load());
            }
            take_parts(seen);
        }
    }

    // Polls ready() for up to a millisecond; the caller then waits on its
    // condition variable, which returns at once when ready() holds.  Every
    // 64 polls it yields the processor: on a machine with other work a
    // worker that holds a part may be waiting for this very processor, and
    // plain spinning kept it waiting a time slice per round (order-1024
    // closure on 15 threads at load average 12: 47-61 ms spinning, 14-16
    // ms yielding; one thread takes 55).
    template <class Ready>
    static void spin_until(Ready &&ready) {
        constexpr auto kSpin = std::chrono::microseconds(1000);
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (int polls = 0; !ready(); ++polls) {
            if (polls % 64 == 63 && std::chrono::steady_clock::now() > until) return;
            relax(polls);
        }
    }

    // Joins the workers and starts `workers` new ones (fewer if the system
    // refuses threads: the jobs then have fewer helpers, nothing else, and
    // the pool is not rebuilt for the next job).
    void resize(int workers) {
        asked_ = workers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_.store(true);
        }
        wake_.notify_all();
        for (std::thread &t : threads_) t.join();
        threads_.clear();
        stop_.store(false);
        try {
            threads_.reserve(std::size_t(workers));
            const std::uint32_t now = generation_of(word_.load());
            while (int(threads_.size()) < workers)
                threads_.emplace_back([this, now] { work(now); });
        } catch (const std::exception &) {
        }
    }

    std::atomic<bool> busy_{false}; // one job at a time
    int asked_ = 0;                  // workers the last resize asked for
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::vector<std::thread> threads_;
    Slot slots_[2];
    // Stored under mutex_ (so that a worker going to sleep cannot miss a
    // new job), read and moved on without it.
    std::atomic<std::uint64_t> word_{0};
    std::atomic<std::ptrdiff_t> done_{0};
    std::atomic<bool> stop_{false};
};

Pool &pool() {
    static Pool p;
    return p;
}

} // namespace

int thread_count() {
    int n = g_threads.load(std::memory_order_relaxed);
    if (n == 0) {
        n = default_threads();
        g_threads.store(n, std::memory_order_relaxed);
    }
    return n;
}

void wait_for_part(const std::atomic<bool> &flag) {
    for (int polls = 0; !flag.load(std::memory_order_acquire); ++polls) relax(polls);
}

void parallel_for(std::ptrdiff_t parts, Part part) {
    const int threads = thread_count();
    // A part's number must fit the lower half of the job's word.
    if (threads > 1 && parts > 1 && parts <= std::ptrdiff_t(UINT32_MAX)) {
        // The pool keeps threads - 1 workers whatever the job: a job with
        // fewer parts leaves some of them without one.
        if (pool().run(threads - 1, parts, part)) return;
    }
    for (std::ptrdiff_t i = 0; i < parts; ++i) part(i);
}

} // namespace tavo::fast

extern "C" int tavo_fast_threads(void) { return tavo::fast::thread_count(); }

extern "C" int tavo_fast_set_threads(int n) {
    using namespace tavo::fast;
    g_threads.store(n >= 1 && n <= kMostThreads ? n : default_threads(),
                    std::memory_order_relaxed);
    return thread_count();
}
