// Cutting pixel-space lines and polygons to the square the rasteriser
// gets: far points keep the direction of their segment.
#include "vembra/graphics/clip.h"

#include <gtest/gtest.h>

#include <cmath>

using vembra::graphics::clip_polygon;
using vembra::graphics::clip_polyline;
using vembra::graphics::Point;

namespace {

constexpr double L = 1e5;

TEST(GraphicsClip, SegmentsKeepTheirDirectionToTheSquare) {
    struct Case {
        Point a, b;
        std::size_t pieces;
        Point from, to;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, 1, {0, 0}, {10, 10}},                 // inside: untouched
        {{100, 100}, {1e299, 2e299}, 1, {100, 100}, {50050, L}}, // far end, slope 2 kept
        {{1e299, 2e299}, {100, 100}, 1, {50050, L}, {100, 100}}, // the same reversed
        {{-5e5, 0}, {5e5, 0}, 1, {-L, 0}, {L, 0}},               // through, both ends out
        {{2e5, 0}, {3e5, 5}, 0, {0, 0}, {0, 0}},                 // wholly outside
    };
    for (const Case &c : cases) {
        auto p = clip_polyline({c.a, c.b}, false, L);
        ASSERT_EQ(p.size(), c.pieces) << c.a.x;
        if (!c.pieces)
            continue;
        ASSERT_EQ(p[0].size(), 2u);
        EXPECT_NEAR(p[0][0].x, c.from.x, 1e-6);
        EXPECT_NEAR(p[0][0].y, c.from.y, 1e-6);
        EXPECT_NEAR(p[0][1].x, c.to.x, 1e-6);
        EXPECT_NEAR(p[0][1].y, c.to.y, 1e-6);
    }
}

TEST(GraphicsClip, APolylineThatLeavesAndComesBackIsTwoPieces) {
    auto p = clip_polyline({{0, 0}, {3e5, 0}, {3e5, 10}, {0, 10}}, false, L);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].size(), 2u);
    EXPECT_EQ(p[1].size(), 2u);
    EXPECT_DOUBLE_EQ(p[1][0].x, L);
    // closed and inside: one piece back to the first point
    auto closed = clip_polyline({{0, 0}, {5, 0}, {5, 5}}, true, L);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].size(), 4u);
}

TEST(GraphicsClip, PolygonsAreCutAlongTheirEdges) {
    auto p = clip_polygon({{100, 100}, {1e299, 2e299}, {100, 200}}, L);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[1].x, 50050, 1e-6);
    EXPECT_NEAR(p[2].x, 50000, 1e-6);
    for (const Point &q : p)
        EXPECT_LE(std::max(std::fabs(q.x), std::fabs(q.y)), L);
    EXPECT_TRUE(clip_polygon({{2e5, 0}, {3e5, 0}, {3e5, 1}}, L).empty());
}

} // namespace
