// The kernels' worker pool: every part of every job runs exactly once,
// whatever the thread count, however long the workers have slept between
// jobs (a worker that wakes after its job ended must not run a part of a
// later one), and a job started from inside a part runs on its caller.
#include "linalg/fast/dense_kernels.h"
#include "linalg/fast/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

using tavo::fast::parallel_for;

struct SavedThreads {
    int saved = tavo_fast_threads();
    ~SavedThreads() { tavo_fast_set_threads(saved); }
};

// Runs `parts` parts and checks each ran once.
void expect_each_part_once(std::ptrdiff_t parts, int round, bool slow_part) {
    const std::size_t count = std::size_t(parts);
    std::vector<std::atomic<int>> hits(count);
    parallel_for(parts, [&](std::ptrdiff_t i) {
        if (slow_part && i == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
        hits[std::size_t(i)].fetch_add(1, std::memory_order_relaxed);
    });
    for (std::ptrdiff_t i = 0; i < parts; ++i)
        ASSERT_EQ(hits[std::size_t(i)].load(), 1) << "part " << i << " of " << parts
                                                   << " in round " << round;
}

TEST(FastPool, EveryPartOfEveryJobRunsOnce) {
    SavedThreads keep;
    std::mt19937 rng(7);
    for (int threads : {2, 5, 16}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        tavo_fast_set_threads(threads);
        for (int round = 0; round < 3000; ++round) {
            // Now and then a pause long enough for the workers to go to
            // sleep, so that the next jobs meet workers waking late.
            if (round % 97 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            expect_each_part_once(std::ptrdiff_t(1 + rng() % 50), round, round % 13 == 0);
        }
    }
}

// Every part but the first waits for the first, as the closure's panels
// wait for the block's own entries: parts are taken in increasing order,
// so this ends (a hang here fails by the test's time limit), also for a
// job started from inside a part, which runs on its caller.
TEST(FastPool, APartMayWaitForALowerOne) {
    SavedThreads keep;
    for (int threads : {2, 16}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        tavo_fast_set_threads(threads);
        const auto job = [](std::ptrdiff_t parts) {
            std::atomic<bool> first{false};
            std::atomic<int> after{0};
            parallel_for(parts, [&](std::ptrdiff_t i) {
                if (i == 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    first.store(true);
                    return;
                }
                while (!first.load()) std::this_thread::yield();
                after.fetch_add(1);
            });
            return after.load();
        };
        for (int round = 0; round < 200; ++round) ASSERT_EQ(job(1 + round % 40), round % 40);
        std::atomic<int> inner{0};
        parallel_for(4, [&](std::ptrdiff_t) { inner.fetch_add(job(9)); });
        EXPECT_EQ(inner.load(), 32);
    }
}

TEST(FastPool, AJobInsideAPartRunsOnItsCaller) {
    SavedThreads keep;
    tavo_fast_set_threads(4);
    std::atomic<int> inner{0};
    std::vector<std::atomic<int>> outer(8);
    parallel_for(8, [&](std::ptrdiff_t i) {
        const std::thread::id me = std::this_thread::get_id();
        std::atomic<bool> elsewhere{false};
        parallel_for(5, [&](std::ptrdiff_t) {
            if (std::this_thread::get_id() != me) elsewhere = true;
            inner.fetch_add(1);
        });
        EXPECT_FALSE(elsewhere.load());
        outer[std::size_t(i)].fetch_add(1);
    });
    EXPECT_EQ(inner.load(), 40);
    for (auto &o : outer) EXPECT_EQ(o.load(), 1);
}

} // namespace
