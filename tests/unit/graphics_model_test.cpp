// The window model through the C services: what each drawing command
// leaves in the display list, exclusive-or cancelling, clear mode,
// scales, menus and bad arguments.
#include "graphics_fixture.h"

#include "vembra/graphics/display_list.h"

#include <cmath>
#include <limits>

using namespace graphics_test;

namespace {

using Model = GraphicsTest;

// Before any selection the current number is 0 with no window behind it. Selecting a number
// creates the window together with its four menu buttons, in a fixed order.
TEST_F(Model, SelectingAWindowCreatesItWithTheHostButtons) {
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(g::find_window(0), nullptr) << "reading the current number creates nothing";
    ASSERT_EQ(set("window", 3), 0);
    EXPECT_EQ(current(), 3);
    const g::Window *w = g::find_window(3);
    ASSERT_NE(w, nullptr);
    std::vector<std::string> labels;
    for (const g::MenuButton &b : w->menus)
        labels.push_back(b.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"&File", "2D &Zoom", "3D &Rot.", "&UnZoom"}));
    // Both values lie just outside the range of window numbers. A refusal keeps window 3 current
    // and creates nothing.
    for (int bad : {-1, VEMBRA_MAX_WINDOWS}) {
        EXPECT_EQ(set("window", bad), -1);
        EXPECT_EQ(current(), 3);
    }
    EXPECT_EQ(g::window_numbers(), std::vector<int>{3});
}

TEST_F(Model, DrawingsKeepTheStateTheyWereMadeWith) {
    set("window", 0);
    set("pattern", 5);
    set("thickness", 3);
    lines({0, 10, 20}, {0, 5, 0}, 1);
    set("font", 2, 4);
    text("node 1", 7, 8);
    box("xfarc", 1, 2, 3, 4);
    auto d = drawn(0);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].shape, g::Shape::Lines);
    EXPECT_TRUE(d[0].closed);
    EXPECT_EQ(d[0].colour, 5);
    EXPECT_EQ(d[0].thickness, 3);
    EXPECT_EQ(d[0].x, (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(d[1].shape, g::Shape::Text);
    EXPECT_EQ(d[1].text, "node 1");
    // The font was set with the values 2 and 4, and the second is the one found here.
    EXPECT_EQ(d[1].font, 4);
    EXPECT_EQ(d[2].shape, g::Shape::FilledArc);
    // For a box, x holds the position and width and y the position and height, so the arguments 1,
    // 2, 3, 4 are stored as {1, 3} and {2, 4}.
    EXPECT_EQ(d[2].x, (std::vector<double>{1, 3}));
    EXPECT_EQ(d[2].y, (std::vector<double>{2, 4}));
    EXPECT_EQ(d[2].angle2, 23040);
}

TEST_F(Model, TwoEqualExclusiveOrDrawingsCancel) {
    set("window", 0);
    lines({0, 1}, {0, 1}); // a copy drawing is never cancelled by XOR
    set("alufunction", 6);
    lines({0, 1}, {0, 1});
    lines({5, 6}, {5, 6});
    EXPECT_EQ(drawn(0).size(), 3u);
    // This equals the first exclusive-or line, so it removes that one and is not stored itself:
    // three drawings become two, the copy line and {5, 6}.
    lines({0, 1}, {0, 1});
    auto d = drawn(0);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].op, g::RasterOp::Copy);
    EXPECT_EQ(d[1].x[0], 5);
    // not equal: another colour, another point, another scale
    set("pattern", 2);
    lines({5, 6}, {5, 6});
    set("pattern", 1);
    lines({5, 6}, {5, 6.0000001});
    // The same coordinates fall on other pixels under a new scale, so the next line must not
    // cancel the earlier one.
    frame(0, 0, 300, 200);
    lines({5, 6}, {5, 6});
    EXPECT_EQ(drawn(0).size(), 5u);
    // three times leaves one
    for (int k = 0; k < 3; ++k)
        box("xarc", 9, 9, 2, 2);
    EXPECT_EQ(drawn(0).size(), 6u);
}

TEST_F(Model, CancellingKeepsTheOrderOfTheRestThroughCompaction) {
    set("window", 0);
    set("alufunction", 6);
    for (int k = 0; k < 500; ++k)
        lines({double(k), 0}, {0, 1});
    for (int k = 0; k < 500; k += 2) // holes in the majority force compaction
        lines({double(k), 0}, {0, 1});
    // The even lines took 250 of the 500 drawings. This takes the 200 odd ones below 400 and
    // leaves 50: 401, 403 and so on up to 499.
    for (int k = 1; k < 400; k += 2)
        lines({double(k), 0}, {0, 1});
    auto d = drawn(0);
    ASSERT_EQ(d.size(), 50u);
    for (std::size_t k = 0; k < d.size(); ++k)
        EXPECT_EQ(d[k].x[0], 401 + 2 * double(k));
    // the index still finds partners after compaction
    lines({401, 0}, {0, 1});
    EXPECT_EQ(drawn(0).size(), 49u);
}

TEST_F(Model, ClearModePaintsTheBackgroundAndXclearEmpties) {
    set("window", 0);
    set("pattern", 4);
    lines({0, 1}, {0, 1});
    set("alufunction", 0);
    // The same points in clear mode are stored beside the first drawing, with the background in
    // place of colour 4, and cancel nothing.
    lines({0, 1}, {0, 1});
    auto d = drawn(0);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].op, g::RasterOp::Clear);
    EXPECT_EQ(d[1].colour, VEMBRA_BACKGROUND);
    dr_("xclear", "v", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, 0, 0);
    EXPECT_TRUE(drawn(0).empty());
}

TEST_F(Model, ScaleMapsTheFrameOntoTheDrawingAreaWithYUpward) {
    set("window", 0);
    set("wdim", 200, 100);
    frame(-10, 0, 10, 50);
    struct Case {
        double x, y;
        int px, py;
    };
    // A frame of 20 by 50 units on 200 by 100 pixels gives 10 pixels per unit across and 2 upward.
    // The point (5, 10) becomes (5 + 10) * 10 = 150 and 100 - 10 * 2 = 80.
    const Case cases[] = {{-10, 0, 0, 100}, {10, 50, 200, 0}, {0, 25, 100, 50}, {5, 10, 150, 80}};
    for (const Case &c : cases) {
        double x = c.x, y = c.y;
        int px = 0, py = 0, one = 1;
        echelle2d_(&x, &y, &px, &py, &one, &one, "f2i", 3);
        EXPECT_EQ(px, c.px) << c.x;
        EXPECT_EQ(py, c.py) << c.y;
        // Zeroed so that the way back has to compute both values and cannot pass by leaving the
        // old ones in place.
        x = y = 0;
        echelle2d_(&x, &y, &px, &py, &one, &one, "i2f", 3);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
    }
    // a frame that cannot be mapped leaves the scale as it was
    const double nan = std::nan("");
    // No width, no height, not a number and infinite: none of them gives a usable factor.
    const double bad[][4] = {{0, 0, 0, 10}, {0, 5, 10, 5}, {nan, 0, 1, 1}, {0, 0, INFINITY, 1}};
    for (const auto &f : bad) {
        frame(f[0], f[1], f[2], f[3]);
        const g::Scale &s = g::find_window(0)->list.scale();
        EXPECT_EQ(s.xmin, -10);
        EXPECT_EQ(s.ymax, 50);
    }
    // a new area keeps the frame and maps it again
    set("wdim", 400, 200);
    const g::Scale &s = g::find_window(0)->list.scale();
    // 400 pixels over the same 20 units give 20, and the lower edge of the frame now lies at pixel
    // row 200.
    EXPECT_EQ(s.sx, 20);
    EXPECT_EQ(s.py0, 200);
}

TEST_F(Model, ZoomRectangleComesFromTheUserOrIsTheFrame) {
    set("window", 0);
    frame(0, 0, 100, 100);
    double r[4];
    zoom_get_rectangle(r); // no answer: the frame, so zooming changes nothing
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 0, 100, 100}));
    g::DialogAnswer a;
    a.kind = g::AnswerKind::Rect;
    double wanted[4] = {10, 20, 30, 40};
    std::copy(wanted, wanted + 4, a.rect);
    answer(a);
    // The queue got its own copy of the first answer, so this changes only the second. Its right
    // edge 5 lies left of 10, and the call that meets it falls back to the frame.
    a.rect[2] = 5; // empty: refused
    answer(a);
    zoom_get_rectangle(r);
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{10, 20, 30, 40}));
    zoom_get_rectangle(r);
    EXPECT_EQ(r[2], 100);
}

TEST_F(Model, BadCommandsChangeNothing) {
    set("window", 0);
    // x has only two values, so a count above the limit or below zero has to be refused before any
    // point is read.
    int big = VEMBRA_MAX_POLY_POINTS + 1, neg = -1, zero = 0;
    double x[2] = {0, 1};
    struct Case {
        const char *command, *key;
        int *i1;
        double *d1;
    };
    const Case cases[] = {
        {"xlines", "xv", &big, x}, {"xlines", "xv", &neg, x}, {"xarea", "xv", &zero + 0, nullptr},
        {"xfrect", "v", nullptr, nullptr}, {"xnothing", "v", &zero, x}, {"xget", "font", &zero, x},
    };
    for (const Case &c : cases)
        dr1_(c.command, c.key, c.i1, &zero, nullptr, nullptr, nullptr, nullptr, c.d1, c.d1,
             nullptr, nullptr, 0, 0);
    EXPECT_TRUE(drawn(0).empty());
    EXPECT_EQ(lines({}, {}), 0) << "no points: nothing to draw, no error";
    EXPECT_EQ(set("alufunction", 4), -1);
    EXPECT_EQ(set("thickness", -2), -1);
    EXPECT_EQ(set("font", 2, 6), -1);
    EXPECT_EQ(set("wdim", 0, 100), -1);
    EXPECT_EQ(set("wdim", 100, 100000), -1);
    EXPECT_EQ(set("nokey", 1), -1);
    const g::Window *w = g::find_window(0);
    EXPECT_EQ(w->op, g::RasterOp::Copy);
    EXPECT_EQ(w->font, 1);
    EXPECT_EQ(w->wdim[0], 600);
    // Too large a thickness is accepted and capped at 1000, whereas the negative one above is
    // refused.
    EXPECT_EQ(set("thickness", 1 << 30), 0);
    EXPECT_EQ(w->thickness, 1000);
}

TEST_F(Model, TextBoxIsMeasuredInUserUnits) {
    set("window", 0);
    set("wdim", 200, 200);
    frame(0, 0, 100, 100); // two pixels per unit
    set("font", 2, 2);
    double x = 10, y = 20, b[4] = {0, 0, 0, 0};
    dr1_("xstringl", "WWWW", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &x, &y, b,
         nullptr, 0, 0);
    EXPECT_EQ(b[0], 10);
    // Four letters of 12 pixels are 48 pixels or 24 units wide; the bounds 12 and 36 leave room
    // for the real widths of the font.
    EXPECT_GT(b[2], 4 * 12 / 2 * 0.5) << "four wide letters of a 12-pixel font";
    EXPECT_LT(b[2], 4 * 12 / 2 * 1.5);
    // b[1] is the top edge and b[3] the height. As y goes upward, the top is the y of the text
    // plus the height.
    EXPECT_DOUBLE_EQ(b[1], 20 + b[3]);
    double small[4];
    set("font", 2, 0);
    dr1_("xstringl", "WWWW", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &x, &y, small,
         nullptr, 0, 0);
    EXPECT_LT(small[2], b[2]);
    EXPECT_TRUE(drawn(0).empty()) << "measuring draws nothing";
}

TEST_F(Model, MenusAddEnableDisableAndDelete) {
    set("window", 2);
    int win = 2, err = -1;
    const char *items[] = {"New", "Load", "Save", nullptr};
    AddMenu(&win, "Files", const_cast<char **>(items), 3, 0, "Files", &err);
    EXPECT_EQ(err, 0);
    AddMenu(&win, "Redraw", nullptr, 0, 0, "Redraw", &err);
    int item = 2;
    unsmen_(&win, "Files", nullptr, nullptr, &item, nullptr, 0);
    const g::Window *w = g::find_window(2);
    // The four host buttons come first, so "Files" is at index 4. Item numbers count from 1, so
    // item 2 is item_enabled[1].
    const g::MenuButton &files = w->menus[4];
    EXPECT_EQ(files.items, (std::vector<std::string>{"New", "Load", "Save"}));
    EXPECT_EQ(files.item_enabled, (std::vector<bool>{true, false, true}));
    // Item 0 addresses the button as a whole and not one of its entries.
    item = 0;
    unsmen_(&win, "Files", nullptr, nullptr, &item, nullptr, 0);
    EXPECT_FALSE(w->menus[4].enabled);
    setmen_(&win, "Files", nullptr, nullptr, &item, nullptr, 0);
    item = 2;
    setmen_(&win, "Files", nullptr, nullptr, &item, nullptr, 0);
    EXPECT_TRUE(w->menus[4].enabled);
    EXPECT_TRUE(w->menus[4].item_enabled[1]);
    item = 9; // no such item: nothing
    unsmen_(&win, "Files", nullptr, nullptr, &item, nullptr, 0);
    // Six buttons less two leave four, and the unknown label changes nothing. The rest move up, so
    // "Files" is no longer at index 4 from here on.
    for (const char *label : {"&File", "2D &Zoom", "no such button"})
        delbtn_(&win, label, 0);
    ASSERT_EQ(w->menus.size(), 4u);
    EXPECT_EQ(w->menus[0].label, "3D &Rot.");
    int bad = -4;
    AddMenu(&bad, "X", nullptr, 0, 0, "X", &err);
    EXPECT_EQ(err, 1);
    AddMenu(&win, "", nullptr, 0, 0, "", &err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(g::menu_command("Files", 2, 3), "execstr(Files_2(3))");
}

TEST_F(Model, NameAndInformationLineAreKeptWhole) {
    set("window", 0);
    Setpopupname("graph (vemgraph)");
    wininfo("study : 3 nodes");
    EXPECT_EQ(g::find_window(0)->name, "graph (vemgraph)");
    EXPECT_EQ(g::find_window(0)->info, "study : 3 nodes");
    // past the limit the text is cut before a whole character
    std::string long_text(VEMBRA_MAX_TEXT - 1, 'a');
    // Each of these two characters takes two bytes and only one byte is left under the limit, so
    // the first is dropped whole.
    long_text += "\xC3\xA9\xC3\xA9";
    wininfo(long_text.c_str());
    EXPECT_EQ(g::find_window(0)->info, std::string(VEMBRA_MAX_TEXT - 1, 'a'));
    wininfo(nullptr);
    EXPECT_EQ(g::find_window(0)->info, "");
}

TEST_F(Model, DriverSwitchesOnlyBetweenItsTwoNames) {
    char name[VEMBRA_DRIVER_NAME_SIZE];
    GetDriver1(name);
    EXPECT_STREQ(name, "Rec");
    SetDriver_("X11", 0);
    // "Pos" is not one of the two names, so the request is ignored and "X11" stays.
    SetDriver_("Pos", 0);
    GetDriver1(name);
    EXPECT_STREQ(name, "X11");
}

} // namespace
