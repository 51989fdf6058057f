// The pool behind parallel_for: thread_count() - 1 workers that wait for
// the next job and take its parts one by one from a shared counter, the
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

class Pool {
public:
    ~Pool() { resize(0); }

    // Runs the job with `workers` helpers; false when the pool is busy.
    bool run(int workers, std::ptrdiff_t parts, const Part &part) {
        std::unique_lock<std::mutex> one_job(job_lock_, std::try_to_lock);
        if (!one_job.owns_lock()) return false;
        if (int(threads_.size()) != workers) resize(workers);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &part;
            parts_ = parts;
            next_.store(0);
            busy_.store(int(threads_.size()));
            generation_.store(generation_.load() + 1);
        }
        wake_.notify_all();
        take_parts(part, parts);
        spin_until([this] { return busy_.load() == 0; });
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return busy_.load() == 0; });
        job_ = nullptr;
        return true;
    }

private:
    void take_parts(const Part &part, std::ptrdiff_t parts) {
        for (std::ptrdiff_t i = next_.fetch_add(1); i < parts; i = next_.fetch_add(1)) part(i);
    }

    // `seen` is the job count when the worker starts: it waits for the
    // next job, never for one that ended before it existed.
    void work(unsigned long seen) {
        for (;;) {
            const Part *job;
            std::ptrdiff_t parts;
            spin_until([&] { return stop_.load() || generation_.load() != seen; });
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_.load() || generation_.load() != seen; });
                if (stop_.load()) return;
                seen = generation_.load();
                job = job_;
                parts = parts_;
            }
            take_parts(*job, parts);
            std::lock_guard<std::mutex> lock(mutex_);
            if (busy_.fetch_sub(1) == 1) done_.notify_one();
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
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (polls % 64 == 63) {
                if (std::chrono::steady_clock::now() > until) return;
                sched_yield();
            }
        }
    }

    // Joins the workers and starts `workers` new ones (fewer if the system
    // refuses threads: the job then has fewer helpers, nothing else).
    void resize(int workers) {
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
            const unsigned long now = generation_.load();
            while (int(threads_.size()) < workers)
                threads_.emplace_back([this, now] { work(now); });
        } catch (const std::exception &) {
        }
    }

    std::mutex job_lock_; // one job at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const Part *job_ = nullptr;
    std::ptrdiff_t parts_ = 0;
    std::atomic<std::ptrdiff_t> next_{0};
    // Written under mutex_, read by spinning threads without it.
    std::atomic<int> busy_{0};
    std::atomic<unsigned long> generation_{0};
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

void parallel_for(std::ptrdiff_t parts, Part part) {
    const int threads = thread_count();
    if (threads > 1 && parts > 1) {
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
