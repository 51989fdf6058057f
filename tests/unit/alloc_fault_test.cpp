// Allocation faults, one at a time: for each operation that allocates,
// allocation N is made to fail for N = 1, 2, ... until the operation
// completes.  Every failing run must end with the operation's documented
// error, keep nothing (the sanitizer build's leak check sees the rest),
// leave the arena empty and the next statement working; the completing run
// must give the result of an undisturbed one.
#include "algorithms/karp_head_index.h"
#include "algorithms/policy_state.h"
#include "alloc_fault_new.h"
#include "host/libvembra.h"
#include "tavolib/linalg.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"
#include "vembra/lang/interp.h"
#include "vembra/lang/savefile.h"
#include "tavolib/algorithms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using vembra::lang::Interpreter;

// The countdown the algorithms' own allocation hooks share.
long hook_countdown = 0;
void *(*real_karp_allocate)(std::size_t, std::size_t) = nullptr;
void *(*real_policy_allocate)(std::size_t, std::size_t) = nullptr;

bool hook_fails() { return hook_countdown > 0 && --hook_countdown == 0; }
void *karp_allocate(std::size_t bytes, std::size_t alignment) {
    return hook_fails() ? nullptr : real_karp_allocate(bytes, alignment);
}
void *policy_allocate(std::size_t count, std::size_t size) {
    return hook_fails() ? nullptr : real_policy_allocate(count, size);
}

// Which allocation path a case fails.
enum class Path { AlgorithmHook, Linalg };

void arm(Path path, long nth) {
    if (path == Path::Linalg)
        linalg_fail_allocation(static_cast<int>(nth));
    else
        hook_countdown = nth;
}
// True when the armed failure was never reached: the run completed.
bool disarm(Path path) {
    bool untouched = false;
    if (path == Path::Linalg) {
        untouched = linalg_failure_pending() != 0;
        linalg_fail_allocation(0);
    } else {
        untouched = hook_countdown > 0;
        hook_countdown = 0;
    }
    return untouched;
}

class AllocFault : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        vembra::load_plugin_file(std::string(VEMBRA_BUILD_PLUGIN_DIR) + "/tavolib.so");
        real_karp_allocate = tavolib::karp::allocate;
        real_policy_allocate = tavolib::policy::allocate_zeroed;
        tavolib::karp::allocate = karp_allocate;
        tavolib::policy::allocate_zeroed = policy_allocate;
    }
    static void TearDownTestSuite() {
        tavolib::karp::allocate = real_karp_allocate;
        tavolib::policy::allocate_zeroed = real_policy_allocate;
    }

    // The session is usable: a statement runs and the arena is empty.
    void expect_usable(Interpreter &in) {
        EXPECT_TRUE(vembra::arena_empty());
        in.run_source("usable_probe = [1 2] * 2;", "probe");
        const vembra::Value *v = in.find_variable("usable_probe");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->re, (std::vector<double>{2, 4}));
        EXPECT_TRUE(vembra::arena_empty());
    }
};

struct Case {
    const char *what;
    Path path;
    const char *setup;     // run once, undisturbed
    const char *statement; // assigns `got`
    const char *error;     // text the failure's message contains
    int min_failures;      // allocations the operation is known to make
};

// Small inputs that still take every allocation of the operation.
const char *const kArcs = "ij = [1 2 2 3 3 1 1; 2 3 1 1 2 3 1]; A = [5; 1; 2; 4; 3; 1; 0];"
                          " T = [1; 2; 1; 1; 2; 1; 3];";
const char *const kMatrix = "M = [1 -Inf 3; 0 2 -Inf; -Inf 1 0]; b = [3; 2; 1];"
                            " B = [1 2; 0 3; 4 -Inf];";

const Case kCases[] = {
    {"Howard", Path::AlgorithmHook, kArcs, "[chi, v, p, c, k] = Howard(ij, A, 3); got = [chi; v; p; c; k];",
     "Error in Howard: memory allocation failed", 1},
    {"Semi_Howard", Path::AlgorithmHook, kArcs,
     "[chi, v, p, c, k] = Semi_Howard(ij, A, 3, T); got = [chi; v; p; c; k];",
     "Error in Semi Howard: memory allocation failed", 1},
    {"Karp", Path::AlgorithmHook, kArcs, "got = Karp(ij, A, 3, 1);", "memory allocation failed", 3},
    {"weakbasis", Path::Linalg, kMatrix, "got = weakbasis(M, 0);", "weakbasis failed", 1},
    {"weakbasis2", Path::Linalg, kMatrix, "got = weakbasis2(M, 0);", "weakbasis2 failed", 1},
    {"rowbasis", Path::Linalg, kMatrix, "got = rowbasis([1 -Inf 3], [0 2 -Inf], 0);",
     "rowbasis failed", 1},
    {"include_span", Path::Linalg, kMatrix, "got = include_span(M, B, 0);", "include_span failed", 1},
    {"solve2", Path::Linalg, kMatrix, "got = solve2(M, M', 0);", "solve2 failed", 1},
    {"solve3", Path::Linalg, kMatrix, "got = solve3(M, M', 0);", "solve3 failed", 1},
    {"star", Path::Linalg, kMatrix, "got = star(M - 5);", "star failed", 0},
    {"plus", Path::Linalg, kMatrix, "got = plus(M - 5);", "plus failed", 0},
};

TEST_F(AllocFault, EachAlgorithmFailsCleanlyAtEveryAllocation) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        Interpreter in;
        in.run_source(c.setup, "setup");
        in.run_source(c.statement, "reference");
        const vembra::Value *ref = in.find_variable("got");
        ASSERT_NE(ref, nullptr);
        const vembra::Value want = *ref;
        in.remove_variable("got");

        int failures = 0;
        bool completed = false;
        for (long nth = 1; nth < 200 && !completed; ++nth) {
            std::string message;
            bool threw = false;
            testing::internal::CaptureStdout();
            arm(c.path, nth);
            try {
                in.run_source(c.statement, "fault");
            } catch (const vembra::VemError &e) {
                threw = true;
                message = e.message;
            }
            const bool untouched = disarm(c.path);
            testing::internal::GetCapturedStdout();
            if (!threw) {
                // Completed, or a failure the operation got round (the
                // closures fall back to a method that needs no memory).
                completed = untouched;
                const vembra::Value *v = in.find_variable("got");
                ASSERT_NE(v, nullptr) << "allocation " << nth;
                EXPECT_EQ(v->rows, want.rows);
                EXPECT_EQ(v->cols, want.cols);
                EXPECT_EQ(v->re, want.re) << "allocation " << nth;
            } else {
                ++failures;
                EXPECT_NE(message.find(c.error), std::string::npos)
                    << "allocation " << nth << ": " << message;
                EXPECT_EQ(in.find_variable("got"), nullptr) << "allocation " << nth;
            }
            in.remove_variable("got");
            expect_usable(in);
        }
        EXPECT_TRUE(completed);
        EXPECT_GE(failures, c.min_failures);
    }
}

// The host's own allocations (values, indexing, sparse builds, the
// gateways' copies, function calls) fail in turn: each failure is error 17
// "out of memory" (or, while the statement is parsed, std::bad_alloc, which
// the prompt reports the same way; inside a plug-in's call, error 999 "NAME:
// the plug-in failed: std::bad_alloc"), the target is not set, and the
// session goes on.
TEST_F(AllocFault, HostStatementsFailCleanlyAtEveryAllocation) {
    const char *const statements[] = {
        "got = [M, M; M', b, b, b];",
        "N = M(2:3, [1 3]); N(4, 4) = 7; got = N;",
        "got = sparse([1 2; 3 1], [4 5]) * sparse([1 1; 2 2], [1 2]);",
        "got = full(mp(sparse([1 2; 2 3; 3 1], [5 6 7]))) + mp(M);",
        "got = f(M);",
        "[chi, v, p, c, k] = Howard(ij, A, 3); got = v;",
        "got = Karp(ij, A, 3, 1) + star(M - 5);",
        "got = list(M, 'a', list(b));",
        "got = [weakbasis(M, 0), solve2(M, M', 0), include_span(M, M, 0) * b];",
        "got = [sparse([1 1], 2), sparse([1 2], 3); sparse([1 3; 1 1], [4 5])];",
        "[d, p, n] = hFordBellman([1 2 1; 2 3 3], [1 2 -4], 3, 1); got = d;",
        "got = mp(M) * mp(M') + plus(M - 5);",
        "[chi, v, p, c, k] = Semi_Howard(ij, A, 3, T); got = chi;",
    };
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        Interpreter in;
        in.run_source(std::string(kArcs) + kMatrix +
                          "function r = f(x)\n  y = x * 2;\n  r = [y; y];\nend\n",
                      "setup");
        bool completed = false;
        int failures = 0;
        for (long nth = 1; nth < 5000 && !completed; ++nth) {
            bool failed = false;
            int code = 17;
            std::string message;
            testing::internal::CaptureStdout();
            new_countdown = nth;
            long left = -1; // allocations left when the statement failed
            try {
                in.run_source(statement, "fault");
            } catch (const vembra::VemError &e) {
                // Disarmed before the message is copied: that allocates.
                left = new_countdown;
                new_countdown = 0;
                failed = true;
                code = e.code;
                message = e.message;
            } catch (const std::bad_alloc &) {
                left = new_countdown;
                new_countdown = 0;
                failed = true;
                message = "out of memory";
            }
            completed = !failed && new_countdown > 0;
            new_countdown = 0;
            testing::internal::GetCapturedStdout();
            if (failed) {
                ++failures;
                EXPECT_EQ(left, 0) << "failed without a failed allocation: " << message;
                // The host's own failures are error 17; one inside a
                // plug-in's call is the host's error for a plug-in fault.
                const bool documented =
                    (code == 17 && message == "out of memory") ||
                    (code == 999 && message.find(": the plug-in failed: std::bad_alloc") !=
                                        std::string::npos);
                EXPECT_TRUE(documented) << "allocation " << nth << ": " << code << " " << message;
                EXPECT_EQ(in.find_variable("got"), nullptr) << "allocation " << nth;
            } else {
                EXPECT_NE(in.find_variable("got"), nullptr) << "allocation " << nth;
            }
            in.remove_variable("got");
            expect_usable(in);
        }
        EXPECT_TRUE(completed);
        EXPECT_GE(failures, 3);
    }
}

// A save file with one value of every kind.
std::string saved_file(Interpreter &in) {
    const std::string path = "/tmp/alloc_fault_" + std::to_string(getpid()) + ".sav";
    in.run_source("m = [1 2; 3 4]; z = [1+2i, 3]; t = [true; false]; s = ['ab'; 'cd'];"
                  " p = sparse([1 2; 2 1], [5 6]); x = mp([0 -Inf; 2 3]);"
                  " l = list(1, 'a', list(2)); save('" + path + "', 'm', 'z', 't', 's',"
                  " 'p', 'x', 'l');",
                  "setup");
    return path;
}

TEST_F(AllocFault, SaveFileReaderGivesAllOrNothing) {
    Interpreter in;
    const std::string path = saved_file(in);
    const size_t want = vembra::lang::load_file(path).size();
    ASSERT_EQ(want, 7u);
    bool completed = false;
    int failures = 0;
    for (long nth = 1; nth < 5000 && !completed; ++nth) {
        std::vector<vembra::lang::NamedValue> got;
        bool failed = false;
        new_countdown = nth;
        try {
            got = vembra::lang::load_file(path);
        } catch (const std::bad_alloc &) {
            failed = true;
        }
        completed = new_countdown > 0;
        new_countdown = 0;
        if (failed) {
            ++failures;
            EXPECT_TRUE(got.empty());
        } else {
            EXPECT_TRUE(completed) << "allocation " << nth << " failed unreported";
            EXPECT_EQ(got.size(), want);
        }
    }
    EXPECT_TRUE(completed);
    EXPECT_GE(failures, 7);

    // Through load(): the session reports the failure and goes on.
    for (long nth : {1L, 5L, 40L}) {
        new_countdown = nth;
        bool threw = false;
        try {
            in.run_source("load('" + path + "');", "fault");
        } catch (...) {
            threw = true;
        }
        new_countdown = 0;
        EXPECT_TRUE(threw) << nth;
        expect_usable(in);
    }
    std::remove(path.c_str());
}

// FordBellman takes its skipping state from the standard allocator and,
// without it, runs the plain passes: every failure gives the same result.
TEST_F(AllocFault, FordBellmanWithoutMemoryGivesTheSameDistances) {
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted by tail" : "any order");
        const std::vector<int> ij = sorted ? std::vector<int>{0, 1, 0, 2, 1, 2, 2, 3, 3, 1}
                                           : std::vector<int>{2, 3, 0, 1, 3, 1, 1, 2, 0, 2};
        const std::vector<double> A = sorted ? std::vector<double>{1, 4, 2, 1, -5}
                                             : std::vector<double>{1, 1, -5, 2, 4};
        std::vector<double> want(4), dist(4);
        std::vector<int> want_pred(4, -1), pred(4, -1);
        int want_passes = 0, passes = 0;
        ASSERT_EQ(FordBellman_Quiet(ij.data(), A.data(), 4, 5, 0, want.data(), want_pred.data(),
                                    &want_passes),
                  0);
        bool completed = false;
        for (long nth = 1; nth < 100 && !completed; ++nth) {
            std::fill(pred.begin(), pred.end(), -1);
            new_countdown = nth;
            int code = -1;
            try {
                code = FordBellman_Quiet(ij.data(), A.data(), 4, 5, 0, dist.data(), pred.data(),
                                         &passes);
            } catch (const std::bad_alloc &) {
                ADD_FAILURE() << "allocation " << nth << " escaped FordBellman";
            }
            completed = new_countdown > 0;
            new_countdown = 0;
            EXPECT_EQ(code, 0) << nth;
            EXPECT_EQ(dist, want) << nth;
            EXPECT_EQ(pred, want_pred) << nth;
            EXPECT_EQ(passes, want_passes) << nth;
        }
        EXPECT_TRUE(completed);
    }
}

} // namespace
