// Arc geometry: end points on the two circles, control points of bent
// arcs and loops, the middle point where the arrow and the text sit, and
// the arrow's three corners.
#include "window/draw.h"
#include "window/draw_common.h"

#include <cmath>

namespace {

// Computes an arc's integer coordinates from the positions and diameters of its nodes.
// SetCoordinatesArc picks the loop or the chord calculation; both leave end points, a unit normal
// (nx, ny) and a middle point in the arc, and SetArrowCoordinatesArc then builds the arrow from
// the normal and the middle, so it has to run last. An arc that cannot be drawn gets ARC_HIDDEN in
// x1 and keeps its earlier values elsewhere.
constexpr double arrow_size = 6;      // half base and height
constexpr double side_offset = 20;    // per slot of a bent arc
constexpr double loop_base = 16;      // 4 * 12 / 3 in integer arithmetic
constexpr double loop_per_width = 1.3;
constexpr double diagonal = 1.414;

void set_loop(Arc *arc, int width, int diameter, int x, int y) {
    int r = diameter / 2;
    // A node's x and y are the low corner of its bounding square, so the centre lies one radius
    // further on both axes.
    long long cx = static_cast<long long>(x) + r, cy = static_cast<long long>(y) + r;
    arc->x1 = draw_int(static_cast<double>(cx + r));
    arc->y1 = draw_int(static_cast<double>(cy));
    arc->x2 = draw_int(static_cast<double>(cx));
    arc->y2 = draw_int(static_cast<double>(cy - r));
    double l = std::sqrt(2.0) * r;
    arc->nx = l > 0 ? (static_cast<double>(arc->y1) - arc->y2) / l : 0;
    arc->ny = l > 0 ? (static_cast<double>(arc->x2) - arc->x1) / l : 0;
    double step = loop_base + (static_cast<double>(width) - 1) * loop_per_width;
    double a = step + r;
    double b = (static_cast<double>(arc->g_type) - ARC_LOOP_TYPE) * step;
    // Each further loop slot reaches one more step out. With width 1 and radius 10 the step is 16,
    // so the first slot gives (26 + 0) * 1.414, cut to 36, and the next (26 + 16) * 1.414, cut to
    // 59.
    double k = std::trunc((a + b) * diagonal);
    arc->cx1 = draw_int(arc->x1 + k);
    arc->cy1 = arc->y1;
    arc->cx2 = arc->x2;
    arc->cy2 = draw_int(arc->y2 - k);
    // The cubic's point at half way, (p0 + 3 p1 + 3 p2 + p3) / 8, shortened because cx2 equals x2
    // here and cy1 equals y1 below.
    arc->xmid = draw_int(std::trunc((static_cast<double>(arc->x1) + 4.0 * arc->x2 + 3.0 * arc->cx1) / 8));
    arc->ymid = draw_int(std::trunc((4.0 * arc->y1 + arc->y2 + 3.0 * arc->cy2) / 8));
}

// false when the circles touch or overlap: the arc is not drawable.
bool set_chord(Arc *arc, double a, double tx, double ty, double hx, double hy, int rt, int rh) {
    double d = std::hypot(hx - tx, hy - ty);
    // Besides touching circles this turns away coinciding centres, so d is not zero in the
    // divisions below.
    if (!(rt + rh < d))
        return false;
    // (ny, -nx) is the unit direction from tail to head: for a tail at (0, 0) and a head at (100,
    // 0), ny is 1 and nx is 0.
    arc->ny = (hx - tx) / d;
    arc->nx = (ty - hy) / d;
    arc->x1 = draw_int(tx + std::trunc(rt * arc->ny));
    arc->y1 = draw_int(ty - std::trunc(rt * arc->nx));
    arc->x2 = draw_int(hx - std::trunc(rh * arc->ny));
    arc->y2 = draw_int(hy + std::trunc(rh * arc->nx));
    if (a == 0) {
        arc->xmid = draw_int(std::trunc((static_cast<double>(arc->x1) + arc->x2) / 2));
        arc->ymid = draw_int(std::trunc((static_cast<double>(arc->y1) + arc->y2) / 2));
        return true;
    }
    double free_chord = d - rt - rh;
    // The control points sit at one and three quarters of the free chord, moved 20 * a against the
    // normal. With radii 10, centres at (0, 0) and (100, 0) and a = 1, the free chord is 80 and
    // the points are (30, -20) and (70, -20), with the middle at (50, -20).
    double q = 0.25 * free_chord;
    double o = side_offset * a;
    arc->cx1 = draw_int(arc->x1 + std::trunc(q * arc->ny - o * arc->nx));
    arc->cy1 = draw_int(arc->y1 - std::trunc(q * arc->nx + o * arc->ny));
    arc->cx2 = draw_int(arc->cx1 + std::trunc((free_chord - 2 * q) * arc->ny));
    arc->cy2 = draw_int(arc->cy1 - std::trunc((free_chord - 2 * q) * arc->nx));
    arc->xmid = draw_int(std::trunc((static_cast<double>(arc->cx1) + arc->cx2) / 2));
    arc->ymid = draw_int(std::trunc((static_cast<double>(arc->cy1) + arc->cy2) / 2));
    return true;
}

} // namespace

extern "C" void SetCoordinatesArc(PlexorGraph *pg, Arc *arc) {
    if (!pg || !pg->graph || !arc || !arc->tail || !arc->head)
        return;
    const Graph *g = pg->graph;
    int dt = node_diameter(g, arc->tail), dh = node_diameter(g, arc->head);
    if (arc->g_type >= ARC_LOOP_TYPE) {
        set_loop(arc, arc_width(g, arc), dt, arc->tail->x, arc->tail->y);
    } else {
        int rt = dt / 2, rh = dh / 2;
        // The normal turns round with the arc's direction, so the sign of a turns with it: arcs of
        // one slot bend to the same side whether they run from node 1 to 2 or back.
        double a = arc->head->number > arc->tail->number ? arc->g_type : -double(arc->g_type);
        if (!set_chord(arc, a, static_cast<double>(arc->tail->x) + rt, static_cast<double>(arc->tail->y) + rt,
                       static_cast<double>(arc->head->x) + rh, static_cast<double>(arc->head->y) + rh, rt, rh)) {
            arc->x1 = ARC_HIDDEN;
            return;
        }
    }
    SetArrowCoordinatesArc(arc);
}

extern "C" void SetArrowCoordinatesArc(Arc *arc) {
    if (!arc)
        return;
    // The offsets are truncated once and used for all three corners, so both base corners stay
    // equally far from the middle.
    int across_x = draw_int(std::trunc(arrow_size * arc->nx));
    int across_y = draw_int(std::trunc(arrow_size * arc->ny));
    arc->xa1 = draw_int(static_cast<double>(arc->xmid) + across_x);
    arc->ya1 = draw_int(static_cast<double>(arc->ymid) + across_y);
    arc->xa3 = draw_int(static_cast<double>(arc->xmid) - across_x);
    arc->ya3 = draw_int(static_cast<double>(arc->ymid) - across_y);
    // Ahead, in the direction from tail to head: (ny, -nx).
    arc->xa2 = draw_int(static_cast<double>(arc->xmid) + across_y);
    arc->ya2 = draw_int(static_cast<double>(arc->ymid) - across_x);
}
