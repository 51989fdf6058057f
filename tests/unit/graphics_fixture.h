// graphics_fixture.h -- a clean host window table for each test and short
// forms of the drawing commands.
#pragma once

#include "host/vembra_graphics.h"
#include "vembra/graphics/front_end.h"
#include "vembra/graphics/output.h"
#include "vembra/graphics/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace graphics_test {

namespace g = vembra::graphics;

class GraphicsTest : public ::testing::Test {
  protected:
    // Windows, handlers and the front end are shared by the whole process, so they are cleaned on
    // both sides of a test.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Handlers are withdrawn first, so that none from an earlier test can run while the windows
    // are removed. A null front end puts the scripted one back in use, and its answers and
    // messages are emptied because they outlive a test.
    static void reset() {
        reset_vemg_handler();
        reset_vemg_click_handler();
        reset_vemg_command_handler();
        reset_vemg_deletegwin_handler();
        g::set_front_end(nullptr);
        g::scripted_front_end().reset();
        g::remove_all_windows();
        g::clear_clipboard();
        SetDriver_("Rec", 0);
    }

    static int set(const char *key, int a, int b = 0) {
        return dr1_("xset", key, &a, &b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, 0, 0);
    }
    static int lines(std::vector<double> x, std::vector<double> y, int close = 0,
                     const char *command = "xlines") {
        // The count comes from x alone, so y must hold at least as many values.
        int n = int(x.size());
        return dr1_(command, "xv", &n, &close, nullptr, nullptr, nullptr, nullptr, x.data(),
                    y.data(), nullptr, nullptr, 0, 0);
    }
    static int box(const char *command, double x, double y, double w, double h) {
        int a1 = 0, a2 = 23040;
        return dr1_(command, "xv", &a1, &a2, nullptr, nullptr, nullptr, nullptr, &x, &y, &w, &h, 0,
                    0);
    }
    static int text(const char *s, double x, double y) {
        int flag = 0;
        double angle = 0;
        return dr1_("xstring", s, &flag, nullptr, nullptr, nullptr, nullptr, nullptr, &x, &y, &angle,
                    nullptr, 0, 0);
    }
    static void frame(double xmin, double ymin, double xmax, double ymax) {
        double zero[4] = {0, 0, 0, 0}, f[4] = {xmin, ymin, xmax, ymax};
        Nsetscale2d_(nullptr, zero, f, "nn", 0);
    }
    // The drawings are copied, so a result stays valid when the list changes later. An unknown
    // window gives an empty vector, just as an empty window does.
    static std::vector<g::Drawing> drawn(int window) {
        std::vector<g::Drawing> out;
        if (const g::Window *w = g::find_window(window))
            w->list.each([&](const g::Drawing &d) { out.push_back(d); });
        return out;
    }
    static int current() {
        // -1 is no window number, so it shows up if xget does not write one.
        int verbose = 0, win = -1;
        dr_("xget", "window", &verbose, &win, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, 0, 0);
        return win;
    }
    // A full queue is a fatal failure, but it ends only this helper, and the calling test goes on.
    static void answer(g::DialogAnswer a) { ASSERT_TRUE(g::scripted_front_end().queue(a)); }
    static g::DialogAnswer button(int n) {
        g::DialogAnswer a;
        a.kind = g::AnswerKind::Button;
        a.button = n;
        return a;
    }
    static std::vector<std::string> messages() {
        const auto &m = g::scripted_front_end().messages();
        return std::vector<std::string>(m.begin(), m.end());
    }
};

} // namespace graphics_test
