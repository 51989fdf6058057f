// The display of full max-plus matrices: talg_p__ directly and through
// impelm_ 39, compared with the expected console text.
#include "mp_stack_fixture.h"

#include "host/vembra_numerics.h"

#include <string>
#include <vector>

using namespace mptest;

namespace {

// In the tables this prints as "-.", while +kInf prints as "Inf".
const double E = -kInf;

// The defaults are the same values that EntryPrintsTheTopVariable stores in iop_, so direct calls
// and calls through impelm_ format alike.
struct Words {
    int maxc = 10, mode = 1, ll = 80;
};

// Prints x with the formatter and returns the console text.
std::string format(int m, int n, std::vector<double> x, Words w = {}) {
    // A negative size selects the "eye *" heading. The sign goes on to talg_p__ unchanged, and
    // only the buffer sizes and the leading dimension use the absolute value.
    int rows = m < 0 ? -m : m, cols = n < 0 ? -n : n;
    std::vector<int> iw(size_t(2 * cols + rows * cols) + 1);
    std::vector<char> cw(size_t(w.ll + 64));
    int nx = rows, unit = 6, len = int(cw.size());
    testing::internal::CaptureStdout();
    talg_p__(x.data(), &nx, &m, &n, &w.maxc, &w.mode, &w.ll, &unit, cw.data(), iw.data(), &len);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(MpDisplay, FormatterCases) {
    struct Case {
        const char *name;
        int m, n;
        // Elements are stored column by column: {0, E, 3, 1} as 2 x 2 has 0 and E in its first
        // column, so the printed rows are "0 3" and "-. 1".
        std::vector<double> x;
        Words w;
        const char *want;
    } cases[] = {
        {"1x1 without brackets", 1, 1, {3}, {}, "   3\n"},
        {"1x1 is never scaled", 1, 1, {5e9}, {}, "    5.000D+09\n"},
        {"epsilon prints -.", 2, 2, {0, E, 3, 1}, {}, "[  0     3 ]\n[ -.     1 ]\n"},
        {"infinity, NaN and negatives", 1, 3, {kInf, NAN, -2.5}, {},
         "[  Inf   Nan  -2.5 ]\n"},
        {"decimals as needed", 1, 3, {0.5, 1.0 / 3, 12345.678}, {},
         "[  0.5   0.33333333   12345.678 ]\n"},
        {"not scaled between 1e3 and 1e4", 1, 2, {1500, 9000}, {}, "[  1500   9000 ]\n"},
        {"scaled between 1e9 and 1e10", 1, 2, {2e9, 5e9}, {},
         "   1.0D+09 *\n\n[  2   5 ]\n"},
        {"scaled from 1e8 on (maxc - 2 digits)", 1, 2, {1e8, 2e8}, {},
         "   1.0D+08 *\n\n[  1   2 ]\n"},
        {"tiny elements print as 0", 1, 2, {1, 1e-20}, {}, "[  1   0 ]\n"},
        {"exponent form in mode 0", 1, 2, {1, E}, {10, 0, 80}, "[   1.000D+00  -.   ]\n"},
        {"identity-shaped heading", -1, -1, {0}, {}, "eye *\n\n   0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison is exact, so padding, blank lines and the final newline all count.
        EXPECT_EQ(format(c.m, c.n, c.x, c.w), c.want);
    }
}

TEST(MpDisplay, WideMatricesPrintInColumnBlocks) {
    std::vector<double> x;
    for (int k = 1; k <= 6; ++k)
        x.push_back(100 * k + 0.25);
    // Every column is 9 wide ("  100.25 "); a line of 30 holds three.
    std::string got = format(1, 6, x, {10, 1, 30});
    // Three columns take 27 characters; a fourth would need 36 and pass the line of 30.
    EXPECT_EQ(got, "\n column 1 to 3\n\n[  100.25   200.25   300.25 ]\n"
                   "\n column 4 to 6\n\n[  400.25   500.25   600.25 ]\n");
}

TEST(MpDisplay, BlocksLeaveTwoColumnsOfTheLine) {
    // 10:30 at the default line of 80: columns 5 wide, so 15 of them (75)
    // fit within 80 - 2 and the 16th starts the next block.
    std::vector<double> x;
    std::string first = "[", second = "[";
    for (int k = 10; k <= 30; ++k) {
        x.push_back(k);
        (k < 25 ? first : second) += "  " + std::to_string(k) + " ";
    }
    // The headings count column positions from 1, not the values held there.
    EXPECT_EQ(format(1, 21, x), "\n column 1 to 15\n\n" + first + "]\n" +
                                    "\n column 16 to 21\n\n" + second + "]\n");
}

TEST(MpDisplay, StopStatusEndsThePrinting) {
    // With one line allowed, only the first of the three rows may appear.
    int lines = 1;
    outlimit_(&lines);
    std::string got = format(3, 1, {1, 2, 3});
    int unlimited = -1;
    // The limit is set outside the formatter call and would cut later displays short, so it is
    // lifted before the result is checked.
    outlimit_(&unlimited);
    EXPECT_EQ(got, "[  1 ]\n");
}

TEST(MpDisplay, EntryPrintsTheTopVariable) {
    struct Case {
        const char *name;
        Mat x;
        const char *want;
    } cases[] = {
        {"empty", empty(), "\n     []\n"},
        {"matrix", mat(2, 2, {0, E, 3, 1}), "\n[  0     3 ]\n[ -.     1 ]\n"},
        {"complex shows both parts", cmat(1, 2, {1, 2}, {E, 0}),
         "\n first parts:\n[  1   2 ]\n\n second parts:\n[ -.     0 ]\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        // Set anew for each case, because the expected text depends on the digits, mode and line
        // length held in the global iop_.
        iop_.display_maxc = 10;
        iop_.display_mode = 1;
        iop_.line_length = 80;
        iop_.display_lines = 0;
        s.push(c.x);
        testing::internal::CaptureStdout();
        int rc = s.run(impelm_, 39, 1);
        std::string got = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, 0);
        // Through the gateway a blank line comes first; the same 2 x 2 matrix in FormatterCases
        // prints without it.
        EXPECT_EQ(got, c.want);
    }
    Stack s;
    iop_.display_lines = -1; // displays switched off
    s.push(scalar(1));
    testing::internal::CaptureStdout();
    s.run(impelm_, 39, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // iop_ is global, so displays are switched back on for whatever runs next.
    iop_.display_lines = 0;
}
