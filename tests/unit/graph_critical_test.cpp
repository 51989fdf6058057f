// The graph window's "Critical" command and the host service under it:
// the service's argument checks, the window's message when no provider
// is installed, and Ctrl-C stopping the real provider (tavolib loaded as
// a plug-in), which leaves the highlight as it was and the flag raised
// for the statement that chose the menu.
#include "graph_draw_fixture.h"
#include "host/libvembra.h"
#include "host/vembra_critical.h"
#include "vembra/core/host_call.h"
#include "vembra/lang/critical_service.h"
#include "window/dialog.h"
#include "window/modes.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace {

using namespace graph_fixture;

struct BadCall {
    const char *what;
    int nodes, arcs;
    int tail, head;
    double weight;
};

TEST(CriticalService, RefusesBadArgumentsBeforeAnyProvider) {
    const BadCall cases[] = {
        {"no node", 0, 1, 1, 1, 1.0},       {"negative arc count", 2, -1, 1, 1, 1.0},
        {"tail 0", 2, 1, 0, 1, 1.0},        {"head past the nodes", 2, 1, 1, 3, 1.0},
        {"NaN weight", 2, 1, 1, 2, NAN},    {"+Inf weight", 2, 1, 1, 2, INFINITY},
        {"-Inf weight", 2, 1, 1, 2, -INFINITY},
        {"two weights overflow", 2, 1, 1, 2, DBL_MAX / 8},
        {"two weights overflow below", 2, 1, 1, 2, -DBL_MAX / 8},
    };
    for (const BadCall &c : cases) {
        unsigned char critical = 7;
        vembra_critical_result result{1.0, 9, 9};
        char err[64];
        EXPECT_EQ(vembra_critical_arcs(c.nodes, c.arcs, &c.tail, &c.head, &c.weight, &critical, &result, err,
                                       sizeof err),
                  VEMBRA_CRITICAL_BAD_ARGUMENT)
            << c.what;
        EXPECT_NE(err[0], '\0') << c.what;
        EXPECT_EQ(critical, 7) << c.what;
        EXPECT_EQ(result.components, 9) << c.what;
    }
    vembra_critical_result result{};
    EXPECT_EQ(vembra_critical_arcs(2, 1, nullptr, nullptr, nullptr, nullptr, &result, nullptr, 0),
              VEMBRA_CRITICAL_BAD_ARGUMENT);
    // The largest weights that add up: past the checks, to the provider.
    vembra_set_critical_provider(nullptr);
    const int tail = 1, head = 2;
    const double weight = DBL_MAX / 8 / 2;
    unsigned char critical = 0;
    EXPECT_EQ(vembra_critical_arcs(2, 1, &tail, &head, &weight, &critical, &result, nullptr, 0),
              VEMBRA_CRITICAL_UNAVAILABLE);
}

class CriticalWindow : public GraphWindow {
  protected:
    Arc *ring[2] = {nullptr, nullptr};
    void SetUp() override {
        GraphWindow::SetUp();
        Node *a = add_node(g, 100, 100, "a"), *b = add_node(g, 600, 100, "b");
        ring[0] = add_arc(g, a, b, "ab");
        ring[1] = add_arc(g, b, a, "ba");
        ring[0]->cost = 2;
        ring[1]->cost = 4;
        finish(g);
        set_up_arcs();
    }
    static std::string info() {
        vg::Window *w = vg::find_window(0);
        return w ? w->info : "";
    }
};

TEST_F(CriticalWindow, WithoutTheToolboxSaysSoAndChangesNothing) {
    vembra_set_critical_provider(nullptr);
    HiliteArc(pg, ring[0]);
    const std::string before = info();
    ShowCritical(pg);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(dialogs.asked[0].title.find("Critical needs the max-plus toolbox"), std::string::npos);
    EXPECT_EQ(info(), before);
    EXPECT_EQ(pg->hilited_arc_number, 1);
}

TEST_F(CriticalWindow, CtrlCStopsTheComputationAndKeepsTheFlag) {
    vembra::load_plugin_file(std::string(VEMBRA_BUILD_PLUGIN_DIR) + "/tavolib.so");
    vembra::lang::install_critical_service();
    // Unstopped first: the ring of mean 3 is critical.
    ShowCritical(pg);
    EXPECT_EQ(info(), "VemGraph 1.0 : Critical: lambda = 3, 1 critical component, 2 arcs");
    EXPECT_EQ(pg->hilited_arc_number, 2);
    // Node numbers out of step with the list (out of range, or taken)
    // still give each node its own index.
    const int own = ring[0]->tail->number;
    for (int number : {5, ring[0]->head->number}) {
        UnhiliteAll(pg);
        ring[0]->tail->number = number;
        ShowCritical(pg);
        EXPECT_EQ(info(), "VemGraph 1.0 : Critical: lambda = 3, 1 critical component, 2 arcs") << number;
        EXPECT_EQ(pg->hilited_arc_number, 2) << number;
    }
    ring[0]->tail->number = own;
    UnhiliteAll(pg);
    HiliteArc(pg, ring[1]);
    vembra_request_interrupt();
    ShowCritical(pg);
    EXPECT_EQ(info(), "VemGraph 1.0 : Critical: interrupted");
    EXPECT_EQ(vembra_take_interrupt(), 1); // still up, for the statement that chose the menu
    EXPECT_EQ(pg->hilited_arc_number, 1);
    EXPECT_TRUE(ring[1]->hilited);
    EXPECT_TRUE(dialogs.asked.empty());
    vembra_set_critical_provider(nullptr);
}

} // namespace
