// Commands that erase a node or an arc: erasing clears what lies under the
// erased picture too, so after each command the window, rendered to
// pixels, must equal a fresh drawing of the same graph.  The fixture has
// an arc of two other nodes passing under node m, and m's own arcs
// crossing another arc.
#include "graph_draw_fixture.h"
#include "vembra/graphics/render.h"
#include "window/modes.h"

#include <functional>
#include <string>

using namespace graph_fixture;

namespace {

class Erase : public GraphWindow {
  protected:
    Node *m = nullptr;
    Arc *m_arc = nullptr;
    void SetUp() override {
        GraphWindow::SetUp();
        Node *p = add_node(g, 100, 500, "p"), *q = add_node(g, 900, 500, "q");
        m = add_node(g, 490, 500, "a_long_name_for_m", NODE_SOURCE);
        Node *r = add_node(g, 490, 100, "r"), *s = add_node(g, 300, 300, "s"), *t = add_node(g, 700, 300, "t");
        add_arc(g, p, q, "under_m")->cost = 1;
        m_arc = add_arc(g, m, r, "m_to_r");
        m_arc->cost = 2;
        add_arc(g, s, t, "crossed")->cost = 3;
        add_arc(g, m, m, "loop")->cost = 4;
        finish(g);
        set_up_arcs();
        pg->mode = MODE_MODIFY;
        pg->node_display = 1;
        pg->arc_display = 1;
        RedrawGraph(pg);
    }
    static std::string pixels() {
        std::string png, error;
        EXPECT_TRUE(vg::render_window(*vg::find_window(0), vg::PictureFormat::Png, png, error)) << error;
        return png;
    }
    std::string fresh() {
        ClearDraw(0);
        DrawGraph(pg);
        return pixels();
    }
};

TEST_F(Erase, EveryErasingCommandLeavesWhatAFreshDrawingShows) {
    struct Case {
        const char *what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"drag m away",
         [this] {
             WhenDownMove(pg, 500, 510, 500, 510);
             WhenDownMove(pg, 500, 510, 760, 820);
             StopMoving(pg, 760, 820);
         }},
        {"drag m onto another arc",
         [this] {
             WhenDownMove(pg, 500, 510, 500, 510);
             StopMoving(pg, 400, 310);
         }},
        {"delete m",
         [this] {
             HiliteNode(pg, m);
             XplexDelObject(pg);
         }},
        {"delete m's arc",
         [this] {
             HiliteArc(pg, m_arc);
             XplexDelObject(pg);
         }},
        {"remove m's mark",
         [this] {
             HiliteNode(pg, m);
             RemoveSourceSink(pg);
         }},
        {"make m a sink", [this] {
             HiliteNode(pg, m);
             CreateSink(pg);
         }},
        {"shorter name for m", [this] { ChangeNodeName(pg, m, "m"); }},
        {"shorter name for m's arc", [this] { ChangeArcName(pg, m_arc, "a"); }},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        const std::string before = pixels();
        c.run();
        const std::string after = pixels();
        // Compared as booleans: a failure would print the whole PNG.
        EXPECT_TRUE(after != before) << c.what << ": the command changed nothing";
        EXPECT_TRUE(after == fresh()) << c.what << ": differs from a fresh drawing";
    }
}

} // namespace
