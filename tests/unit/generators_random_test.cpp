// The 15-bit generator and the random arc lists built on it.
#include "tavolib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(GeneratorsRandom, SequenceIsTheDocumentedOneAndRepeatsPerSeed)
{
    // The C standard's sample generator from seed 1.
    Set_Rand_Seed(1);
    // The first value by hand: 1 * 1103515245 + 12345 = 1103527590, and dividing by 65536 gives
    // 16838.
    const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    for (int want : expected)
        EXPECT_EQ(Rand_15(), want);

    Set_Rand_Seed(42);
    std::vector<int> first, again;
    for (int i = 0; i < 1000; ++i)
        first.push_back(Rand_15());
    Set_Rand_Seed(42);
    for (int i = 0; i < 1000; ++i)
        again.push_back(Rand_15());
    EXPECT_EQ(first, again);
    EXPECT_GE(*std::min_element(first.begin(), first.end()), 0);
    EXPECT_LE(*std::max_element(first.begin(), first.end()), 32767);
    // About 3 of 1000 even draws fall below 100 (1000 * 100 / 32768), and as many in the top
    // hundred. The seed is fixed, so these two checks give the same result on every run.
    EXPECT_LT(*std::min_element(first.begin(), first.end()), 100);
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 32667);
}

TEST(GeneratorsRandom, SparseMatrixArcsFollowTheDrawOrder)
{
    const int n = 7, d = 3;
    // No generated head or weight is negative, so an entry left at -1 fails the comparison below.
    std::vector<int> ij(2 * n * d, -1);
    std::vector<double> A(n * d, -1.0);
    Set_Rand_Seed(5);
    Make_Rand_Sparse_Matrix(n, d, ij.data(), A.data());
    // The same seed again lets the loop replay the draws the generator made and predict each arc
    // from them.
    Set_Rand_Seed(5);
    for (int k = 0; k < n * d; ++k) {
        // Declarators are initialized from left to right, so the head takes the first draw and the
        // weight the second. Swapping them would break the comparison from arc 0 on.
        const int r_head = Rand_15(), r_weight = Rand_15();
        EXPECT_EQ(ij[2 * k], k / d) << "arc " << k;
        // The integer division keeps the head below n: the largest draw gives 7 * 32767 / 32768 =
        // 6.
        EXPECT_EQ(ij[2 * k + 1], n * r_head / 32768) << "arc " << k;
        // Exact equality is sound for these doubles, since the division is by a power of two.
        EXPECT_EQ(A[k], r_weight * 100.0 / 32768.0) << "arc " << k;
    }
}

TEST(GeneratorsRandom, HeadsStayInRangePastSixtyFiveThousandNodes)
{
    // nnodes * r passes 2^31 here; the head must still lie in 0..n-1 and
    // the upper part of the range must be hit.
    const int n = 100000, d = 2;
    std::vector<int> ij(2 * n * d);
    std::vector<double> A(n * d);
    std::vector<double> tau(n * d);
    Set_Rand_Seed(9);
    Make_Rand_Sparse_Matrix(n, d, ij.data(), A.data());
    int high = 0;
    for (int k = 0; k < n * d; ++k) {
        ASSERT_GE(ij[2 * k + 1], 0) << "arc " << k;
        ASSERT_LT(ij[2 * k + 1], n) << "arc " << k;
        // Heads from 90000 up are a tenth of the range, so some 20000 of the 200000 arcs should
        // count here; the limit of 1000 leaves a wide margin.
        high += ij[2 * k + 1] >= 90000;
    }
    EXPECT_GT(high, 1000);

    // There is no new seed, so the draws go on from the first list. tau starts at 0, below the
    // smallest duration, so an entry left unwritten fails as well.
    Semi_Make_Rand_Sparse_Matrix(n, d, ij.data(), A.data(), tau.data());
    for (int k = 0; k < n * d; ++k) {
        ASSERT_TRUE(ij[2 * k + 1] >= 0 && ij[2 * k + 1] < n) << "arc " << k;
        ASSERT_TRUE(A[k] >= 0.0 && A[k] < 100.0) << "arc " << k;
        // A duration is never 0: the smallest draw gives 100/32768.
        ASSERT_TRUE(tau[k] >= 100.0 / 32768.0 && tau[k] <= 100.0) << "arc " << k;
    }
}

TEST(GeneratorsRandom, SemiSparseMatrixDrawsHeadWeightThenDuration)
{
    const int n = 4, d = 2;
    std::vector<int> ij(2 * n * d);
    std::vector<double> A(n * d), tau(n * d);
    Set_Rand_Seed(77);
    Semi_Make_Rand_Sparse_Matrix(n, d, ij.data(), A.data(), tau.data());
    Set_Rand_Seed(77);
    for (int k = 0; k < n * d; ++k) {
        const int r1 = Rand_15(), r2 = Rand_15(), r3 = Rand_15();
        EXPECT_EQ(ij[2 * k], k / d);
        EXPECT_EQ(ij[2 * k + 1], n * r1 / 32768);
        EXPECT_EQ(A[k], r2 * 100.0 / 32768.0);
        // The draw is raised by one before scaling, so durations run from 100/32768 to exactly
        // 100, while weights start at 0 and stay below 100.
        EXPECT_EQ(tau[k], (r3 + 1) * 100.0 / 32768.0);
    }
}

TEST(GeneratorsRandom, MinMaxFunctionGroupsAndCounts)
{
    // Arcs are laid out by node, then by group, then by arc within the group: 5 * 3 * 4 = 60 in
    // all.
    const int n = 5, d = 3, r_count = 4, m = n * d * r_count;
    std::vector<int> ij(2 * m, -1), group(m, -1), counts(n, -1);
    std::vector<double> A(m, -1.0);
    Set_Rand_Seed(3);
    Make_Rand_Min_Max(n, d, r_count, ij.data(), A.data(), group.data(), counts.data());
    Set_Rand_Seed(3);
    EXPECT_EQ(counts, std::vector<int>(n, d));
    int ones = 0;
    for (int k = 0; k < m; ++k) {
        const int r_head = Rand_15(), r_weight = Rand_15();
        EXPECT_EQ(ij[2 * k], k / (d * r_count)) << "arc " << k;
        // Group numbers start again at 0 for each node. Arc 17 has tail 17 / 12 = 1 and group (17
        // / 4) % 3 = 1.
        EXPECT_EQ(group[k], (k / r_count) % d) << "arc " << k;
        EXPECT_EQ(ij[2 * k + 1], n * r_head / 32768) << "arc " << k;
        // A weight is 0 or 1 by the upper half of the draw: 16383 gives 0 and 16384 gives 1.
        EXPECT_EQ(A[k], r_weight >= 16384 ? 1.0 : 0.0) << "arc " << k;
        ones += A[k] == 1.0;
    }
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, m);
}

TEST(GeneratorsRandom, EmptySizesWriteNothing)
{
    struct Case {
        const char *name;
        int nnodes, d, r_count;
    };
    const Case cases[] = {
        {"no nodes", 0, 3, 2},       {"no arcs per node", 4, 0, 2},
        {"negative nodes", -2, 3, 2}, {"negative degree", 4, -1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The generators cannot produce -9, so any write shows up in the comparisons.
        std::vector<int> ij(16, -9);
        std::vector<double> A(8, -9.0), tau(8, -9.0);
        Make_Rand_Sparse_Matrix(c.nnodes, c.d, ij.data(), A.data());
        Semi_Make_Rand_Sparse_Matrix(c.nnodes, c.d, ij.data(), A.data(), tau.data());
        EXPECT_EQ(ij, std::vector<int>(16, -9));
        EXPECT_EQ(A, std::vector<double>(8, -9.0));
        EXPECT_EQ(tau, std::vector<double>(8, -9.0));
    }
    // A min-max function with no groups still records 0 groups per node,
    // but draws no arc; an invalid size writes nothing.
    std::vector<int> ij(16, -9), group(8, -9), counts(4, -9);
    std::vector<double> A(8, -9.0);
    Make_Rand_Min_Max(4, 0, 2, ij.data(), A.data(), group.data(), counts.data());
    EXPECT_EQ(counts, std::vector<int>(4, 0));
    EXPECT_EQ(ij, std::vector<int>(16, -9));
    // The call above set the counts to 0, so they are refilled before checking that the invalid
    // sizes leave them alone.
    counts.assign(4, -9);
    Make_Rand_Min_Max(4, 2, -1, ij.data(), A.data(), group.data(), counts.data());
    Make_Rand_Min_Max(0, 2, 2, ij.data(), A.data(), group.data(), counts.data());
    EXPECT_EQ(counts, std::vector<int>(4, -9));
    EXPECT_EQ(group, std::vector<int>(8, -9));
}

} // namespace
