// The product and the closure kernels take no memory from the standard
// allocator on one thread: the product promises to allocate nothing, and
// neither may throw std::bad_alloc through the C exports.
#include "fast_fixtures.h"

#include "alloc_fault_new.h"

#include <vector>

namespace {

using fastfix::EachIsa;
using fastfix::Mix;
using fastfix::random_matrix;

// Runs fn with the next operator new set to fail; true when none came.
template <class F>
bool without_new(F &&fn) {
    new_countdown = 1;
    bool threw = false;
    try {
        fn();
    } catch (const std::bad_alloc &) {
        threw = true;
    }
    const bool untouched = new_countdown == 1;
    new_countdown = 0;
    return untouched && !threw;
}

TEST(FastNoAlloc, ProductAndClosureOnOneThread) {
    const int threads = tavo_fast_threads();
    tavo_fast_set_threads(1);
    EachIsa isas;
    const long n = 200; // more than one closure block and one packed block of rows
    const std::vector<double> a = random_matrix(n * n, Mix{}, 1), b = random_matrix(n * n, Mix{}, 2);
    for (int isa : isas.sets) {
        tavo_fast_select_isa(isa);
        std::vector<double> c(n * n), closure = random_matrix(n * n, Mix{}, 3, -9, -1);
        int product = -2, plus = -2;
        EXPECT_TRUE(without_new([&] {
            product = tavo_fast_maxplus_mmul(TAVO_FOLD_FROM_EPSILON, n, n, n, a.data(), 1, n,
                                             b.data(), 1, n, c.data(), n);
        })) << "isa " << isa;
        EXPECT_TRUE(without_new([&] { plus = tavo_fast_plus_closure(closure.data(), n); }))
            << "isa " << isa;
        EXPECT_EQ(product, 0);
        EXPECT_EQ(plus, 0);
    }
    tavo_fast_set_threads(threads);
}

// Shared among the pool's threads once they exist (starting them allocates).
TEST(FastNoAlloc, ProductOnThreads) {
    const int threads = tavo_fast_threads();
    tavo_fast_set_threads(3);
    const long n = 256; // past the terms from which a product is shared
    const std::vector<double> a = random_matrix(n * n, Mix{}, 4), b = random_matrix(n * n, Mix{}, 5);
    std::vector<double> c(n * n);
    const auto product = [&] {
        return tavo_fast_maxplus_mmul(TAVO_FOLD_FROM_EPSILON, n, n, n, a.data(), 1, n, b.data(),
                                      1, n, c.data(), n);
    };
    ASSERT_EQ(product(), 0);
    int result = -2;
    EXPECT_TRUE(without_new([&] { result = product(); }));
    EXPECT_EQ(result, 0);
    tavo_fast_set_threads(threads);
}

} // namespace
