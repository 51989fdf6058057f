// clip.cpp -- Liang-Barsky for segments, Sutherland-Hodgman for polygons.
#include "vembra/graphics/clip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vembra::graphics {

namespace {

double norm(const Point &p) { return std::max(std::fabs(p.x), std::fabs(p.y)); }

// Brings the far end of a segment along it toward the nearer end, so that
// the cut below works on numbers of the drawing's size: computed from a
// point at 1e300 a crossing near the area would lose every digit.  The
// direction is kept; the new end still lies beyond the square.
void shorten(Point &a, Point &b, double limit) {
    bool swapped = norm(a) > norm(b);
    if (swapped)
        std::swap(a, b);
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    double reach = 2 * norm(a) + 4 * limit;
    if (len > reach) {
        double s = reach / len;
        b = Point{a.x + dx * s, a.y + dy * s};
    }
    if (swapped)
        std::swap(a, b);
}

// Cuts p0-p1 to the square; false when nothing of it is inside.
bool clip_segment(Point &p0, Point &p1, double limit) {
    shorten(p0, p1, limit);
    double t0 = 0, t1 = 1, dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {p0.x + limit, limit - p0.x, p0.y + limit, limit - p0.y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        double t = q[k] / p[k];
        if (p[k] < 0) {
            if (t > t1)
                return false;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return false;
            if (t < t1)
                t1 = t;
        }
    }
    Point a{p0.x + t0 * dx, p0.y + t0 * dy}, b{p0.x + t1 * dx, p0.y + t1 * dy};
    p0 = a, p1 = b;
    return true;
}

// One side of the square: keep what lies on the inner side of
// coordinate axis (0 x, 1 y) compared with bound (sign +1: <= bound).
std::vector<Point> cut(const std::vector<Point> &in, int axis, double bound, int sign) {
    std::vector<Point> out;
    auto inside = [&](const Point &p) { return sign * ((axis ? p.y : p.x) - bound) <= 0; };
    // from the end nearer the bound, so a far vertex costs no precision
    auto cross = [&](Point a, Point b) {
        double ca = axis ? a.y : a.x, cb = axis ? b.y : b.x;
        if (std::fabs(ca - bound) > std::fabs(cb - bound)) {
            std::swap(a, b);
            std::swap(ca, cb);
        }
        double t = (bound - ca) / (cb - ca);
        return Point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    };
    for (std::size_t k = 0; k < in.size(); ++k) {
        const Point &cur = in[k], &prev = in[(k + in.size() - 1) % in.size()];
        if (inside(cur)) {
            if (!inside(prev))
                out.push_back(cross(prev, cur));
            out.push_back(cur);
        } else if (inside(prev)) {
            out.push_back(cross(prev, cur));
        }
    }
    return out;
}

} // namespace

std::vector<std::vector<Point>> clip_polyline(const std::vector<Point> &points, bool closed,
                                              double limit) {
    std::vector<std::vector<Point>> pieces;
    std::size_t n = points.size();
    if (n == 1) {
        Point a = points[0], b = a;
        if (clip_segment(a, b, limit))
            pieces.push_back({a});
        return pieces;
    }
    std::size_t segments = closed && n > 2 ? n : n - 1;
    for (std::size_t k = 0; k < segments; ++k) {
        Point a = points[k], b = points[(k + 1) % n];
        if (!clip_segment(a, b, limit))
            continue;
        bool joins = !pieces.empty() && pieces.back().back().x == a.x && pieces.back().back().y == a.y;
        if (!joins)
            pieces.push_back({a});
        pieces.back().push_back(b);
    }
    return pieces;
}

std::vector<Point> clip_polygon(const std::vector<Point> &points, double limit) {
    std::vector<Point> p = points;
    p = cut(p, 0, limit, 1);
    p = cut(p, 0, -limit, -1);
    p = cut(p, 1, limit, 1);
    p = cut(p, 1, -limit, -1);
    return p;
}

} // namespace vembra::graphics
