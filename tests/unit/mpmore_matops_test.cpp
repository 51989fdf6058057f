// Powers, transposition and comparisons of the operator gateway.
#include "mpmore_cases.h"
#include "mpmore_harness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace mpt;

// Matrix powers use the max-plus product, while a scalar on either side gives element-wise powers,
// which are ordinary products: 2 ^ [1 2 3] is [2 4 6].
TEST(Power, TableOfCases) {
    const Value a = mat(2, 2, {0, kEps, 1, 0});
    // In the cycle case A(2, 1) = 2 and A(1, 2) = 3, so A ^ 2 has 5 on its diagonal and A ^ 3 has
    // 2 + 5 = 7 and 3 + 5 = 8 off it. Exponent 0 gives the max-plus identity, 0 on the diagonal
    // and epsilon elsewhere, and eps ^ 0 is likewise 0. An empty operand on either side gives an
    // empty result without an error.
    run_matop_cases({
        {"A ^ 2", 18, {a, scalar(2)}, 0, a},
        {"A ^ 3 of a cycle", 18, {mat(2, 2, {kEps, 2, 3, kEps}), plain(3)}, 0,
         mat(2, 2, {kEps, 7, 8, kEps})},
        {"A ^ 0", 18, {a, scalar(0)}, 0, mat(2, 2, {0, kEps, kEps, 0})},
        {"A ^ 1", 18, {a, scalar(1)}, 0, a},
        {"negative", 18, {a, scalar(-1)}, 999, Value(),
         "negative power of max-plus matrices not implemented"},
        {"complex matrix", 18, {cmat(2, 2, {0, 0, 0, 0}, {1, 1, 1, 1}), scalar(2)}, 999, Value(),
         "power of max-plus complex matrices not implemented"},
        {"scalar ^ row", 18, {scalar(2), row({1, 2, 3})}, 0, row({2, 4, 6})},
        {"row ^ scalar", 18, {row({1, 2, 3}), scalar(2)}, 0, row({2, 4, 6})},
        {"eps ^ 0", 18, {scalar(kEps), scalar(0)}, 0, scalar(0)},
        {"eps ^ 3", 18, {scalar(kEps), scalar(3)}, 0, scalar(kEps)},
        {"non-square", 18, {mat(2, 3, {1, 2, 3, 4, 5, 6}), scalar(2)}, 20, Value()},
        {"empty A", 18, {empty(), scalar(2)}, 0, empty()},
        {"empty B", 18, {a, empty()}, 0, empty()},
        {"complex scalar", 18, {cmat(1, 1, {1}, {2}), scalar(2)}, 999, Value(),
         "power of max-plus complexes not implemented"},
    });
}

// For a matrix base with a fractional, row or complex exponent the gateway reports no error; it
// leaves a request and a function number in the shared state, with both operands still counted.
TEST(Power, HandsOffWhatItDoesNotCompute) {
    const Value a = mat(2, 2, {0, kEps, 1, 0});
    for (const Value &p : {scalar(0.5), row({1, 2}), cmat(1, 1, {2}, {1})}) {
        Outcome r = matop(18, {a, p});
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.request, 6);
        EXPECT_EQ(r.function_number, 29);
        EXPECT_EQ(com_.rhs_count, 2);
    }
}

// Floating-point addition is not associative, so grouping the products differently, as repeated
// squaring does, could change the last bits. The reference therefore fixes the order as A times
// the running power.
TEST(Power, MatchesRepeatedProductsToTheBit) {
    // A ^ p against p - 1 left products computed one entry at a time;
    // large enough for the fast product kernel to take the products.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> d(-5.0, 5.0);
    const int n = 24;
    std::vector<double> v(n * n);
    // About one entry in ten is epsilon. Dividing by 3 gives values with full mantissas, so that
    // sums really round and a different order of additions can show.
    for (double &x : v)
        x = d(gen) < -4.0 ? kEps : d(gen) / 3.0;
    Value a = mat(n, n, v);
    std::vector<double> r = v;
    // r starts as A itself, so the five steps 1 to 5 yield A ^ 6, the exponent asked for below.
    for (int step = 1; step < 6; ++step) {
        // A fresh buffer is needed because r is still being read while the new product is formed.
        std::vector<double> next(n * n, kEps);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < n; ++k) {
                    // The left factor is the original matrix v and the right one the running power
                    // r; swapping them would group the sums the other way.
                    double x = v[i + k * n], y = r[k + j * n];
                    if (x != kEps && y != kEps)
                        next[i + j * n] = std::max(next[i + j * n], x + y);
                }
        r = next;
    }
    Outcome out = matop(18, {a, scalar(6)});
    ASSERT_EQ(out.error, 0);
    EXPECT_TRUE(same_value(out.value(), mat(n, n, r)));
}

TEST(Transpose, TableOfCases) {
    // Complex transposition negates the imaginary parts, so 3 becomes -3 and epsilon becomes the
    // top element. A plain operand comes back with the max-plus type.
    run_matop_cases({
        {"2 x 3", 17, {mat(2, 3, {1, 2, 3, 4, 5, 6})}, 0, mat(3, 2, {1, 3, 5, 2, 4, 6})},
        {"empty", 17, {empty()}, 0, empty()},
        {"complex conjugates", 17, {cmat(1, 2, {1, 2}, {3, kEps})}, 0,
         cmat(2, 1, {1, 2}, {-3, kTop})},
        {"plain becomes max-plus", 17, {row({1, 2}, 1)}, 0, col({1, 2})},
    });
}

// The 7 x 4 shape is deliberately not square, so a mix-up of rows and columns cannot cancel out
// over the two calls.
TEST(Transpose, TwiceGivesBackTheMatrix) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> d(-3.0, 3.0);
    std::vector<double> v(7 * 4);
    for (double &x : v)
        x = d(gen);
    Value a = mat(7, 4, v);
    Outcome once = matop(17, {a});
    Outcome twice = matop(17, {once.value()});
    EXPECT_TRUE(same_value(twice.value(), a));
}

// Comparisons work entry by entry and spread a scalar over the other operand. Where shapes differ,
// equality and inequality still answer with a single boolean, but an ordering is error 60.
TEST(Compare, TableOfCases) {
    // [1 2] against [1 3] gives {1, 0} for equality and {0, 1} for inequality. Two empties are
    // equal as a whole, yet ordering them fails. An epsilon imaginary part equals a missing one,
    // so such a complex matches the real 1, while ordering complex values is error 57. Code 40
    // selects no test and leaves each entry false.
    run_matop_cases({
        {"equal", 11, {row({1, 2}), row({1, 3})}, 0, booleans(1, 2, {1, 0})},
        {"not equal", 12, {row({1, 2}), row({1, 3})}, 0, booleans(1, 2, {0, 1})},
        {"less", 13, {row({kEps, 2}), row({1, 2})}, 0, booleans(1, 2, {1, 0})},
        {"greater", 14, {row({kEps, 3}), row({1, 2})}, 0, booleans(1, 2, {0, 1})},
        {"less or equal", 15, {row({1, 3}), scalar(2)}, 0, booleans(1, 2, {1, 0})},
        {"greater or equal", 16, {scalar(2), row({1, 3})}, 0, booleans(1, 2, {1, 0})},
        {"equal values, less or equal", 15, {row({2, kEps}), row({2, kEps})}, 0,
         booleans(1, 2, {1, 1})},
        {"equal values, greater or equal", 16, {row({2, kEps}), row({2, kEps})}, 0,
         booleans(1, 2, {1, 1})},
        {"eps equals eps", 11, {scalar(kEps), scalar(kEps)}, 0, booleans(1, 1, {1})},
        {"shapes differ, ordering", 13, {row({1, 2}), row({1, 2, 3})}, 60, Value()},
        {"shapes differ, equality", 11, {row({1, 2}), row({1, 2, 3})}, 0, booleans(1, 1, {0})},
        {"shapes differ, inequality", 12, {row({1, 2}), empty()}, 0, booleans(1, 1, {1})},
        {"both empty, equal", 11, {empty(), empty()}, 0, booleans(1, 1, {1})},
        {"both empty, not equal", 12, {empty(), empty()}, 0, booleans(1, 1, {0})},
        {"both empty, ordering", 15, {empty(), empty()}, 60, Value()},
        {"complex equality", 11, {cmat(1, 2, {1, 1}, {2, 3}), cmat(1, 2, {1, 1}, {2, 4})}, 0,
         booleans(1, 2, {1, 0})},
        {"complex against real", 11, {cmat(1, 1, {1}, {kEps}), scalar(1)}, 0,
         booleans(1, 1, {1})},
        {"complex ordering", 13, {cmat(1, 1, {1}, {2}), scalar(1)}, 57, Value()},
        {"frame without a test", 40, {row({1, 2}), row({1, 2})}, 0, booleans(1, 2, {0, 0})},
    });
}

} // namespace
