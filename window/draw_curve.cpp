// Cubic curves (loops) flattened by midpoint subdivision in 16.16 fixed
// point with shifts, until a piece is under two units wide or high.
#include "window/draw.h"
#include "window/draw_host.h"

#include <algorithm>

namespace {

// Flattens one cubic curve into a polyline and draws it. DrawBezier resets the shared buffer,
// stores the start point and lets bez split the curve recursively, each finished piece appending
// its end point; the buffer then goes to the host in one call. BezierPoints hands out the same
// buffer, so its pointers show whichever curve was flattened last.
double curve_x[DRAW_MAX_CURVE_POINTS];
double curve_y[DRAW_MAX_CURVE_POINTS];
int curve_count = 0;
bool curve_full = false;

constexpr long long two_units = 0x20000;

// Adding half a unit before the shift rounds to the nearest integer: 1.5 is 0x18000, plus 0x8000
// is 0x20000, which gives 2.
long long from_fixed(long long v) { return (v + 0x8000) >> 16; }

void append(long long x, long long y) {
    if (curve_count == DRAW_MAX_CURVE_POINTS) {
        curve_full = true;
        return;
    }
    curve_x[curve_count] = static_cast<double>(x);
    curve_y[curve_count] = static_cast<double>(y);
    ++curve_count;
}

long long spread(long long a, long long b, long long c, long long d) {
    return std::max({a, b, c, d}) - std::min({a, b, c, d});
}

} // namespace

extern "C" void bez(long long x0, long long y0, long long x1, long long y1, long long x2, long long y2,
                    long long x3, long long y3) {
    if (curve_full)
        return; // nothing more fits: do not split further
    // Only the end is stored, because the piece's start is already in the buffer as the previous
    // piece's end or as DrawBezier's first point.
    if (spread(x0, x1, x2, x3) < two_units || spread(y0, y1, y2, y3) < two_units) {
        append(from_fixed(x3), from_fixed(y3));
        return;
    }
    // The curve's point at half way, (p0 + 3 p1 + 3 p2 + p3) / 8: x values of 0, 8, 8 and 0 units
    // give 6.
    long long mx = (x0 >> 3) + 3 * (x1 >> 3) + 3 * (x2 >> 3) + (x3 >> 3);
    long long my = (y0 >> 3) + 3 * (y1 >> 3) + 3 * (y2 >> 3) + (y3 >> 3);
    bez(x0, y0, (x0 >> 1) + (x1 >> 1), (y0 >> 1) + (y1 >> 1), (x0 >> 2) + (x1 >> 1) + (x2 >> 2),
        (y0 >> 2) + (y1 >> 1) + (y2 >> 2), mx, my);
    // The half that starts at the middle comes second, so the points are stored in order along the
    // curve.
    bez(mx, my, (x1 >> 2) + (x2 >> 1) + (x3 >> 2), (y1 >> 2) + (y2 >> 1) + (y3 >> 2), (x2 >> 1) + (x3 >> 1),
        (y2 >> 1) + (y3 >> 1), x3, y3);
}

extern "C" void DrawBezier(const int x[4], const int y[4]) {
    curve_count = 0;
    curve_full = false;
    append(x[0], y[0]);
    auto fixed = [](int v) { return static_cast<long long>(v) * 65536; };
    bez(fixed(x[0]), fixed(y[0]), fixed(x[1]), fixed(y[1]), fixed(x[2]), fixed(y[2]), fixed(x[3]), fixed(y[3]));
    if (curve_full) { // keep the curve's end where the arc ends
        curve_x[curve_count - 1] = x[3];
        curve_y[curve_count - 1] = y[3];
    }
    draw_host::lines(curve_count, curve_x, curve_y, false);
}

extern "C" int BezierPoints(const double **x, const double **y) {
    *x = curve_x;
    *y = curve_y;
    return curve_count;
}
