// clip.h -- cutting lines and polygons in pixel coordinates to a square
// around the drawing area, so that a drawing with a point far away (or at
// 1e300) reaches the rasteriser with its true direction and with
// coordinates it can hold.
#pragma once

#include <vector>

namespace vembra::graphics {

struct Point {
    double x, y;
};

// The pieces of the polyline inside [-limit, limit]^2 (closed: with the
// segment back to the first point).
std::vector<std::vector<Point>> clip_polyline(const std::vector<Point> &points, bool closed,
                                              double limit);
// The polygon cut to [-limit, limit]^2 (Sutherland-Hodgman).
std::vector<Point> clip_polygon(const std::vector<Point> &points, double limit);

} // namespace vembra::graphics
