// Scales and drawing through the C exports, checked on what reached the
// host window's display list: arc geometry of parallel arcs and loops,
// arrows, node shapes and marks, texts, highlights, the arc over
// overlapping circles, dragging in exclusive or, fitting and fonts.
#include "graph_draw_fixture.h"
#include "vembra/graphics/render.h"
#include "window/draw_common.h"
#include "window/draw_host.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace graph_fixture;

namespace {

struct Geometry {
    int x1, y1, cx1, cy1, cx2, cy2, x2, y2, xmid, ymid;
};

void expect_geometry(const Arc *arc, const Geometry &e, const std::string &what) {
    EXPECT_EQ(arc->x1, e.x1) << what;
    EXPECT_EQ(arc->y1, e.y1) << what;
    EXPECT_EQ(arc->x2, e.x2) << what;
    EXPECT_EQ(arc->y2, e.y2) << what;
    EXPECT_EQ(arc->xmid, e.xmid) << what;
    EXPECT_EQ(arc->ymid, e.ymid) << what;
    if (arc->g_type != 0) {
        EXPECT_EQ(arc->cx1, e.cx1) << what;
        EXPECT_EQ(arc->cy1, e.cy1) << what;
        EXPECT_EQ(arc->cx2, e.cx2) << what;
        EXPECT_EQ(arc->cy2, e.cy2) << what;
    }
}

using Draw = GraphWindow;

// A (number 1) at (0, 0) and B (2) at (100, 0), diameter 20: centres
// (10, 10) and (110, 10), free chord 80.  Slots 0, -1, 1, -2 in alternating
// directions: the bent ones sit 20 and 40 units off the straight one, on
// alternate sides.
TEST_F(Draw, ParallelArcsTakeTheirSlotsSides) {
    Node *a = add_node(g, 0, 0), *b = add_node(g, 100, 0);
    struct Case {
        bool forward;
        int slot;
        Geometry e;
    } cases[] = {
        {true, 0, {20, 10, 0, 0, 0, 0, 100, 10, 60, 10}},
        {false, -1, {100, 10, 80, 30, 40, 30, 20, 10, 60, 30}},
        {true, 1, {20, 10, 40, -10, 80, -10, 100, 10, 60, -10}},
        {false, -2, {100, 10, 80, 50, 40, 50, 20, 10, 60, 50}},
    };
    Arc *straight = nullptr;
    for (const Case &c : cases) {
        Arc *arc = c.forward ? add_arc(g, a, b) : add_arc(g, b, a);
        ASSERT_EQ(arc->g_type, c.slot);
        SetCoordinatesArc(pg, arc);
        expect_geometry(arc, c.e, "slot " + std::to_string(c.slot));
        straight = straight ? straight : arc;
    }
    // The straight arc's arrow: base across the chord, point 6 ahead.
    EXPECT_EQ((std::vector<int>{straight->xa1, straight->ya1, straight->xa2, straight->ya2, straight->xa3, straight->ya3}),
              (std::vector<int>{60, 16, 66, 10, 60, 4}));
}

// A slanted chord: (10, 10) to (70, 90), D = 100, unit direction (0.6, 0.8),
// normal (-0.8, 0.6); conversions truncate toward zero.
TEST_F(Draw, SlantedArcTruncatesTowardZero) {
    Node *a = add_node(g, 0, 0), *c = add_node(g, 60, 80);
    Arc *arc = add_arc(g, a, c);
    SetCoordinatesArc(pg, arc);
    EXPECT_DOUBLE_EQ(arc->nx, -0.8);
    EXPECT_DOUBLE_EQ(arc->ny, 0.6);
    expect_geometry(arc, {16, 18, 0, 0, 0, 0, 64, 82, 40, 50}, "slanted");
    EXPECT_EQ((std::vector<int>{arc->xa1, arc->ya1, arc->xa2, arc->ya2, arc->xa3, arc->ya3}),
              (std::vector<int>{36, 53, 43, 54, 44, 47}));
}

// Loops on a node of diameter 20 at (100, 100), centre (110, 110): control
// distance k = 36, 59 for the first two slots; the slot of a loop added
// after deleting the first is 1003 (k = 104); a wider line spreads them.
TEST_F(Draw, LoopsGrowOutwardBySlotAndWidth) {
    Node *n = add_node(g, 100, 100);
    struct Case {
        int g_type, width, k, xmid, ymid;
    } cases[] = {
        {1000, 1, 36, 128, 91},
        {1001, 1, 59, 137, 82},
        {1003, 1, 104, 154, 66},
        {1000, 3, 40, 130, 90},
    };
    for (const Case &c : cases) {
        Arc *loop = add_arc(g, n, n);
        loop->g_type = c.g_type;
        loop->width = c.width;
        SetCoordinatesArc(pg, loop);
        std::string what = std::to_string(c.g_type) + " width " + std::to_string(c.width);
        expect_geometry(loop, {120, 110, 120 + c.k, 110, 110, 100 - c.k, 110, 100, c.xmid, c.ymid}, what);
        EXPECT_NEAR(loop->nx, std::sqrt(0.5), 1e-12) << what;
        EXPECT_NEAR(loop->ny, -std::sqrt(0.5), 1e-12) << what;
    }
    Arc *first = static_cast<Arc *>(g->arcs->head->element);
    first->g_type = 1000;
    first->width = 1;
    SetCoordinatesArc(pg, first);
    EXPECT_EQ((std::vector<int>{first->xa1, first->ya1, first->xa2, first->ya2, first->xa3, first->ya3}),
              (std::vector<int>{132, 87, 124, 87, 124, 95}));
    // Drawn as a flattened curve from the start to the end point.
    auto lines = of_shape(made_by([&] { DrawArc(pg, first); }), vg::Shape::Lines);
    ASSERT_EQ(lines.size(), 2u); // curve and arrow
    const vg::Drawing &curve = lines[0];
    ASSERT_GT(curve.x.size(), 8u);
    EXPECT_EQ(curve.x.front(), 120);
    EXPECT_EQ(curve.y.front(), 110);
    EXPECT_EQ(curve.x.back(), 110);
    EXPECT_EQ(curve.y.back(), 100);
    for (size_t k = 0; k < curve.x.size(); ++k) // the curve bulges right and down
        EXPECT_TRUE(curve.x[k] >= 110 && curve.y[k] <= 110) << k;
}

TEST_F(Draw, CurvePointsStayWithinTheirRoomAndEndAtTheEnd) {
    const int far = 1 << 28;
    const int x[4] = {0, far, -far, 5}, y[4] = {0, far, far, 7};
    DrawBezier(x, y);
    const double *px, *py;
    int count = BezierPoints(&px, &py);
    EXPECT_EQ(count, DRAW_MAX_CURVE_POINTS);
    EXPECT_EQ(px[count - 1], 5);
    EXPECT_EQ(py[count - 1], 7);
    const int small[4] = {0, 1, 2, 3}, flat[4] = {5, 5, 5, 5};
    DrawBezier(small, flat); // under two units high: one piece
    EXPECT_EQ(BezierPoints(&px, &py), 2);
}

// A node of diameter 20 at (100, 100): the source mark's tip at (110, 99)
// with its tail end at y = 59; a sink's tip at (110, 161).
TEST_F(Draw, SourceAndSinkMarks) {
    struct Case {
        int type;
        double tip_y, tail_y;
    } cases[] = {{NODE_SOURCE, 99, 59}, {NODE_SINK, 161, 121}};
    for (const Case &c : cases) {
        Node *n = add_node(g, 100, 100, nullptr, c.type);
        n->color = 5;
        auto drawn = made_by([&] { DrawNode(pg, n); });
        auto areas = of_shape(drawn, vg::Shape::Area);
        auto outlines = of_shape(drawn, vg::Shape::Lines);
        ASSERT_EQ(areas.size(), 1u) << c.type;
        ASSERT_EQ(outlines.size(), 1u) << c.type;
        const vg::Drawing &mark = areas[0];
        ASSERT_EQ(mark.x.size(), 10u);
        EXPECT_EQ(mark.x[0], 110);
        EXPECT_EQ(mark.y[0], c.tip_y);
        EXPECT_EQ(*std::min_element(mark.y.begin(), mark.y.end()), c.tail_y);
        EXPECT_EQ(*std::min_element(mark.x.begin(), mark.x.end()), 90);
        EXPECT_EQ(*std::max_element(mark.x.begin(), mark.x.end()), 130);
        EXPECT_EQ(mark.colour, DRAW_BACKGROUND);
        EXPECT_EQ(outlines[0].colour, 5);
        EXPECT_FALSE(outlines[0].closed);
        EXPECT_EQ(outlines[0].x, mark.x);
        EXPECT_EQ(outlines[0].y, mark.y);
    }
    Node *plain = add_node(g, 0, 0);
    EXPECT_TRUE(of_shape(made_by([&] { DrawNode(pg, plain); }), vg::Shape::Area).empty());
}

// Plain: disc in the background colour, outline in the node's colour, text
// in the node's colour.  Highlighted: disc in the node's colour, text in
// the background colour.  A border of 0 takes the graph's.
TEST_F(Draw, NodeShapesPlainAndHighlighted) {
    Node *n = add_node(g, 100, 100, "n1");
    n->color = 3;
    pg->node_display = 1;
    auto plain = made_by([&] { DrawNode(pg, n); });
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[0].shape, vg::Shape::FilledArc);
    EXPECT_EQ(plain[0].colour, DRAW_BACKGROUND);
    EXPECT_EQ(plain[0].x, (std::vector<double>{100, 20}));
    EXPECT_EQ(plain[0].y, (std::vector<double>{120, 20}));
    EXPECT_EQ(plain[0].angle2, 23040);
    EXPECT_EQ(plain[1].shape, vg::Shape::Arc);
    EXPECT_EQ(plain[1].colour, 3);
    EXPECT_EQ(plain[1].thickness, 2);
    EXPECT_EQ(plain[2].shape, vg::Shape::Text);
    EXPECT_EQ(plain[2].text, "n1");
    EXPECT_EQ(plain[2].colour, 3);
    EXPECT_EQ(plain[2].op, vg::RasterOp::Copy);

    auto lit = made_by([&] { HiliteNode(pg, n); });
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[0].shape, vg::Shape::FilledArc);
    EXPECT_EQ(lit[0].colour, 3);
    EXPECT_EQ(lit[1].colour, DRAW_BACKGROUND);
    HiliteNode(pg, n); // twice: listed once
    EXPECT_EQ(pg->hilited_node_number, 1);
    EXPECT_EQ(list_length(pg->hilited_nodes), 1);
    auto unlit = made_by([&] { UnhiliteNode(pg, n); });
    EXPECT_EQ(unlit.size(), 3u);
    EXPECT_EQ(unlit[0].colour, DRAW_BACKGROUND);
    EXPECT_EQ(unlit[1].colour, 3);
    EXPECT_EQ(pg->hilited_node_number, 0);
    EXPECT_EQ(n->hilited, 0);

    auto erased = made_by([&] { EraseNode(pg, n); });
    ASSERT_EQ(erased.size(), 3u);
    for (const vg::Drawing &d : erased)
        EXPECT_EQ(d.op, vg::RasterOp::Clear);
}

TEST_F(Draw, ShownTexts) {
    Node *a = add_node(g, 0, 0, "a"), *b = add_node(g, 100, 0);
    Arc *arc = add_arc(g, a, b, "ab");
    a->demand = -2.25;
    arc->cost = 1.5;
    arc->weight = 1e21;
    arc->label = vemgraph_strdup("route 9");
    struct Case {
        int display;
        const char *text; // nullptr: nothing drawn
    } arc_cases[] = {{0, "1"}, {1, "ab"}, {2, "1.5"}, {8, "1e+21"}, {9, "route 9"}, {999, nullptr}, {-4, nullptr}};
    SetCoordinatesArc(pg, arc);
    for (const Case &c : arc_cases) {
        pg->arc_display = c.display;
        auto texts = of_shape(made_by([&] { DrawArc(pg, arc); }), vg::Shape::Text);
        if (!c.text) {
            EXPECT_TRUE(texts.empty()) << c.display;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << c.display;
        EXPECT_EQ(texts[0].text, c.text);
    }
    std::free(arc->label);
    arc->label = nullptr;
    pg->arc_display = 9;
    EXPECT_TRUE(of_shape(made_by([&] { DrawArc(pg, arc); }), vg::Shape::Text).empty());

    Case node_cases[] = {{0, "1"}, {1, "a"}, {2, "-2.25"}, {3, nullptr}, {999, nullptr}};
    for (const Case &c : node_cases) {
        pg->node_display = c.display;
        auto texts = of_shape(made_by([&] { DrawNode(pg, a); }), vg::Shape::Text);
        EXPECT_EQ(texts.size(), c.text ? 1u : 0u) << c.display;
        if (c.text && !texts.empty()) {
            EXPECT_EQ(texts[0].text, c.text);
        }
    }
    pg->node_display = 1;
    EXPECT_TRUE(of_shape(made_by([&] { DrawNode(pg, b); }), vg::Shape::Text).empty()); // no name
}

// An arc's text sits beside the arc's middle, where the arrowhead is: its
// box is centred on the line from the middle along the side vector (left
// of a straight arc, outside of a bend or a loop) and begins past the
// clearance, so no corner of the arrow and no part of the arc near the
// middle lies under it.  A highlighted arc's text is written in the
// background colour on a box of the arc's colour.
TEST_F(Draw, ArcTextsSitBesideTheMiddleClearOfTheArrow) {
    Node *a = add_node(g, 0, 0), *b = add_node(g, 300, 200);
    Arc *straight = add_arc(g, a, b, "straight");
    Arc *bent_one_way = add_arc(g, b, a, "bent");
    Arc *bent_other_way = add_arc(g, a, b, "bent_too");
    Arc *loop = add_arc(g, b, b, "loop");
    set_up_arcs();
    pg->arc_display = 1;
    struct Case {
        Arc *arc;
        double side_x, side_y; // the expected sign of the side, 0: any
    } cases[] = {
        {straight, 1, -1}, // away from the first arc beside it (bent, up-left)
        {bent_one_way, 0, 0},
        {bent_other_way, 0, 0},
        {loop, 1, -1}, // the loop bulges down to the right
    };
    for (const Case &c : cases) {
        Arc *arc = c.arc;
        auto texts = of_shape(made_by([&] { DrawArc(pg, arc); }), vg::Shape::Text);
        ASSERT_EQ(texts.size(), 1u) << arc->name;
        double box[4];
        draw_host::text_box(arc->name, texts[0].x[0], texts[0].y[0], box);
        double sx = 0, sy = 0;
        arc_text_side(arc, sx, sy);
        if (c.side_x != 0) {
            EXPECT_TRUE(sx * c.side_x > 0 && sy * c.side_y > 0) << arc->name << " " << sx << " " << sy;
        } else { // toward the bend
            EXPECT_GT((arc->xmid - (arc->x1 + arc->x2) / 2.0) * sx + (arc->ymid - (arc->y1 + arc->y2) / 2.0) * sy, 0)
                << arc->name;
        }
        // The box's corners all lie beyond the clearance along the side ...
        double nearest = INFINITY;
        for (double x : {box[0], box[0] + box[2]})
            for (double y : {box[1], box[1] - box[3]})
                nearest = std::min(nearest, (x - arc->xmid) * sx + (y - arc->ymid) * sy);
        EXPECT_GE(nearest, arc_text_clearance - 1) << arc->name;
        EXPECT_LE(nearest, arc_text_clearance + 2) << arc->name;
        // ... so the arrow's corners, within 6 of the middle, are clear.
        for (auto [x, y] : {std::pair{arc->xa1, arc->ya1}, {arc->xa2, arc->ya2}, {arc->xa3, arc->ya3}})
            EXPECT_LT((x - arc->xmid) * sx + (y - arc->ymid) * sy, nearest) << arc->name;
        // The box's centre lies on the side line through the middle.
        double cx = box[0] + box[2] / 2 - arc->xmid, cy = box[1] - box[3] / 2 - arc->ymid;
        EXPECT_NEAR(cx * sy - cy * sx, 0, 1.5) << arc->name;
    }

    straight->color = 2;
    auto lit = made_by([&] { HiliteArc(pg, straight); });
    auto boxes = of_shape(lit, vg::Shape::FilledRect);
    auto texts = of_shape(lit, vg::Shape::Text);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].colour, 2);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].colour, DRAW_BACKGROUND);
    EXPECT_EQ(of_shape(lit, vg::Shape::Lines)[0].thickness, 3); // the graph's arc_hiwidth
    // The end nodes are drawn again over the highlighted arc.
    EXPECT_EQ(of_shape(lit, vg::Shape::Arc).size(), 2u);
    EXPECT_EQ(pg->hilited_arc_number, 1);
}

// Two stations and a track each way: the straight arc's text must not sit
// between the two arcs under the other's arrow, whichever way it runs.
TEST_F(Draw, StraightArcTextKeepsAwayFromTheArcBesideIt) {
    Node *a = add_node(g, 0, 0), *b = add_node(g, 300, 0);
    for (bool forward : {true, false}) {
        Arc *straight = forward ? add_arc(g, a, b, "straight") : add_arc(g, b, a, "straight");
        Arc *beside = forward ? add_arc(g, b, a, "beside") : add_arc(g, a, b, "beside");
        set_up_arcs();
        double sx = 0, sy = 0;
        arc_text_side(straight, sx, sy);
        EXPECT_LT((beside->xmid - straight->xmid) * sx + (beside->ymid - straight->ymid) * sy, 0) << forward;
        EXPECT_NE(beside->ymid, straight->ymid) << forward; // it does bend
        DestroyArcs(g);
    }
}

TEST_F(Draw, ArrowsOnlyInDirectedGraphs) {
    Node *a = add_node(g, 0, 0), *b = add_node(g, 100, 0);
    Arc *arc = add_arc(g, a, b);
    SetCoordinatesArc(pg, arc);
    auto directed = of_shape(made_by([&] { DrawArc(pg, arc); }), vg::Shape::Lines);
    ASSERT_EQ(directed.size(), 2u);
    EXPECT_EQ(directed[1].x, (std::vector<double>{60, 66, 60, 60}));
    EXPECT_EQ(directed[1].y, (std::vector<double>{16, 10, 4, 16}));
    g->directed = 0;
    EXPECT_EQ(of_shape(made_by([&] { DrawArc(pg, arc); }), vg::Shape::Lines).size(), 1u);
}

// Centres 20 apart with radii 10 each: the circles touch, the arc is not
// drawn, erased or highlighted; 21 apart it is drawn again.
TEST_F(Draw, ArcOverOverlappingCirclesIsSkippedUntilMovedApart) {
    Node *a = add_node(g, 0, 0), *b = add_node(g, 20, 0);
    Arc *arc = add_arc(g, a, b);
    SetCoordinatesArc(pg, arc);
    EXPECT_EQ(arc->x1, ARC_HIDDEN);
    EXPECT_TRUE(made_by([&] { DrawArc(pg, arc); }).empty());
    EXPECT_TRUE(made_by([&] { EraseArc(pg, arc); }).empty());
    EXPECT_TRUE(made_by([&] { DrawMovingArc(pg, arc); }).empty());
    EXPECT_TRUE(made_by([&] { HiliteArc(pg, arc); }).empty());
    EXPECT_EQ(arc->hilited, 0);
    EXPECT_EQ(pg->hilited_arc_number, 0);
    MoveNodeTo(pg, b, 21, 0);
    EXPECT_EQ(arc->x1, 20);
    EXPECT_EQ(arc->x2, 21);
    EXPECT_EQ(of_shape(made_by([&] { DrawArc(pg, arc); }), vg::Shape::Lines).size(), 2u);
    // Highlighted, then hidden by a move: unhighlighting still clears it.
    HiliteArc(pg, arc);
    MoveNodeTo(pg, b, 5, 0);
    EXPECT_EQ(arc->x1, ARC_HIDDEN);
    UnhiliteAll(pg);
    EXPECT_EQ(arc->hilited, 0);
    EXPECT_EQ(pg->hilited_arc_number, 0);
    EXPECT_EQ(pg->hilited_arcs->head, nullptr);
}

// Dragging draws the node's shape and its own arcs' lines in exclusive or,
// however large the rest of the graph; drawing it twice restores the list.
TEST_F(Draw, DraggingCostsTheNodesArcsAndCancelsItself) {
    Node *moving = add_node(g, 500, 500);
    Node *left = add_node(g, 300, 500), *right = add_node(g, 700, 500);
    add_arc(g, moving, left);
    add_arc(g, right, moving);
    add_arc(g, moving, left);
    add_arc(g, moving, moving);
    for (int k = 0; k < 200; ++k) { // the rest of the graph
        Node *p = add_node(g, 30 * (k % 30), 30 * (k / 30) + 700);
        Node *q = add_node(g, 30 * (k % 30), 30 * (k / 30) + 900);
        add_arc(g, p, q);
    }
    RenumberGraph(g);
    set_up_arcs();
    pg->arc_display = pg->node_display = 0;
    ClearDraw(0);
    DrawGraph(pg);
    auto before = drawings();
    DrawMovingNodeAndArcs(pg, moving);
    auto during = drawings();
    EXPECT_EQ(during.size(), before.size() + 4 + 2); // four lines, disc and outline
    size_t xor_drawings = 0;
    for (const vg::Drawing &d : during)
        xor_drawings += d.op == vg::RasterOp::Xor;
    EXPECT_EQ(xor_drawings, 6u);
    EXPECT_TRUE(of_shape(std::vector<vg::Drawing>(during.end() - 6, during.end()), vg::Shape::Text).empty());
    EraseMovingNode(pg, moving); // the shape goes first ...
    for (Mylink *cell = moving->connected_arcs->head; cell; cell = cell->next)
        EraseMovingArc(pg, static_cast<Arc *>(cell->element));
    EraseMovingArc(pg, static_cast<Arc *>(moving->loop_arcs->head->element));
    EXPECT_EQ(drawings(), before); // ... in any order: the list is as before

    MoveNodeTo(pg, moving, 520, 480);
    Arc *to_left = static_cast<Arc *>(moving->connected_arcs->head->element);
    EXPECT_EQ(to_left->x1 == ARC_HIDDEN, false);
    DrawMovingNodeAndArcs(pg, moving);
    auto moved = drawings();
    ASSERT_EQ(moved.size(), before.size() + 6);
    const vg::Drawing &disc = moved[moved.size() - 2];
    EXPECT_EQ(disc.x[0], 520);
}

TEST_F(Draw, WholeGraphDrawsArcsUnderNodes) {
    Node *a = add_node(g, 0, 0), *b = add_node(g, 100, 0);
    add_arc(g, a, b);
    add_arc(g, a, a);
    set_up_arcs();
    pg->x0 = 0, pg->y0 = 0, pg->width = pg->height = 500;
    auto drawn = made_by([&] { DrawGraph(pg); });
    ASSERT_FALSE(drawn.empty());
    size_t last_line = 0, first_disc = drawn.size();
    for (size_t k = 0; k < drawn.size(); ++k) {
        if (drawn[k].shape == vg::Shape::Lines)
            last_line = k;
        if (drawn[k].shape == vg::Shape::FilledArc && first_disc == drawn.size())
            first_disc = k;
    }
    EXPECT_LT(last_line, first_disc);
    EXPECT_EQ(of_shape(drawn, vg::Shape::FilledArc).size(), 2u);
    // The host scale is the visible square.
    const vg::Scale &s = vg::find_window(0)->list.scale();
    EXPECT_EQ((std::vector<double>{s.xmin, s.ymin, s.xmax, s.ymax}), (std::vector<double>{0, 0, 500, 500}));
    EXPECT_TRUE(s.clip);
    EXPECT_EQ(draw_graph(0), 0); // not registered: nothing drawn
}

TEST_F(Draw, NewScalesCentresTheRectangleInASquare) {
    struct Case {
        double xa, ya, xb, yb;
        int x0, y0, side;
    } cases[] = {
        {0, 0, 100, 50, 0, -25, 100},
        {0, 0, 50, 100, -25, 0, 100},
        {10, 10, 61, 10, 10, -15, 51},  // 10 - 25.5 truncates to -15
        {-80, -20, 20, 79, -80, -20, 100},
        {-3.5, 2.5, 96.5, 102.5, -3, 2, 100},
    };
    for (const Case &c : cases) {
        NewScales(pg, c.xa, c.ya, c.xb, c.yb);
        int x0, y0, w, h;
        GetDrawGeometry(pg, &x0, &y0, &w, &h);
        EXPECT_EQ((std::vector<int>{x0, y0, w, h}), (std::vector<int>{c.x0, c.y0, c.side, c.side}))
            << c.xa << " " << c.ya << " " << c.xb << " " << c.yb;
    }
    // No area, reversed or not finite: the view stays.
    NewScales(pg, 0, 0, 100, 100);
    for (auto r : {std::vector<double>{5, 5, 5, 5}, {10, 10, 0, 0}, {0, 0, NAN, 10}, {0, 0, 1e300, 1}})
        NewScales(pg, r[0], r[1], r[2], r[3]);
    EXPECT_EQ((std::vector<int>{pg->x0, pg->y0, pg->width, pg->height}), (std::vector<int>{0, 0, 100, 100}));
}

TEST_F(Draw, ComputeBoxFitsEveryNodeWithAMargin) {
    ComputeBox(pg); // no node: unchanged
    EXPECT_EQ((std::vector<int>{pg->x0, pg->y0, pg->width}), (std::vector<int>{0, 0, 1000}));
    add_node(g, 100, 100);
    ComputeBox(pg); // the square (100, 100) to (120, 120), margin 20
    EXPECT_EQ((std::vector<int>{pg->x0, pg->y0, pg->width, pg->height}), (std::vector<int>{80, 80, 60, 60}));
    Node *big = add_node(g, 300, 150);
    big->diameter = 40;
    ComputeBox(pg); // x 100..340, y 100..190, margin 40: (60, 60) to (380, 230)
    EXPECT_EQ((std::vector<int>{pg->x0, pg->y0, pg->width, pg->height}), (std::vector<int>{60, -15, 320, 320}));
    EXPECT_TRUE(NodeVisible(pg, big));
}

// Loops and source and sink marks reach past their node's square: fitted
// to the graph, every point drawn lies inside the view, for nodes at each
// edge of the graph.
TEST_F(Draw, ComputeBoxHoldsLoopsAndMarks) {
    struct Case {
        const char *what;
        int type;
        int loops;
    } cases[] = {
        {"loops", NODE_PLAIN, 3}, {"source", NODE_SOURCE, 0}, {"sink", NODE_SINK, 0}, {"sink with loops", NODE_SINK, 2},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        Node *corners[] = {add_node(g, 0, 0, nullptr, c.type), add_node(g, 400, 0, nullptr, c.type),
                           add_node(g, 0, 400, nullptr, c.type), add_node(g, 400, 400, nullptr, c.type)};
        add_arc(g, corners[0], corners[3]);
        for (Node *n : corners)
            for (int k = 0; k < c.loops; ++k)
                add_arc(g, n, n);
        finish(g);
        set_up_arcs();
        ComputeBox(pg);
        auto drawn = made_by([&] { DrawGraph(pg); });
        ASSERT_FALSE(drawn.empty());
        double left = pg->x0, bottom = pg->y0, right = left + pg->width, top = bottom + pg->height;
        for (const vg::Drawing &d : drawn) {
            if (d.shape != vg::Shape::Lines && d.shape != vg::Shape::Area)
                continue;
            for (size_t k = 0; k < d.x.size(); ++k) {
                EXPECT_TRUE(d.x[k] >= left && d.x[k] <= right && d.y[k] >= bottom && d.y[k] <= top)
                    << c.what << ": (" << d.x[k] << ", " << d.y[k] << ") outside " << left << " " << bottom
                    << " " << right << " " << top;
            }
        }
    }
}

TEST_F(Draw, FontSelectKnowsSixSizes) {
    struct Case {
        int size, index, host_font;
    } cases[] = {{8, 0, 0}, {10, 1, 1}, {12, 2, 2}, {14, 3, 3}, {18, 4, 4}, {24, 5, 5},
                 {9, -1, 1}, {0, -1, 1}, {-12, -1, 1}, {240, -1, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(FontSelect(c.size), c.index) << c.size;
        EXPECT_EQ(vg::current_window().font, c.host_font) << c.size;
    }
}

TEST_F(Draw, VisibilityIncludesTheBorders) {
    pg->x0 = 0, pg->y0 = 0, pg->width = pg->height = 100;
    Node *inside = add_node(g, 80, 80), *out = add_node(g, 81, 0), *corner = add_node(g, 0, 0);
    EXPECT_TRUE(NodeVisible(pg, inside));
    EXPECT_FALSE(NodeVisible(pg, out));
    EXPECT_TRUE(NodeVisible(pg, corner));
    Arc *arc = add_arc(g, corner, inside);
    SetCoordinatesArc(pg, arc);
    EXPECT_TRUE(ArcVisible(pg, arc));
    Arc *bent = add_arc(g, inside, corner);
    bent->g_type = -10; // far to one side: its middle leaves the square
    SetCoordinatesArc(pg, bent);
    EXPECT_FALSE(ArcVisible(pg, bent));
}

// Positions, diameters, widths and slots at the ends of the int range
// (what a hostile file or handover could store): geometry stays within
// its bounds and nothing overflows (the sanitizer build checks the
// arithmetic) while the graph is fitted, drawn, highlighted, dragged and
// rendered.
TEST_F(Draw, ExtremeNumbersNeitherOverflowNorCrash) {
    const int big = INT_MAX, small = INT_MIN;
    struct Spec {
        int x, y, diameter, border;
    } specs[] = {{big, big, 0, big}, {small, small, big, 0}, {0, 0, -40, small}, {big, 0, small, 1}, {5, 5, 1, 2}};
    std::vector<Node *> nodes;
    for (const Spec &s : specs) {
        Node *n = add_node(g, s.x, s.y, "n");
        n->diameter = s.diameter;
        n->border = s.border;
        n->type = nodes.size() % 2 ? NODE_SINK : NODE_SOURCE;
        nodes.push_back(n);
    }
    const int slots[] = {0, small, big - 1, 999, -10};
    const int widths[] = {big, small, 0, 1, -5};
    int k = 0;
    for (Node *t : nodes) {
        for (Node *h : nodes) {
            Arc *arc = add_arc(g, t, h);
            ASSERT_NE(arc, nullptr);
            arc->g_type = t == h ? (k % 2 ? big : ARC_LOOP_TYPE) : slots[k % 5];
            arc->width = widths[k % 5];
            arc->hiwidth = widths[(k + 1) % 5];
            ++k;
        }
    }
    RenumberGraph(g);
    set_up_arcs();
    const int limit = 1 << 28;
    for (Mylink *cell = g->arcs->head; cell; cell = cell->next) {
        const Arc *a = static_cast<Arc *>(cell->element);
        if (a->x1 == ARC_HIDDEN)
            continue;
        for (int v : {a->x1, a->y1, a->x2, a->y2, a->cx1, a->cy1, a->cx2, a->cy2, a->xmid, a->ymid, a->xa1,
                      a->ya1, a->xa2, a->ya2, a->xa3, a->ya3})
            EXPECT_LE(std::abs(static_cast<long long>(v)), limit);
        EXPECT_TRUE(std::isfinite(a->nx) && std::isfinite(a->ny));
    }
    pg->node_display = 0;
    pg->arc_display = 0;
    ComputeBox(pg);
    for (Node *n : nodes) {
        HiliteNode(pg, n);
        NodeVisible(pg, n);
    }
    for (Mylink *cell = g->arcs->head; cell; cell = cell->next) {
        HiliteArc(pg, static_cast<Arc *>(cell->element));
        ArcVisible(pg, static_cast<Arc *>(cell->element));
    }
    DrawGraph(pg);
    DrawMovingNodeAndArcs(pg, nodes[1]);
    MoveNodeTo(pg, nodes[1], big, small);
    DrawMovingNodeAndArcs(pg, nodes[1]);
    UnhiliteAll(pg);
    EXPECT_EQ(pg->hilited_arc_number + pg->hilited_node_number, 0);
    NewScales(pg, small, small, big, big);
    DrawGraph(pg);
    std::string picture, error;
    EXPECT_TRUE(vg::render_window(*vg::find_window(0), vg::PictureFormat::Png, picture, error)) << error;
}

} // namespace
