// Allocation faults inside the host's graphics services: allocation N of
// the standard allocator fails, for N = 1, 2, ... until the call
// completes.  No exception leaves a service; each failing call reports
// the service's own failure and changes nothing it promises to keep.
#include "alloc_fault_new.h"
#include "graphics_fixture.h"

#include <functional>
#include <string>

using namespace graphics_test;

namespace {

class ServiceFaults : public GraphicsTest {
  protected:
    struct Service {
        const char *name;
        std::function<void()> prepare;
        std::function<bool()> call;  // true when the service reports success
        std::function<bool()> done;  // its effect is there
    };

    // Runs s with allocation nth failing, for nth = 1, 2, ... until the
    // call completes with no allocation left to fail.
    static void sweep(const Service &s) {
        SCOPED_TRACE(s.name);
        bool completed = false;
        for (long nth = 1; nth < 5000 && !completed; ++nth) {
            reset();
            s.prepare();
            testing::internal::CaptureStderr(); // the memory texts
            new_countdown = nth;
            bool ok = false, escaped = false;
            try {
                ok = s.call();
            } catch (...) {
                escaped = true;
            }
            completed = new_countdown != 0; // the armed failure was never met
            new_countdown = 0;
            testing::internal::GetCapturedStderr();
            ASSERT_FALSE(escaped) << "allocation " << nth << " escaped the service";
            if (!ok) {
                EXPECT_FALSE(s.done()) << "allocation " << nth << ": failure reported, yet done";
            }
            if (completed) {
                EXPECT_TRUE(ok && s.done()) << "the unfailed call did not succeed";
            }
        }
        EXPECT_TRUE(completed);
    }

    static int count() { return int(drawn(0).size()); }

    // The drawing commands with their arguments made beforehand, so that
    // only the service allocates while a failure is armed.
    static int draw_lines() {
        static double x[] = {1, 2, 3, 4}, y[] = {4, 3, 2, 1};
        int n = 4, close = 0;
        return dr1_("xlines", "xv", &n, &close, nullptr, nullptr, nullptr, nullptr, x, y, nullptr,
                    nullptr, 0, 0);
    }
    static int draw_text() {
        int flag = 0;
        double x = 5, y = 5, angle = 0;
        return dr1_("xstring", "a label long enough to be allocated", &flag, nullptr, nullptr,
                    nullptr, nullptr, nullptr, &x, &y, &angle, nullptr, 0, 0);
    }
};

TEST_F(ServiceFaults, DrawingsMenusDialogsAndCopiesReportTheirFailure) {
    const Service services[] = {
        {"xlines", [] { set("window", 0); },
         [] { return draw_lines() == 0; }, [] { return count() == 1; }},
        {"xstring", [] { set("window", 0); }, [] { return draw_text() == 0; },
         [] { return count() == 1; }},
        {"xor pair",
         [] {
             set("window", 0);
             set("alufunction", 6);
             draw_lines();
         },
         [] { return draw_lines() == 0; }, [] { return count() == 0; }},
        {"AddMenu", [] { set("window", 0); },
         [] {
             int window = 0, error = -1;
             char one[] = "one", two[] = "two";
             char *items[] = {one, two};
             AddMenu(&window, "Graph", items, 2, 0, "graph", &error);
             return error == 0;
         },
         [] { return g::find_window(0)->menus.size() == 5; }},
        {"DialogWindow",
         [] {
             g::DialogAnswer a;
             a.kind = g::AnswerKind::Text;
             a.text = "an answer long enough to be allocated";
             answer(a);
         },
         [] {
             VembraDialog = {"Name?", "", nullptr, 0};
             return DialogWindow() == 1;
         },
         [] { return dialog_str && std::string(dialog_str) == "an answer long enough to be allocated"; }},
        {"copy", [] { set("window", 0); draw_lines(); },
         [] { return vemg_h_copyclip(0) == 0; }, [] { return !g::clipboard().svg.empty(); }},
    };
    for (const Service &s : services)
        sweep(s);
}

// Services without a result: the call returns, and either took effect or
// left the window as it was.
TEST_F(ServiceFaults, ServicesWithoutAResultReturn) {
    const std::string info = "an information line long enough to be allocated";
    const Service services[] = {
        {"wininfo", [] { set("window", 0); },
         [&] {
             wininfo(info.c_str());
             return g::find_window(0)->info == info;
         },
         [&] { return g::find_window(0)->info == info; }},
        {"Setpopupname", [] { set("window", 0); },
         [&] {
             Setpopupname(info.c_str());
             return g::find_window(0)->name == info;
         },
         [&] { return g::find_window(0)->name == info; }},
    };
    for (const Service &s : services)
        sweep(s);
}

} // namespace
