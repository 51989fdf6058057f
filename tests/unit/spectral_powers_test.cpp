// Mp_Transient, Mp_Simulate and Mp_Latex: the transient against dense
// powers of random matrices, trajectories with inputs, LaTeX texts.
#include "spectral_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace spectral_test;

namespace {

// Checks when the powers of a matrix start to repeat, how trajectories unfold and how matrices are
// printed. For the transient, Mp_Eig supplies the growth rates and Mp_Critical the period c, and
// both go into Mp_Transient; the K it returns is then tested with shifted() on powers built by the
// fixture's dense product. The simulation and LaTeX tests stand apart and compare with literal
// results.
bool shifted(int n, const std::vector<double> &later, const std::vector<double> &earlier, double shift) {
    for (int k = 0; k < n * n; ++k) {
        const double b = earlier[k] + shift;
        // Equality comes first for the sake of epsilons: the difference of two of them is NaN,
        // which would fail the tolerance. For finite values the tolerance grows with size, for
        // example 1e-7 at 99.
        if (later[k] != b && !(std::fabs(later[k] - b) <= 1e-9 * (1 + std::fabs(later[k])))) return false;
    }
    return true;
}

// Irreducible random matrices (a full circuit 0 -> 1 -> ... -> 0 plus
// random entries): the reported K is the least with A^(K+c) = c*lambda + A^K.
TEST(SpectralPowers, TransientIsTheFirstRepetitionOfThePowers) {
    std::mt19937 g(99);
    for (int round = 0; round < 120; ++round) {
        const int n = 1 + round % 6;
        Rows r = random_rows(g, n, 0.3);
        // Only missing arcs are filled in, with a weight from 0 to 3; for n = 1 the arc is the
        // loop on node 0.
        for (int i = 0; i < n; ++i)
            if (r.dense[i * n + (i + 1) % n] == kEps) r.dense[i * n + (i + 1) % n] = round % 4;
        // The edit above touched only the dense table, so the sparse arrays are rebuilt from it
        // before a view is taken.
        const Rows a = from_dense(n, r.dense);
        const Mp_Rows m = a.view();
        std::vector<double> lambda(static_cast<size_t>(n)), v(static_cast<size_t>(n));
        ASSERT_EQ(Mp_Eig(&m, lambda.data(), v.data(), nullptr), MP_SPECTRAL_OK);
        std::vector<int> comp(n), nodes(n), starts(n + 1);
        std::vector<unsigned char> entry(a.val.size());
        int ncomp = 0;
        long long c = 0;
        ASSERT_EQ(Mp_Critical(&m, lambda.data(), v.data(), comp.data(), entry.data(), nodes.data(), starts.data(),
                              &ncomp, &c),
                  MP_SPECTRAL_OK);
        int K = -1;
        // The cast to int loses nothing: the components share at most 6 nodes, which keeps c at 6
        // or less. A null start vector asks about the powers themselves.
        ASSERT_EQ(Mp_Transient(&m, lambda.data(), static_cast<int>(c), nullptr, 500, &K), MP_SPECTRAL_OK)
            << "round " << round;
        std::vector<std::vector<double>> powers(1, std::vector<double>(static_cast<size_t>(n * n), kEps));
        // A^0 is the max-plus identity, 0 on the diagonal and epsilon elsewhere, so powers[k] is
        // A^k.
        for (int i = 0; i < n; ++i) powers[0][i * n + i] = 0;
        while (static_cast<int>(powers.size()) <= K + c) powers.push_back(product(n, a.dense, powers.back()));
        SCOPED_TRACE("round " + std::to_string(round) + " K " + std::to_string(K) + " c " + std::to_string(c));
        // lambda[0] serves for every row, since in an irreducible matrix all nodes have the same
        // cycle time.
        EXPECT_TRUE(shifted(n, powers[K + c], powers[K], c * lambda[0]));
        // Looking one step back is enough: a repetition at any earlier power would carry over to K
        // - 1 by multiplying with A. K = 0 has no earlier power.
        if (K > 0) {
            EXPECT_FALSE(shifted(n, powers[K - 1 + c], powers[K - 1], c * lambda[0]));
        }
        // A trajectory settles no later than the matrix.
        const std::vector<double> x0(static_cast<size_t>(n), 0.0);
        int Kx = -1;
        ASSERT_EQ(Mp_Transient(&m, lambda.data(), static_cast<int>(c), x0.data(), 500, &Kx), MP_SPECTRAL_OK);
        // Applying both sides of the matrix identity to x0 gives the same identity for the
        // trajectory, which may therefore repeat earlier but not later.
        EXPECT_LE(Kx, K);
    }
}

TEST(SpectralPowers, TransientLimitsAndRefusals) {
    // Two separate loops, each row growing at its own rate from the start.
    const Rows slow = from_dense(2, {0, kEps, kEps, 1});
    const Mp_Rows m = slow.view();
    const double lambda[2] = {0, 1};
    int K = 7;
    EXPECT_EQ(Mp_Transient(&m, lambda, 1, nullptr, 10, &K), MP_SPECTRAL_OK);
    // Each row is shifted by its own lambda: A^1 has the diagonal {0, 1}, which is A^0 plus {0,
    // 1}.
    EXPECT_EQ(K, 0);
    // A transient of 5: the circuit of mean 1 overtakes the loop 0 + 5.
    const Rows late = from_dense(2, {kEps, 1, 1, 5});
    const Mp_Rows ml = late.view();
    const double five[2] = {5, 5}, x0[2] = {0, 0};
    // From {0, 0} the states are {1, 5} and {6, 10}: the first step adds 1 and 5, the second adds
    // 5 to both, so K is 1. A limit of 0 is too small and leaves K at -1.
    EXPECT_EQ(Mp_Transient(&ml, five, 1, x0, 0, &K), MP_SPECTRAL_NOT_FOUND);
    EXPECT_EQ(K, -1);
    EXPECT_EQ(Mp_Transient(&ml, five, 1, x0, 100, &K), MP_SPECTRAL_OK);
    EXPECT_EQ(K, 1);
    EXPECT_EQ(Mp_Transient(&ml, five, 0, x0, 100, &K), MP_SPECTRAL_BAD_SHAPE);
    EXPECT_EQ(Mp_Transient(&ml, five, 1, x0, -1, &K), MP_SPECTRAL_BAD_SHAPE);
    const double bad[2] = {std::nan(""), 0};
    EXPECT_EQ(Mp_Transient(&ml, five, 1, bad, 100, &K), MP_SPECTRAL_BAD_ENTRY);
    EXPECT_EQ(Mp_Transient(&ml, bad, 1, x0, 100, &K), MP_SPECTRAL_BAD_ENTRY);
}

TEST(SpectralPowers, SimulationWithAndWithoutInputs) {
    const Rows a = from_dense(2, {3, 0, 8, 5});
    const Mp_Rows m = a.view();
    const double x0[2] = {0, 0};
    // Holds the start and four steps, two events each, one state after the other.
    double X[10];
    ASSERT_EQ(Mp_Simulate(&m, x0, 4, nullptr, nullptr, X), MP_SPECTRAL_OK);
    EXPECT_EQ(std::vector<double>(X, X + 10), (std::vector<double>{0, 0, 3, 8, 8, 13, 13, 18, 18, 23}));
    // One input feeding event 0 only: u = [10, 0].
    const int bstart[3] = {0, 1, 1}, bcol[1] = {0};
    const double bval[1] = {0}, U[2] = {10, 0};
    const Mp_Rows b{2, 1, bstart, bcol, bval};
    double Y[6];
    // U holds one value per step. The 10 lifts event 0 from 3 to 10 in the first step; in the
    // second, 10 + 3 = 13 outweighs the input 0.
    ASSERT_EQ(Mp_Simulate(&m, x0, 2, &b, U, Y), MP_SPECTRAL_OK);
    EXPECT_EQ(std::vector<double>(Y, Y + 6), (std::vector<double>{0, 0, 10, 8, 13, 18}));
    const int b3start[4] = {0, 1, 1, 1};
    const Mp_Rows b3{3, 1, b3start, bcol, bval};
    EXPECT_EQ(Mp_Simulate(&m, x0, 2, &b3, U, Y), MP_SPECTRAL_BAD_SHAPE);
    EXPECT_EQ(Mp_Simulate(&m, x0, 2, &b, nullptr, Y), MP_SPECTRAL_BAD_SHAPE);
    EXPECT_EQ(Mp_Simulate(&m, x0, -1, nullptr, nullptr, Y), MP_SPECTRAL_BAD_SHAPE);
    const double top[2] = {-kEps, 0};
    EXPECT_EQ(Mp_Simulate(&m, top, 2, nullptr, nullptr, Y), MP_SPECTRAL_BAD_ENTRY);
    EXPECT_EQ(Mp_Simulate(&m, x0, 2, &b, top, Y), MP_SPECTRAL_BAD_ENTRY);
}

TEST(SpectralPowers, LatexTexts) {
    struct Case {
        int rows, cols;
        std::vector<double> a; // column-major
        const char *text;
    };
    const Case cases[] = {
        {1, 1, {kEps}, "\\begin{pmatrix}\n  \\varepsilon\n\\end{pmatrix}"},
        {2, 2, {3, 0.5, kEps, -2}, "\\begin{pmatrix}\n  3 & \\varepsilon \\\\\n  0.5 & -2\n\\end{pmatrix}"},
        {1, 3, {0.1, -0.0, -kEps}, "\\begin{pmatrix}\n  0.1 & 0 & +\\infty\n\\end{pmatrix}"},
        {0, 0, {}, "\\begin{pmatrix}\n\\end{pmatrix}"},
    };
    for (const Case &c : cases) {
        const long long n = Mp_Latex(c.rows, c.cols, c.a.data(), nullptr, 0);
        ASSERT_EQ(n, static_cast<long long>(std::string(c.text).size()));
        // The returned length leaves out the terminator, hence the extra byte. The 'x' filling
        // makes a missing terminator show up in the comparison.
        std::string out(static_cast<size_t>(n) + 1, 'x');
        EXPECT_EQ(Mp_Latex(c.rows, c.cols, c.a.data(), out.data(), out.size()), n);
        EXPECT_STREQ(out.c_str(), c.text);
        // A short buffer gets a cut, terminated text.
        char small[6];
        // Six bytes leave room for five characters and the terminator.
        Mp_Latex(c.rows, c.cols, c.a.data(), small, sizeof small);
        EXPECT_EQ(std::string(small), std::string(c.text).substr(0, 5));
    }
    const double nan[1] = {std::nan("")};
    // NaN is refused even when only the length is asked for.
    EXPECT_EQ(Mp_Latex(1, 1, nan, nullptr, 0), -1);
}

} // namespace
