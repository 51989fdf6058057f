// mpplot and mpgantt as a script calls them, checked on what the window's
// list holds: the lines of the trajectories, the bars of the chart, the
// ticks' numbers, and the errors of hostile arguments.
#include "vembra/graphics/plot_frame.h"
#include "vembra/graphics/windows.h"
#include "vembra/lang/interp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace vembra;
using namespace vembra::lang;
namespace g = vembra::graphics;

namespace {

std::vector<g::Drawing> drawn(int window, g::Shape shape, int thickness = -1) {
    std::vector<g::Drawing> out;
    const g::Window *w = g::find_window(window);
    if (!w) return out;
    w->list.each([&](const g::Drawing &d) {
        if (d.shape == shape && (thickness < 0 || d.thickness == thickness)) out.push_back(d);
    });
    return out;
}

bool has_text(int window, const std::string &text) {
    for (const g::Drawing &d : drawn(window, g::Shape::Text))
        if (d.text == text) return true;
    return false;
}

double number(Interpreter &in, const std::string &name) { return in.find_variable(name)->re.at(0); }

class PlotTest : public ::testing::Test {
  protected:
    void TearDown() override { g::remove_all_windows(); }
    Interpreter in;
};

TEST_F(PlotTest, TrajectoryMinusItsRateIsFlatAndBreaksAtEpsilon) {
    // Row 1 grows by 2 per step; row 2 by 2 too, with an epsilon event at
    // k = 2 that splits its line in two.
    ASSERT_TRUE(in.run_protected("l = mpplot([0 2 4 6 8; 1 3 -Inf 7 9], [], 4);", ""));
    EXPECT_DOUBLE_EQ(number(in, "l"), 2);
    std::vector<g::Drawing> lines = drawn(4, g::Shape::Lines, 2);
    // Row 1 one line of five points and its legend line, row 2 two lines
    // of two points and its legend line.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].x.size(), 5u);
    for (double y : lines[0].y) EXPECT_DOUBLE_EQ(y, lines[0].y[0]);
    EXPECT_EQ(lines[2].x.size(), 2u);
    EXPECT_EQ(lines[3].x.size(), 2u);
    EXPECT_GT(lines[2].y[0], lines[0].y[0]); // row 2 lies one above
    // The gap spans k = 1 to 3: two steps.
    EXPECT_NEAR(lines[3].x[0] - lines[2].x[1], 2 * (lines[2].x[1] - lines[2].x[0]), 1e-9);
    EXPECT_NE(lines[0].colour, lines[2].colour);
    EXPECT_EQ(lines[2].colour, lines[3].colour);
    EXPECT_EQ(lines[1].colour, lines[0].colour); // legend in the row's colour
    EXPECT_TRUE(has_text(4, "x1"));
    EXPECT_TRUE(has_text(4, "x2"));
    EXPECT_TRUE(has_text(4, "λ ≈ 2"));
    EXPECT_TRUE(has_text(4, "k"));
}

TEST_F(PlotTest, RateRule) {
    struct Case {
        const char *call;
        double lambda;
    } cases[] = {
        {"mpplot([0 3 7 10 14 17 21 24 28])", 3.5},        // period 2: half the run
        {"mpplot([5])", 0},                                 // one column
        {"mpplot([0 1 2; -Inf -Inf -Inf])", 1},             // rows without events skipped
        {"mpplot([0 1 2; 0 5 10])", 5},                     // the fastest row
        {"mpplot([0 2 4], 1.5)", 1.5},                      // given
        {"mpplot([0 2 4], [])", 2},                         // [] asks for the estimate
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(in.run_protected(std::string("l = ") + c.call + ";", "")) << c.call;
        EXPECT_DOUBLE_EQ(number(in, "l"), c.lambda) << c.call;
    }
}

TEST_F(PlotTest, PicturesUpToTheLimitDraw) {
    // 200000 bars is the most; epsilon events count for nothing.
    ASSERT_TRUE(in.run_protected("X = zeros(2, 100001); X(:, 1) = -Inf; mpgantt(X, 1, 2);", ""));
    EXPECT_EQ(drawn(2, g::Shape::FilledRect).size(), 200000u);
}

TEST_F(PlotTest, GanttBarsSpanEventsAndDurations) {
    ASSERT_TRUE(in.run_protected("mpgantt([0 4 8; 1 -Inf 9], [2; 1], 3);", ""));
    std::vector<g::Drawing> bars = drawn(3, g::Shape::FilledRect);
    ASSERT_EQ(bars.size(), 5u); // no bar for the epsilon event
    // Bar boxes are x, upper y, width, height: widths in proportion to the
    // durations, starts in proportion to the event times.
    double unit = bars[0].x[1] / 2;
    EXPECT_NEAR(bars[1].x[0] - bars[0].x[0], 4 * unit, 1e-9);
    EXPECT_NEAR(bars[3].x[1], unit, 1e-9);
    EXPECT_NEAR(bars[4].x[0] - bars[3].x[0], 8 * unit, 1e-9);
    EXPECT_GT(bars[0].y[0], bars[3].y[0]); // row 1 above row 2
    EXPECT_TRUE(has_text(3, "x1"));

    // Without durations each bar reaches the row's next event.
    ASSERT_TRUE(in.run_protected("mpgantt([0 4 10], [], 3);", ""));
    bars = drawn(3, g::Shape::FilledRect);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NEAR(bars[1].x[1] / bars[0].x[1], 6.0 / 4.0, 1e-9);
}

TEST_F(PlotTest, HostileArgumentsAreErrors) {
    const char *calls[] = {
        "mpplot([0 NaN 2])",       "mpplot([0 Inf 2])",         "mpplot([1+2i 3])",
        "mpplot(\"abc\")",         "mpplot([])",                "mpplot([0 1], Inf)",
        "mpplot([0 1], [1 2])",    "mpplot([0 1], 1, -1)",      "mpplot([0 1], 1, 1e9)",
        "mpplot([0 1], 1, 1.5)",   "mpgantt([0 1], [1 2])",     "mpgantt([0 1], -1)",
        "mpgantt([0 1], NaN)",     "mpgantt([0 1], 1, 5000)",   "mpgantt(list(1))",
        "mpplot(1, 2, 3, 4)",
        // More than a picture holds: the window's list would grow by
        // gigabytes.
        "mpplot(zeros(3, 1500000))",  "mpgantt(zeros(2, 100001))",
    };
    for (const char *call : calls) {
        EXPECT_FALSE(in.run_protected(call, "")) << call;
        EXPECT_TRUE(in.run_protected("check_true(true)", "")) << call;
    }
}

TEST(PlotTicks, NiceSteps) {
    struct Case {
        double lo, hi;
        int count;
        bool integers;
        double first, last, step;
    } cases[] = {
        {0, 8, 5, true, 0, 8, 2},     {-1.5, 1, 5, false, -1.5, 1, 0.5},
        {0.3, 0.7, 4, false, 0.3, 0.7, 0.1}, {0, 3, 10, true, 0, 3, 1},
        {5, 5, 4, false, 4, 6, 0.5},  {1e9, 1e9 + 50, 5, false, 1e9, 1e9 + 50, 10},
    };
    for (const Case &c : cases) {
        double lo = c.lo, hi = c.hi;
        std::vector<double> t = g::nice_ticks(lo, hi, c.count, c.integers);
        ASSERT_GE(t.size(), 2u) << c.lo;
        EXPECT_NEAR(t.front(), c.first, 1e-9) << c.lo;
        EXPECT_NEAR(t.back(), c.last, 1e-9) << c.lo;
        EXPECT_NEAR(t[1] - t[0], c.step, 1e-9) << c.lo;
        EXPECT_LE(lo, c.lo + 1e-9);
        EXPECT_GE(hi, c.hi - 1e-9);
    }
    EXPECT_EQ(g::tick_label(0.5, 0.5), "0.5");
    EXPECT_EQ(g::tick_label(-2, 2), "-2");
}

} // namespace
