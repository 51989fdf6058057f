// A six-node graph with parallel arcs in both directions, loops, a source,
// a sink, texts and highlights, drawn and exported through the host's
// export service as SVG, PNG and PDF.  Set VEMGRAPH_PICTURE_DIR to keep
// the pictures for a look.
#include "graph_draw_fixture.h"
#include "host/vembra_graphics.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace graph_fixture;
namespace fs = std::filesystem;

namespace {

using Export = GraphWindow;

std::string head_of(const fs::path &file, size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    std::string s(bytes, '\0');
    in.read(s.data(), static_cast<std::streamsize>(bytes));
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

void build_six_nodes(PlexorGraph *pg) {
    Graph *g = pg->graph;
    Node *n1 = add_node(g, 90, 390, "in", NODE_SOURCE);
    Node *n2 = add_node(g, 290, 490, "n2");
    Node *n3 = add_node(g, 290, 290, "n3");
    Node *n4 = add_node(g, 490, 490, "n4");
    Node *n5 = add_node(g, 490, 290, "n5");
    Node *n6 = add_node(g, 690, 390, "out", NODE_SINK);
    struct Link {
        Node *tail, *head;
        const char *name;
        double cost;
    } links[] = {
        {n1, n2, "a1", 2},   {n1, n3, "a2", 3},   {n2, n4, "a3", 1.5}, {n4, n2, "a4", 4},
        {n2, n4, "a5", 2.5}, {n2, n3, "a6", 1},   {n3, n5, "a7", 5},   {n5, n4, "a8", 0.5},
        {n4, n6, "a9", 2},   {n5, n6, "a10", 1},  {n3, n3, "l1", 7},   {n3, n3, "l2", 8},
        {n6, n6, "l3", 9},
    };
    for (const Link &l : links)
        add_arc(g, l.tail, l.head, l.name)->cost = l.cost;
    n2->color = 2;
    n5->color = 5;
    finish(g);
    for (Mylink *cell = g->arcs->head; cell; cell = cell->next)
        SetCoordinatesArc(pg, static_cast<Arc *>(cell->element));
    pg->node_display = 1;
    pg->arc_display = 2;
}

TEST_F(Export, SixNodeGraphToSvgPngAndPdf) {
    build_six_nodes(pg);
    ComputeBox(pg);
    ClearDraw(0);
    DrawGraph(pg);
    HiliteNode(pg, GetNode(5, g));
    HiliteArc(pg, GetArc(7, g));
    auto drawn = drawings();
    EXPECT_EQ(of_shape(drawn, vg::Shape::Area).size(), 2u); // the two marks
    // Every node and arc, then the highlighted node and arc with the arc's
    // two ends drawn again over it.
    EXPECT_EQ(of_shape(drawn, vg::Shape::Text).size(), 6u + 13u + 1u + 1u + 2u);

    const char *keep = std::getenv("VEMGRAPH_PICTURE_DIR");
    fs::path dir = keep ? fs::path(keep)
                        : fs::temp_directory_path() / ("vemgraph_export_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char *file, *magic;
    } cases[] = {{"six.svg", "<?xml"}, {"six.png", "\x89PNG"}, {"six.pdf", "%PDF"}};
    for (const Case &c : cases) {
        vg::DialogAnswer a;
        a.kind = vg::AnswerKind::File;
        a.path = (dir / c.file).string();
        dialogs.answers.push_back(a);
        EXPECT_EQ(vemg_export(0), 0) << c.file;
        EXPECT_EQ(head_of(dir / c.file, std::strlen(c.magic)), c.magic) << c.file;
        EXPECT_GT(fs::file_size(dir / c.file), 1000u) << c.file;
    }
    // Zoomed on the highlighted arc and the loops: the same drawing, larger.
    NewScales(pg, 260, 230, 520, 400);
    ClearDraw(0);
    DrawGraph(pg);
    vg::DialogAnswer a;
    a.kind = vg::AnswerKind::File;
    a.path = (dir / "six_zoomed.png").string();
    dialogs.answers.push_back(a);
    EXPECT_EQ(vemg_export(0), 0);
    EXPECT_EQ(head_of(dir / "six_zoomed.png", 4), "\x89PNG");
    if (!keep)
        fs::remove_all(dir);
}

} // namespace
