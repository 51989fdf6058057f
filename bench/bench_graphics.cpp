// Host graphics windows: a graph-sized display list (n nodes, 3n arcs,
// drawn as the graph window draws them: circle and name per node, line and
// arrow per arc) built through dr1_, rendered to PNG, and one exclusive-or
// drag step (a node and its three arcs drawn at the old place and the new).
// The peer draws the same shapes straight into a cairo PNG with no display
// list, which is the floor a retained list can approach.
#include "host/vembra_graphics.h"
#include "vembra/graphics/render.h"
#include "vembra/graphics/windows.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace g = vembra::graphics;

struct Layout {
    std::vector<double> x, y;    // node lower-left corners
    std::vector<int> tail, head; // arcs
};

// Nodes on a square grid inside 0..1000, each the tail of three arcs to
// nearby nodes.
Layout layout(int n) {
    Layout l;
    int side = int(std::ceil(std::sqrt(double(n))));
    for (int k = 0; k < n; ++k) {
        l.x.push_back(1000.0 * (k % side) / side);
        l.y.push_back(1000.0 * (k / side) / side);
    }
    for (int k = 0; k < n; ++k)
        for (int d : {1, side, side + 1}) {
            l.tail.push_back(k);
            l.head.push_back((k + d) % n);
        }
    return l;
}

void xset(const char *key, int a, int b = 0) {
    dr1_("xset", key, &a, &b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 0, 0);
}

void node(double x, double y, const char *name) {
    int a1 = 0, a2 = 23040, flag = 0;
    double w = 8, top = y + 8, angle = 0, tx = x + 10;
    dr1_("xarc", "xv", &a1, &a2, nullptr, nullptr, nullptr, nullptr, &x, &top, &w, &w, 0, 0);
    dr1_("xstring", name, &flag, nullptr, nullptr, nullptr, nullptr, nullptr, &tx, &y, &angle,
         nullptr, 0, 0);
}

void arc(double x0, double y0, double x1, double y1) {
    double lx[2] = {x0 + 4, x1 + 4}, ly[2] = {y0 + 4, y1 + 4};
    double ax[3] = {x1 + 4, x1 + 1, x1 + 1}, ay[3] = {y1 + 4, y1 + 2, y1 + 6};
    int two = 2, three = 3, open = 0;
    dr1_("xlines", "xv", &two, &open, nullptr, nullptr, nullptr, nullptr, lx, ly, nullptr,
         nullptr, 0, 0);
    dr1_("xarea", "xv", &three, &open, nullptr, nullptr, nullptr, nullptr, ax, ay, nullptr,
         nullptr, 0, 0);
}

void draw_graph(const Layout &l) {
    for (std::size_t k = 0; k < l.tail.size(); ++k)
        arc(l.x[l.tail[k]], l.y[l.tail[k]], l.x[l.head[k]], l.y[l.head[k]]);
    for (std::size_t k = 0; k < l.x.size(); ++k)
        node(l.x[k], l.y[k], std::to_string(k).c_str());
}

void open_window(const Layout &l) {
    g::remove_all_windows();
    xset("window", 0);
    xset("wdim", 1000, 1000);
    double zero[4] = {0, 0, 0, 0}, frame[4] = {-10, -10, 1010, 1010};
    Nsetscale2d_(nullptr, zero, frame, "nn", 0);
    draw_graph(l);
}

void BM_GraphicsBuildList(benchmark::State &state) {
    Layout l = layout(int(state.range(0)));
    for (auto _ : state)
        open_window(l);
    state.counters["drawings"] = double(g::find_window(0)->list.size());
    g::remove_all_windows();
}
BENCHMARK(BM_GraphicsBuildList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GraphicsRenderPng(benchmark::State &state) {
    Layout l = layout(int(state.range(0)));
    open_window(l);
    std::string png, error;
    for (auto _ : state) {
        if (!g::render_window(*g::find_window(0), g::PictureFormat::Png, png, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(png.size());
    g::remove_all_windows();
}
BENCHMARK(BM_GraphicsRenderPng)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Peer: the same shapes straight into cairo, then PNG bytes.
cairo_status_t keep(void *closure, const unsigned char *data, unsigned int length) {
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void BM_GraphicsRenderPngPeerCairo(benchmark::State &state) {
    Layout l = layout(int(state.range(0)));
    std::string png;
    for (auto _ : state) {
        png.clear();
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 1000);
        cairo_t *cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        auto px = [](double x) { return (x + 10) * 1000 / 1020; };
        auto py = [](double y) { return 1000 - (y + 10) * 1000 / 1020; };
        for (std::size_t k = 0; k < l.tail.size(); ++k) {
            double x0 = l.x[l.tail[k]], y0 = l.y[l.tail[k]], x1 = l.x[l.head[k]],
                   y1 = l.y[l.head[k]];
            cairo_move_to(cr, px(x0 + 4), py(y0 + 4));
            cairo_line_to(cr, px(x1 + 4), py(y1 + 4));
            cairo_stroke(cr);
            cairo_move_to(cr, px(x1 + 4), py(y1 + 4));
            cairo_line_to(cr, px(x1 + 1), py(y1 + 2));
            cairo_line_to(cr, px(x1 + 1), py(y1 + 6));
            cairo_fill(cr);
        }
        for (std::size_t k = 0; k < l.x.size(); ++k) {
            cairo_arc(cr, px(l.x[k] + 4), py(l.y[k] + 4), 4 * 1000 / 1020.0, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_move_to(cr, px(l.x[k] + 10), py(l.y[k]));
            cairo_show_text(cr, std::to_string(k).c_str());
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png_stream(s, keep, &png);
        cairo_surface_destroy(s);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_GraphicsRenderPngPeerCairo)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One drag step of node 0: its shape and arcs erased at the old place (a
// second XOR) and drawn at the new one.  The cost should not grow with the
// graph, only with the node's arcs.
void BM_GraphicsXorDragStep(benchmark::State &state) {
    Layout l = layout(int(state.range(0)));
    open_window(l);
    xset("alufunction", 6);
    double x = l.x[0], y = l.y[0];
    auto moving = [&](double at_x, double at_y) {
        node(at_x, at_y, "0");
        for (int k = 0; k < 3; ++k)
            arc(at_x, at_y, l.x[l.head[k]], l.y[l.head[k]]);
    };
    moving(x, y);
    for (auto _ : state) {
        moving(x, y); // cancels the last one
        x += 0.5;
        moving(x, y);
    }
    state.counters["drawings"] = double(g::find_window(0)->list.size());
    g::remove_all_windows();
}
BENCHMARK(BM_GraphicsXorDragStep)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace
