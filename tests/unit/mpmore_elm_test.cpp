// Built-in functions of the element-wise gateway on max-plus matrices:
// the max-plus functions (sums, diagonals, identity and unit matrices,
// extrema, sort, Kronecker products, clean, first element) and the
// ordinary numeric ones.
#include "mpmore_harness.h"

#include "host/vembra_numerics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mpt;

// Table-driven checks of one gateway that picks its function by number: the cases go through elm,
// which lays the arguments on the host stack, calls impelm_ and reads the results back. A row of a
// table gives a function number, arguments, an error code and the expected results, and run_cases
// compares them with same_value, so type, shape and bits must all match. Tests that need a call
// order, a tolerance, a file or the host's own words call elm directly. Random numbers and file
// units keep state in the host between calls, so the order of steps matters in those tests.
struct Case {
    const char *what;
    int fn;
    std::vector<Value> args;
    int error;
    std::vector<Value> expected; // every result, in order
    // Number of results asked for. It comes last with a default so that most rows can omit it; a
    // row ending in 2 also checks the second output, such as the places found by max or sort.
    int lhs = 1;
};

// Must return void, because ASSERT_EQ leaves the function with a plain return. The trace names the
// row in a failure message, since all rows fail at the same source lines.
void run_cases(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = elm(c.fn, c.args, c.lhs);
        EXPECT_EQ(r.error, c.error);
        // The harness reads no results back after an error, so a failing row has nothing more to
        // compare and its expected list stays empty.
        if (c.error != 0)
            continue;
        // Fatal, because the loop below indexes r.results by the expected count. A mismatch ends
        // the whole table, so later rows are not run.
        ASSERT_EQ(r.results.size(), c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_TRUE(same_value(r.results[k], c.expected[k])) << show(r.results[k]);
    }
}

// In max-plus, sum is the maximum with unit eps, and product is ordinary addition with unit 0. The
// complex product of (1, 0) and (2, eps) has real part 1 + 2 = 3 and second part max(1 + eps, 0 +
// 2) = 2. Top times eps must give eps, where plain floating-point addition of the two infinities
// would give NaN.
TEST(MaxPlusFunctions, SumsAndProductsOfEntries) {
    run_cases({
        {"sum of [1 eps 3]", 8, {row({1, kEps, 3})}, 0, {scalar(3)}},
        {"sum of empty is eps", 8, {empty()}, 0, {scalar(kEps)}},
        {"sum of complexes by parts", 8, {cmat(1, 2, {1, 3}, {2, kEps})}, 0, {cmat(1, 1, {3}, {2})}},
        {"sum of a plain matrix", 8, {row({1, 2}, 1)}, 54, {}},
        {"sum with two arguments", 8, {row({1}), row({2})}, 39, {}},
        {"prod of [1 2 3]", 9, {row({1, 2, 3})}, 0, {scalar(6)}},
        {"prod of empty is the unit", 9, {empty()}, 0, {scalar(0)}},
        {"prod with eps and top", 9, {row({kTop, kEps})}, 0, {scalar(kEps)}},
        {"prod of complexes", 9, {cmat(1, 2, {1, 2}, {0, kEps})}, 0, {cmat(1, 1, {3}, {2})}},
    });
}

TEST(MaxPlusFunctions, DiagonalsAndTriangles) {
    // Values are in column-major order, so the rows are 1 3 5 and 2 4 6. Diagonal 1 is therefore 3
    // and 6, and triu with k = 1 keeps 3, 5 and 6.
    const Value m = mat(2, 3, {1, 2, 3, 4, 5, 6});
    run_cases({
        {"diag of a row", 10, {row({1, 2})}, 0, {mat(2, 2, {1, kEps, kEps, 2})}},
        {"diag of a row, k = 1", 10, {row({1, 2}), plain(1)}, 0,
         {mat(3, 3, {kEps, kEps, kEps, 1, kEps, kEps, kEps, 2, kEps})}},
        {"diag of a column, k = -1", 10, {col({7}), plain(-1)}, 0,
         {mat(2, 2, {kEps, 7, kEps, kEps})}},
        {"main diagonal", 10, {m}, 0, {col({1, 4})}},
        {"diagonal 1", 10, {m, plain(1)}, 0, {col({3, 6})}},
        {"diagonal -1", 10, {m, plain(-1)}, 0, {col({2})}},
        {"diagonal beyond", 10, {m, plain(5)}, 0, {empty()}},
        {"complex diagonal", 10, {cmat(2, 2, {1, 2, 3, 4}, {5, 6, 7, 8})}, 0,
         {cmat(2, 1, {1, 4}, {5, 8})}},
        {"triu", 11, {m}, 0, {mat(2, 3, {1, kEps, 3, 4, 5, 6})}},
        {"triu 1", 11, {m, plain(1)}, 0, {mat(2, 3, {kEps, kEps, 3, kEps, 5, 6})}},
        {"tril", 12, {m}, 0, {mat(2, 3, {1, 2, kEps, 4, kEps, kEps})}},
        {"tril -1", 12, {m, plain(-1)}, 0, {mat(2, 3, {kEps, 2, kEps, kEps, kEps, kEps})}},
    });
}

// A single matrix argument lends its shape, while two arguments are read as dimensions and must be
// ordinary (type 1) real scalars. A zero or negative dimension gives a 0 x 0 result, so mpones(0,
// 4) does not keep its 4 columns. With no argument, mpeye gives the -1 x -1 form holding one
// value.
TEST(MaxPlusFunctions, IdentityUnitAndRandomShapes) {
    run_cases({
        {"mpeye(2, 3)", 13, {plain(2), plain(3)}, 0,
         {mat(2, 3, {0, kEps, kEps, 0, kEps, kEps})}},
        {"mpeye()", 13, {}, 0, {mat(-1, -1, {0})}},
        {"mpeye of a shape", 13, {mat(3, 1, {5, 5, 5})}, 0, {col({0, kEps, kEps})}},
        {"mpones of a 2 x 2", 15, {mat(2, 2, {1, 2, 3, 4})}, 0, {mat(2, 2, {0, 0, 0, 0})}},
        {"mpones(0, 4)", 15, {plain(0), plain(4)}, 0, {empty()}},
        {"negative counts as 0", 15, {plain(-2), plain(4)}, 0, {empty()}},
        {"complex dimension", 13, {cmat(1, 1, {2}, {1}, 1), plain(2)}, 52, {}},
        {"dimension not 1 x 1", 13, {row({2, 2}, 1), plain(2)}, 89, {}},
        {"max-plus dimension", 13, {scalar(2), plain(2)}, 53, {}},
        {"three arguments", 15, {plain(1), plain(1), plain(1)}, 39, {}},
        {"random option letter", 14, {text("x")}, 31, {}},
    });
}

TEST(MaxPlusFunctions, RandomMatricesFollowTheSeed) {
    Outcome set = elm(14, {text("seed"), plain(42)});
    ASSERT_EQ(set.error, 0);
    EXPECT_TRUE(set.results.empty()); // options give no value
    EXPECT_EQ(com_.random_seed, 42);
    Outcome first = elm(14, {plain(3), plain(4)});
    ASSERT_EQ(first.error, 0);
    Outcome seed = elm(14, {text("s")});
    // The seed read back is compared with the host word as it stands after the draw, not with 42.
    EXPECT_TRUE(same_value(seed.value(), scalar(com_.random_seed)));
    // The draw above used up part of the sequence; setting the same seed again makes the next 3 x
    // 4 draw repeat it bit for bit.
    elm(14, {text("seed"), plain(42)});
    Outcome again = elm(14, {plain(3), plain(4)});
    EXPECT_TRUE(same_value(first.value(), again.value()));
    for (double x : first.value().re) {
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
    }
    // The normal law: mean near 0, variance near 1 over many draws.
    elm(14, {text("normal")});
    EXPECT_NE(com_.random_law, 0);
    Outcome normal = elm(14, {plain(100), plain(100)});
    double mean = 0, square = 0;
    for (double x : normal.value().re) {
        mean += x;
        square += x * x;
    }
    // 100 x 100 draws. The mean then has a standard error of about 0.01 and the variance one of
    // about 0.014, so the tolerances below are roughly five and four standard errors.
    mean /= 10000;
    EXPECT_NEAR(mean, 0.0, 0.05);
    EXPECT_NEAR(square / 10000 - mean * mean, 1.0, 0.06);
    // The law is a host word that reset_words leaves alone, so without this step later draws could
    // still follow the normal law.
    elm(14, {text("uniform")});
    EXPECT_EQ(com_.random_law, 0);
}

// Places count from 1 and the first of equal values wins: in [3 7 7] the maximum is at 2. For a
// matrix the place is a row and column pair; the one with rows 4 1 and 3 5 has its minimum at (1,
// 2). With several arguments the extremum is taken entry by entry and the second result names the
// argument it came from. For sort, the second result gives the old positions.
TEST(MaxPlusFunctions, ExtremaAndSort) {
    run_cases({
        {"max of [3 7 7] and its place", 16, {row({3, 7, 7})}, 0, {scalar(7), scalar(2)}, 2},
        {"min of a matrix and its place", 17, {mat(2, 2, {4, 3, 1, 5})}, 0,
         {scalar(1), row({1, 2})}, 2},
        {"max of one value", 16, {row({kEps})}, 0, {scalar(kEps)}},
        {"max of empty", 16, {empty()}, 45, {}},
        {"max of complex", 16, {cmat(1, 1, {1}, {2})}, 52, {}},
        {"max over arguments", 16, {row({1, 5}), row({3, 2})}, 0, {row({3, 5}), row({2, 1})}, 2},
        {"min over arguments, ties to the first", 17, {row({1, 2}, 1), row({1, 3}, 1)}, 0,
         {row({1, 2}, 1)}},
        {"arguments of different shapes", 16, {row({1, 5}), col({3, 2})}, 42, {}},
        {"three results", 16, {row({1})}, 41, {}, 3},
        {"sort, increasing", 18, {row({3, 1, 2})}, 0, {row({1, 2, 3}), row({2, 3, 1})}, 2},
        {"sort keeps ties in order", 18, {col({1, kEps, 1})}, 0,
         {col({kEps, 1, 1}), col({2, 1, 3})}, 2},
        {"sort puts NaN last", 18, {row({std::nan(""), kEps})}, 0,
         {row({kEps, std::nan("")}), row({2, 1})}, 2},
        {"sort of plain", 18, {row({1}, 1)}, 53, {}},
    });
}

// Kronecker entries are sums: 0+0, 0+2, 1+0, 1+2 give 0 2 1 3. Function 21 first takes ordinary
// reciprocals of its first operand, so 2 and 4 with 1 give 0.5 + 1 and 0.25 + 1. Clean turns
// entries at or below the threshold into eps; a threshold of -1e20 still clears -2e10, so a value
// below the default does not loosen it.
TEST(MaxPlusFunctions, KroneckerCleanAndFirst) {
    run_cases({
        {"kron of [0 1] and [0; 2]", 19, {row({0, 1}), col({0, 2})}, 0,
         {mat(2, 2, {0, 2, 1, 3})}},
        {"kron with eps", 19, {scalar(kEps), row({1, 2})}, 0, {row({kEps, kEps})}},
        {"refused form", 20, {row({1}), row({1})}, 52, {}},
        {"kron with reciprocals", 21, {row({2, 4}), scalar(1)}, 0, {row({1.5, 1.25})}},
        {"reciprocal of zero", 21, {row({0}), scalar(1)}, 27, {}},
        {"complex operand", 19, {cmat(1, 1, {1}, {1}), scalar(1)}, 52, {}},
        {"clean at 0", 31, {row({-1, 0, 2}), plain(0)}, 0, {row({kEps, kEps, 2})}},
        {"clean at the default", 31, {row({-2e10, -1, 5})}, 0, {row({kEps, -1, 5})}},
        {"clean below the default threshold", 31, {row({-2e10, -1}), plain(-1e20)}, 0,
         {row({kEps, -1})}},
        {"first element", 36, {row({4, 5})}, 0, {scalar(4)}},
        {"first of complexes", 36, {cmat(1, 2, {1, 3}, {2, 4})}, 0, {cmat(1, 1, {1}, {2})}},
        {"first of empty", 36, {empty()}, 0, {empty()}},
    });
}

TEST(MaxPlusFunctions, FirstOfAValueThatIsNoMatrixGoesToTheHost) {
    Outcome first = elm(36, {text("abc")});
    EXPECT_EQ(first.error, 0);
    // The gateway succeeds by handing the work back: it leaves a request and a function name for
    // the host. The harness reads no results while a request is pending, so only those two are
    // checked.
    EXPECT_EQ(first.request, -1);
    EXPECT_STREQ(vembra_requested_function(), "skarp");
}

// Comparison is by bits, so the cosine of 0 + 0i must have a second part of -0.0, not 0.0. Real
// input can give a complex result: the roots of [-4 1] are 2i and 1, and the logarithm of -1 is pi
// i. Function 25 takes one argument as arc tangent and two as atan2.
TEST(NumericFunctions, ValuesInPlace) {
    const double pi = std::acos(-1.0);
    run_cases({
        {"abs", 1, {row({-2, kEps})}, 0, {row({2, kTop})}},
        {"abs of complex", 1, {cmat(1, 1, {3}, {-4})}, 0, {scalar(5)}},
        {"real part", 2, {cmat(1, 2, {1, 2}, {3, 4})}, 0, {row({1, 2})}},
        {"imaginary part", 3, {cmat(1, 2, {1, 2}, {3, 4})}, 0, {row({3, 4})}},
        {"imaginary part of real", 3, {row({1, kEps})}, 0, {row({0, 0})}},
        {"conjugate", 4, {cmat(1, 1, {1}, {kEps})}, 0, {cmat(1, 1, {1}, {kTop})}},
        {"round", 5, {cmat(1, 2, {1.5, -1.5}, {2.4, 2.6})}, 0, {cmat(1, 2, {2, -2}, {2, 3})}},
        {"truncate", 6, {row({1.7, -1.7})}, 0, {row({1, -1})}},
        {"sine", 23, {row({0, pi / 2})}, 0, {row({0, 1})}},
        {"cosine of a complex", 24, {cmat(1, 1, {0}, {0})}, 0, {cmat(1, 1, {1}, {-0.0})}},
        {"refused", 29, {row({1})}, 43, {}},
        {"sign", 30, {row({-2, 0, 3, kEps})}, 0, {row({-1, 0, 1, -1})}},
        {"sign of complex", 30, {cmat(1, 1, {1}, {1})}, 52, {}},
        {"floor rounds both parts", 32, {cmat(1, 1, {1.5}, {-0.5})}, 0, {cmat(1, 1, {1}, {-1})}},
        {"ceiling leaves second parts", 33, {cmat(1, 1, {1.5}, {-0.5})}, 0,
         {cmat(1, 1, {2}, {-0.5})}},
        {"empty stays empty", 1, {empty()}, 0, {empty()}},
        {"one argument only", 1, {row({1}), row({2})}, 39, {}},
        {"square root", 27, {row({4, 9})}, 0, {row({2, 3})}},
        {"square root of a negative", 27, {row({-4, 1})}, 0, {cmat(1, 2, {0, 1}, {2, 0})}},
        {"logarithm of zero", 28, {row({0, 2})}, 32, {}},
        {"logarithm of a negative", 28, {row({1, -1})}, 0, {cmat(1, 2, {0, 0}, {0, pi})}},
        {"arc tangent at i", 25, {cmat(1, 1, {0}, {1})}, 32, {}},
        {"atan2", 25, {row({1, 0}), row({0, -1})}, 0, {row({pi / 2, pi})}},
        {"atan2 at the origin", 25, {row({0}), row({0})}, 32, {}},
        {"atan2 of different sizes", 25, {row({0}), row({0, 1})}, 60, {}},
        {"exponential element-wise", 26, {row({0, kEps})}, 0, {row({1, 0})}},
        {"four-argument form", 35, {row({1}), row({2}), row({3}), row({4})}, 0, {row({1})}},
        {"four-argument form needs four", 35, {row({1}), row({2})}, 39, {}},
    });
}

TEST(NumericFunctions, MatrixExponential) {
    // The rows are 0 1 and 0 0. The square of this matrix is zero, so its exponential is exactly I
    // + A, stored by columns as 1 0 1 1. A square matrix takes this path, while the 1 x 2 row in
    // the table above is done entry by entry.
    Outcome r = elm(26, {mat(2, 2, {0, 0, 1, 0})});
    ASSERT_EQ(r.error, 0);
    const Value e = r.value();
    EXPECT_NEAR(e.re[0], 1.0, 1e-14);
    EXPECT_NEAR(e.re[1], 0.0, 1e-14);
    EXPECT_NEAR(e.re[2], 1.0, 1e-14);
    EXPECT_NEAR(e.re[3], 1.0, 1e-14);
    // A rotation generator: exp gives cos and sin.
    Outcome rot = elm(26, {mat(2, 2, {0, 3, -3, 0})});
    // By columns the generator has rows 0 -3 and 3 0, so the first column of the result is cos 3,
    // sin 3.
    EXPECT_NEAR(rot.value().re[0], std::cos(3.0), 1e-12);
    EXPECT_NEAR(rot.value().re[1], std::sin(3.0), 1e-12);
    // Epsilon entries have no ordinary exponential of the matrix.
    EXPECT_EQ(elm(26, {mat(2, 2, {0, kEps, 1, 0})}).error, 24);
}

// Sizes come back as ordinary (type 1) numbers although the argument is max-plus. Two results
// split the pair into separate scalars, which excludes an option.
TEST(NumericFunctions, SizeAndItsOptions) {
    const Value m = mat(2, 3, {1, 2, 3, 4, 5, 6});
    run_cases({
        {"size", 7, {m}, 0, {row({2, 3}, 1)}},
        {"size rows", 7, {m, plain(1)}, 0, {plain(2)}},
        {"size columns", 7, {m, text("c")}, 0, {plain(3)}},
        {"size count", 7, {m, text("*")}, 0, {plain(6)}},
        {"two results", 7, {m}, 0, {plain(2), plain(3)}, 2},
        {"bad option", 7, {m, plain(3)}, 44, {}},
        {"bad option letter", 7, {m, text("x")}, 44, {}},
        {"option not 1 x 1", 7, {m, row({1, 2}, 1)}, 89, {}},
        {"option with two results", 7, {m, plain(1)}, 41, {}, 2},
        {"too many arguments", 7, {m, plain(1), plain(1)}, 42, {}},
    });
}

// One function number serves two uses: a name and an order build a test matrix, a matrix and two
// dimensions reshape it. Reshaping to -2 x -3 is refused even though the product, 6, equals the
// entry count.
TEST(NumericFunctions, TestMatricesAndReshaping) {
    const Value m = mat(2, 3, {1, 2, 3, 4, 5, 6});
    run_cases({
        {"magic 2 is empty", 22, {text("magic"), plain(2)}, 0, {empty()}},
        {"hilbert 2", 22, {text("hilb"), plain(2)}, 0, {mat(2, 2, {1, 0.5, 0.5, 1.0 / 3})}},
        {"frank 2", 22, {text("frank"), plain(2)}, 0, {mat(2, 2, {2, 1, 1, 1})}},
        {"name must be a string", 22, {plain(1), plain(2)}, 55, {}},
        {"reshape keeps the order", 22, {m, plain(3), plain(2)}, 0,
         {mat(3, 2, {1, 2, 3, 4, 5, 6})}},
        {"reshape to a wrong count", 22, {m, plain(4), plain(2)}, 60, {}},
        {"reshape to negative sizes", 22, {m, plain(-2), plain(-3)}, 60, {}},
        {"reshape dimension not 1 x 1", 22, {m, row({3, 3}, 1), plain(2)}, 89, {}},
    });
    Outcome magic = elm(22, {text("magic"), plain(3)});
    ASSERT_EQ(magic.error, 0);
    // value() returns a copy; binding it to a const reference keeps that copy alive to the end of
    // the test.
    const Value &q = magic.value();
    ASSERT_EQ(q.type, 257);
    ASSERT_EQ(q.rows, 3);
    for (int i = 0; i < 3; ++i) {
        // The first sum steps by 3 and so follows row i, the second follows column i. Both are 15
        // because 1 to 9 add up to 45 over three lines. The diagonals are not checked.
        EXPECT_EQ(q.re[i] + q.re[i + 3] + q.re[i + 6], 15.0);
        EXPECT_EQ(q.re[3 * i] + q.re[3 * i + 1] + q.re[3 * i + 2], 15.0);
    }
}

TEST(SaveAndLoad, GivesBackTheSameTypeShapeAndBits) {
    const std::string path = ::testing::TempDir() + "mpmore_save_load.bin";
    // Picked for what a text format or a careless reader could lose: infinities, negative zero,
    // NaN, a tiny value, a second part, no values at all, and the -1 x -1 shape that still holds
    // one value.
    const std::vector<Value> values = {
        mat(2, 3, {1, kEps, kTop, -0.0, 1e-300, std::nan("")}),
        cmat(1, 2, {1, 2}, {kEps, 0.1}),
        empty(),
        mat(-1, -1, {0}),
    };
    int unit = vembra_unit_open(path.c_str(), "wb");
    ASSERT_GT(unit, 0);
    for (const Value &v : values)
        ASSERT_EQ(elm(37, {v, plain(unit)}).error, 0);
    // Closed before reading so that the records are in the file when it is reopened.
    ASSERT_EQ(vembra_unit_close(unit), 0);
    unit = vembra_unit_open(path.c_str(), "rb");
    ASSERT_GT(unit, 0);
    // One unit holds all the records, so each load must stop exactly at the end of its record for
    // the next to match.
    for (const Value &v : values) {
        Outcome r = elm(38, {plain(unit)});
        ASSERT_EQ(r.error, 0);
        EXPECT_TRUE(same_value(r.value(), v)) << show(r.value());
    }
    // Past the last record: a clear failure, not a made-up value.
    EXPECT_NE(elm(38, {plain(unit)}).error, 0);
    vembra_unit_close(unit);
    // A unit that is not open, and a unit that is not a scalar.
    EXPECT_NE(elm(37, {row({1}), plain(99)}).error, 0);
    EXPECT_EQ(elm(37, {row({1}), row({1, 2}, 1)}).error, 89);
    std::remove(path.c_str());
}

TEST(SaveAndLoad, RefusesADamagedFile) {
    const std::string path = ::testing::TempDir() + "mpmore_damaged.bin";
    int unit = vembra_unit_open(path.c_str(), "wb");
    ASSERT_EQ(elm(37, {row({1, 2, 3}), plain(unit)}).error, 0);
    vembra_unit_close(unit);
    // Claim more rows than the record holds.
    FILE *f = std::fopen(path.c_str(), "r+b");
    // Mode r+b changes the file in place; opening it with wb would empty it.
    ASSERT_NE(f, nullptr);
    // Byte 20 is where the test expects the row count, so a change of record layout must be
    // followed here. With 50 written there, the 1 x 3 record claims 150 values but holds 3.
    std::fseek(f, 16 + 4, SEEK_SET);
    const int rows = 50;
    std::fwrite(&rows, sizeof rows, 1, f);
    std::fclose(f);
    unit = vembra_unit_open(path.c_str(), "rb");
    // Any error code passes; what matters is that the load does not succeed.
    EXPECT_NE(elm(38, {plain(unit)}).error, 0);
    vembra_unit_close(unit);
    std::remove(path.c_str());
}

} // namespace
