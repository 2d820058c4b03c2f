// Outlines: editing rules, derived bounds and normals, containment on edges and corners, circle and
// outline overlaps, and the swept collision with its touching, swept-edge, end-point and reverse cases.
#include "game/Poly2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

// Builds an outline by inserting each point with index -1, and the later tests rely on this
// keeping the given order. Repeating the first point at the end closes the outline, as Square and
// Slab do.
CPoly2D Outline(std::initializer_list<CVector2D> points) {
    CPoly2D polygon;
    for (const CVector2D& p : points)
        polygon.InsertPoint(p.x, p.y, -1);
    return polygon;
}

// The closed square (0, 0)-(10, 10), clockwise on the screen.
CPoly2D Square() { return Outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}); }

// A wide slab (0, 0)-(100, 20).
CPoly2D Slab() { return Outline({{0, 0}, {100, 0}, {100, 20}, {0, 20}, {0, 0}}); }

// A one-point outline with no edges, as the bounds test checks for a single point. The sweep tests
// use it as a point-sized mover.
CPoly2D Dot() { return Outline({{0, 0}}); }

// The loop inserts 30 distinct points but only 25 are kept. The first 25 stay and the rest are
// dropped, so point 24 still has x 24.
TEST(Poly2DTest, InsertingStopsAtTwentyFivePointsAndIgnoresRepeats) {
    CPoly2D polygon;
    for (int i = 0; i < 30; ++i)
        polygon.InsertPoint(static_cast<float>(i), 0.0f, -1);
    EXPECT_EQ(polygon.GetCount(), 25u);
    EXPECT_EQ(polygon.GetPoint(24).x, 24.0f);

    CPoly2D square = Square();
    square.InsertPoint(0, 0, -1);  // the last point again
    EXPECT_EQ(square.GetCount(), 5u);
    square.Close();  // already closed
    EXPECT_EQ(square.GetCount(), 5u);

    CPoly2D open = Outline({{1, 1}, {5, 1}});
    // Index 0 inserts after point 0, so the new point becomes point 1 and (5, 1) moves to point 2.
    open.InsertPoint(3, 7, 0);  // after point 0
    ASSERT_EQ(open.GetCount(), 3u);
    EXPECT_EQ(open.GetPoint(1), CVector2D(3, 7));
    open.InsertPoint(9, 9, 99);  // past the end appends
    EXPECT_EQ(open.GetPoint(3), CVector2D(9, 9));
    // The open outline holds (1,1), (3,7), (5,1) and (9,9). Close appends the first point again,
    // which makes 5 points.
    open.Close();
    EXPECT_EQ(open.GetCount(), 5u);
    EXPECT_TRUE(open.IsClosed());

    CPoly2D empty;
    // An index past the end of an empty outline still adds the point.
    empty.InsertPoint(4, 4, 7);
    EXPECT_EQ(empty.GetCount(), 1u);
}

// The expected rects use the floor of the minimum and the ceiling of the maximum, and a zero
// extent is widened to one. So 2.5 gives 2..3, -3.5 gives -4..-3, and a point at 4 gives 4..5.
TEST(Poly2DTest, BoundsAndEdgesFollowThePoints) {
    const CPoly2D dot = Outline({{2.5f, -3.5f}});
    EXPECT_EQ(dot.GetBounds(), CRect(2, -4, 3, -3));
    EXPECT_EQ(dot.GetEdgeCount(), 0u);

    const CPoly2D point = Outline({{4, 4}});
    EXPECT_EQ(point.GetBounds(), CRect(4, 4, 5, 5));  // width and height 1

    const CPoly2D square = Square();
    EXPECT_EQ(square.GetBounds(), CRect(0, 0, 10, 10));
    ASSERT_EQ(square.GetEdgeCount(), 4u);
    // Edge i runs from point i to point i+1, and y grows downward. The top edge of the clockwise
    // square therefore faces (0, -1), and the right edge faces (1, 0).
    const CVector2D outward[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(square.GetEdge(i).normal, outward[i]) << i;
        EXPECT_EQ(square.GetEdge(i).length, 10.0f);
    }

    CPoly2D copy;
    // Copy brings the derived edges along with the points, so their normals are ready without any
    // further call.
    copy.Copy(square);
    EXPECT_EQ(copy.GetCount(), 5u);
    EXPECT_EQ(copy.GetEdge(2).normal, CVector2D(0, 1));
    // Empty resets both the count and the bounds to a default CRect.
    copy.Empty();
    EXPECT_EQ(copy.GetCount(), 0u);
    EXPECT_EQ(copy.GetBounds(), CRect());
}

// Containment is half-open. Points on the left or top border count as inside, and points on the
// right or bottom border count as outside, so (0, 0) is in and (10, 5) is out.
TEST(Poly2DTest, ContainmentCountsTheLowAndLeftBorderInside) {
    const CPoly2D square = Square();
    struct Case {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {5, 5, true},   {0, 5, true},    {5, 0, true},   {0, 0, true},   {10, 5, false},
        {5, 10, false}, {10, 10, false}, {11, 5, false}, {-1, 5, false}, {9.99f, 9.99f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(square.ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;

    // A diamond takes the diagonal steps of the winding count.
    const CPoly2D diamond = Outline({{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}});
    // (3, 5) is inside because the left vertex reaches x 0 at that height.
    EXPECT_TRUE(diamond.ContainsPoint(5, 5));
    EXPECT_TRUE(diamond.ContainsPoint(3, 5));
    // (1, 1) lies outside the edge from (0, 5) to (5, 0), since x + y = 2 is less than 5. (9, 9)
    // has x + y = 18, which is past the opposite edge at 15.
    EXPECT_FALSE(diamond.ContainsPoint(1, 1));
    EXPECT_FALSE(diamond.ContainsPoint(9, 9));

    // An outline with no points contains nothing.
    EXPECT_FALSE(CPoly2D().ContainsPoint(0, 0));
}

// Overlap is strict: a circle exactly its radius away does not touch. The corner (10, 10) is about
// 1.414 from (11, 11), so radius 1.5 touches. From (12, 12) the corner is about 2.83 away, so
// radius 2.5 misses.
TEST(Poly2DTest, CirclesTouchEdgesAndCorners) {
    const CPoly2D square = Square();
    EXPECT_TRUE(square.OverlapsCircle(5, 5, 1));     // inside
    EXPECT_TRUE(square.OverlapsCircle(12, 5, 2.5));  // beside the right edge
    EXPECT_FALSE(square.OverlapsCircle(12, 5, 2));   // exactly 2 away does not touch
    EXPECT_TRUE(square.OverlapsCircle(11, 11, 1.5f));
    EXPECT_FALSE(square.OverlapsCircle(12, 12, 2.5f));

    float distance = -1;
    EXPECT_EQ(square.FindFirstEdgeHit(CVector2D(5, -3), 20, &distance), 0);  // the top edge is nearest
    EXPECT_FLOAT_EQ(distance, 3.0f);
    // (13, 4) lies 3 to the right of edge 1, the right edge, and within the range of 20.
    EXPECT_EQ(square.FindFirstEdgeHit(CVector2D(13, 4), 20, &distance), 1);
    EXPECT_FLOAT_EQ(distance, 3.0f);
    // Every edge is more than 20 away, so the result is -1. A null distance pointer is accepted.
    EXPECT_EQ(square.FindFirstEdgeHit(CVector2D(50, 50), 20, nullptr), -1);
    // An outline with no edges can never report an edge.
    EXPECT_EQ(Dot().FindFirstEdgeHit(CVector2D(0, 0), 20, nullptr), -1);
}

TEST(Poly2DTest, OutlinesOverlapByVerticesAndCrossingEdges) {
    const CPoly2D square = Square();
    // The arguments are this outline's position, the other outline and its position. A copy
    // shifted by (5, 5) shares area with the original.
    EXPECT_TRUE(square.Overlaps(CVector2D(0, 0), square, CVector2D(5, 5)));
    EXPECT_FALSE(square.Overlaps(CVector2D(0, 0), square, CVector2D(20, 0)));
    // The second square starts at x 10.4 while the first ends at x 10, so the gap is 0.4.
    EXPECT_TRUE(square.Overlaps(CVector2D(0, 0), square, CVector2D(10.4f, 0)));  // within half a pixel
    // A cross: no vertex of either lies in the other, the edges cross.
    const CPoly2D tall = Outline({{4, -5}, {6, -5}, {6, 15}, {4, 15}, {4, -5}});
    const CPoly2D wide = Outline({{-5, 4}, {15, 4}, {15, 6}, {-5, 6}, {-5, 4}});
    // Every vertex of each bar lies outside the other bar, so only the crossing of edges can
    // report this overlap.
    EXPECT_TRUE(tall.Overlaps(CVector2D(0, 0), wide, CVector2D(0, 0)));
    // An empty outline overlaps nothing.
    EXPECT_FALSE(CPoly2D().Overlaps(CVector2D(0, 0), square, CVector2D(0, 0)));
}

TEST(Poly2DTest, SweptBoundsGrowByTheMove) {
    const CPoly2D square = Square();
    CRect rect;
    // Placed at (11, 20); right by ceil(4 + 1) and left by 1; a pixel up and down.
    square.GetSweptBounds(CVector2D(10.6f, 20.2f), CCollisionMove(CVector2D(0, 0), CVector2D(4, 0), 0, 1), rect);
    // The position rounds to (11, 20), which puts the square's box at 11..21 by 20..30. Growing it
    // gives a left of 10, a right of 21 + 5 = 26, a top of 19 and a bottom of 31.
    EXPECT_EQ(rect, CRect(10, 19, 26, 31));
    // Up by ceil(3 + 1), a pixel either side.
    square.GetSweptBounds(CVector2D(0, 0), CCollisionMove(CVector2D(0, 0), CVector2D(0, -3), 0, 1), rect);
    // From the box 0..10, the top becomes -4 and the other three sides each move out by 1.
    EXPECT_EQ(rect, CRect(-1, -4, 11, 11));
}

TEST(Poly2DTest, MoveRecordsKeepDirectionAndLength) {
    CCollisionMove move(7, 1);
    // The delta from (1,1) to (4,5) is (3,4). That gives length 5 and direction (0.6, 0.8).
    EXPECT_TRUE(move.SetFromTo(CVector2D(1, 1), CVector2D(4, 5)));
    EXPECT_EQ(move.length, 5.0f);
    EXPECT_FLOAT_EQ(move.direction.x, 0.6f);
    EXPECT_FLOAT_EQ(move.direction.y, 0.8f);
    // A zero delta returns false and leaves a zero direction.
    EXPECT_FALSE(move.SetDelta(CVector2D(0, 0)));
    EXPECT_EQ(move.direction, CVector2D(0, 0));
    // A fresh hit record starts at time 1. The sweep tests below treat that value as meaning no
    // contact and leave it unchanged when nothing is hit.
    EXPECT_EQ(CCollisionHit().time, 1.0f);
}

TEST(Poly2DTest, AMoverWithinAPixelOfAnEdgeTouchesAtTheStart) {
    const CPoly2D slab = Slab();
    const CPoly2D dot = Dot();
    CCollisionHit hit;
    const CCollisionMove into(CVector2D(0, 0), CVector2D(0, 5), 0, 1);
    // The dot starts half a pixel above the slab's top, inside the one-pixel gap the next test
    // keeps. It therefore touches at once with a non-positive time, no displacement and the top
    // edge's normal.
    ASSERT_TRUE(dot.CollideMoving(CVector2D(50, -0.5f), slab, CVector2D(0, 0), into, hit));
    EXPECT_LE(hit.time, 0.0f);
    EXPECT_FLOAT_EQ(hit.time, -0.5f);
    EXPECT_EQ(hit.displacement, CVector2D(0, 0));
    EXPECT_EQ(hit.normal, CVector2D(0, -1));

    CCollisionHit away;
    const CCollisionMove up(CVector2D(0, 0), CVector2D(0, -5), 0, 1);
    // Moving up, away from the edge, gives no contact, and the record keeps its time of 1.
    EXPECT_FALSE(dot.CollideMoving(CVector2D(50, -0.5f), slab, CVector2D(0, 0), up, away));
    EXPECT_EQ(away.time, 1.0f);
}

TEST(Poly2DTest, AFlatEdgeStopsTheMoverAPixelOut) {
    const CPoly2D slab = Slab();
    CCollisionHit hit;
    const CCollisionMove down(CVector2D(0, 0), CVector2D(0, 20), 0, 1);
    // The dot falls 20 from y -10 and stops at y -1, a pixel above the top edge. That is 9 of the
    // 20, which gives time 0.45 and contact (50, -1).
    ASSERT_TRUE(Dot().CollideMoving(CVector2D(50, -10), slab, CVector2D(0, 0), down, hit));
    EXPECT_FLOAT_EQ(hit.time, 0.45f);
    EXPECT_FLOAT_EQ(hit.displacement.y, 9.0f);
    EXPECT_EQ(hit.normal, CVector2D(0, -1));
    EXPECT_FLOAT_EQ(hit.contact.y, -1.0f);
    EXPECT_FLOAT_EQ(hit.contact.x, 50.0f);

    // A record holding an earlier contact is not replaced.
    CCollisionHit earlier;
    // The record already holds time 0.2, which is earlier than 0.45. The call returns false and
    // leaves it as it is.
    earlier.time = 0.2f;
    EXPECT_FALSE(Dot().CollideMoving(CVector2D(50, -10), slab, CVector2D(0, 0), down, earlier));
    EXPECT_EQ(earlier.time, 0.2f);
}

TEST(Poly2DTest, PassingACornerGivesTheEndPointCircleContact) {
    const CPoly2D slab = Slab();
    CCollisionHit hit;
    const CCollisionMove down(CVector2D(0, 0), CVector2D(0, 20), 0, 1);
    // At x -0.5 the dot passes just left of the corner (0, 0) and meets a one-pixel circle around
    // it. The contact is where 0.25 + y² = 1, so y = -sqrt(0.75). The distance travelled is 10 -
    // sqrt(0.75), about 9.134, and the time is that over 20.
    ASSERT_TRUE(Dot().CollideMoving(CVector2D(-0.5f, -10), slab, CVector2D(0, 0), down, hit));
    const float s = 10.0f - std::sqrt(0.75f);
    EXPECT_NEAR(hit.time, s / 20.0f, 1e-5);
    EXPECT_NEAR(hit.displacement.y, s, 1e-4);
    // From the corner (0, 0) towards the contact.
    EXPECT_NEAR(hit.normal.x, -0.5f, 1e-4);
    EXPECT_NEAR(hit.normal.y, -std::sqrt(0.75f), 1e-4);
    EXPECT_NEAR(hit.contact.x, -0.5f, 1e-5);
    EXPECT_NEAR(hit.contact.y, -10.0f + s, 1e-4);
}

TEST(Poly2DTest, TheReversePassFindsARestingVertexAndKeepsTheNormalTowardsTheMover) {
    // A wide lid falls onto the top apex of a diamond that lies between its corners.
    const CPoly2D lid = Outline({{0, 0}, {40, 0}, {40, 4}, {0, 4}, {0, 0}});
    // The diamond spans x 16..24, so neither bottom corner of the lid can reach it. Only the apex
    // (20, 8) meets the lid's bottom edge at y 4.
    const CPoly2D diamond = Outline({{20, 8}, {24, 12}, {20, 16}, {16, 12}, {20, 8}});
    CCollisionHit hit;
    const CCollisionMove down(CVector2D(0, 0), CVector2D(0, 10), 0, 1);
    // The gap is 8 - 4 = 4, less one pixel, so the lid moves 3 of its 10 and the time is 0.3. The
    // normal points up towards the lid rather than along the lid's own downward-facing bottom
    // edge.
    ASSERT_TRUE(lid.CollideMoving(CVector2D(0, 0), diamond, CVector2D(0, 0), down, hit));
    EXPECT_FLOAT_EQ(hit.time, 0.3f);
    EXPECT_EQ(hit.normal, CVector2D(0, -1));
    EXPECT_FLOAT_EQ(hit.displacement.y, 3.0f);
    EXPECT_EQ(hit.displacement.x, 0.0f);
    // The apex a pixel out along the normal.
    EXPECT_FLOAT_EQ(hit.contact.x, 20.0f);
    EXPECT_FLOAT_EQ(hit.contact.y, 7.0f);
}

TEST(Poly2DTest, SweepsRejectEmptyOutlinesAndFarObstacles) {
    const CCollisionMove down(CVector2D(0, 0), CVector2D(0, 20), 0, 1);
    CCollisionHit hit;
    // The three cases are an empty mover, a slab moving against a dot placed beyond its x range,
    // and a dot 500 across, far past the slab. All three return false.
    EXPECT_FALSE(CPoly2D().CollideMoving(CVector2D(50, -10), Slab(), CVector2D(0, 0), down, hit));
    EXPECT_FALSE(Slab().CollideMoving(CVector2D(50, -10), Dot(), CVector2D(0, 0), down, hit));
    EXPECT_FALSE(Dot().CollideMoving(CVector2D(500, -10), Slab(), CVector2D(0, 0), down, hit));
    // None of the three calls touched the record, so it still reads 1.
    EXPECT_EQ(hit.time, 1.0f);
}

TEST(Poly2DTest, SegmentAndRayHelpers) {
    float u = -1;
    // The first segment runs from (0,0) to (0,10) and crosses y 4 four tenths of the way along.
    // The result is 1 with u 0.4.
    EXPECT_EQ(poly2d::IntersectSegmentParam({0, 0}, {0, 10}, {-5, 4}, {5, 4}, &u), 1);
    EXPECT_FLOAT_EQ(u, 0.4f);
    // A segment spanning x 1..5 never reaches x 0, so the result is 0.
    EXPECT_EQ(poly2d::IntersectSegmentParam({0, 0}, {0, 10}, {1, 4}, {5, 4}, &u), 0);
    // Two overlapping pieces of the same line give 2.
    EXPECT_EQ(poly2d::IntersectSegmentParam({0, 0}, {0, 10}, {0, 2}, {0, 6}, &u), 2);
    // The circle is centred at (0, 10) with radius 1, and the ray starts at the origin heading
    // down. It first meets the circle at 9. A circle centred at (5, 10) is missed, which gives 0.
    // A circle centred at (1, 10) is only grazed, which gives 10.
    EXPECT_FLOAT_EQ(poly2d::RayCircleFirstRoot({0, 10}, 1, {0, 0}, {0, 1}), 9.0f);
    EXPECT_EQ(poly2d::RayCircleFirstRoot({5, 10}, 1, {0, 0}, {0, 1}), 0.0f);
    EXPECT_FLOAT_EQ(poly2d::RayCircleFirstRoot({1, 10}, 1, {0, 0}, {0, 1}), 10.0f);  // grazing

    CVector2D normal;
    float distance = -1;
    // The results fit a segment from (0,0) running 10 along (1,0) and a circle of radius 1. A
    // centre on the segment gets the segment's normal and distance 0. A centre 0.5 past the end
    // gets the direction from the end point. A centre exactly 1 away does not touch.
    EXPECT_TRUE(poly2d::CircleTouchesSegment({0, 0}, 10, {1, 0}, {5, 0}, 1, &normal, &distance));
    EXPECT_EQ(normal, CVector2D(0, -1));  // on the segment: its own normal
    EXPECT_EQ(distance, 0.0f);
    EXPECT_TRUE(poly2d::CircleTouchesSegment({0, 0}, 10, {1, 0}, {10.5f, 0}, 1, &normal, &distance));
    EXPECT_EQ(normal, CVector2D(1, 0));
    EXPECT_EQ(distance, 0.5f);
    EXPECT_FALSE(poly2d::CircleTouchesSegment({0, 0}, 10, {1, 0}, {5, 1}, 1, &normal, &distance));
}

}  // namespace

namespace {

// The vertex sits at the most negative 32-bit value, and the integer boxes built from it must not
// wrap. The bounds are expected to stop at -16777216. The sweep's result is not checked; only the
// overlap checks after it are.
TEST(Poly2DTest, FarCoordinatesDoNotWrapTheBoxes) {
    const CPoly2D far = Outline({{-2147483648.0f, 0}, {0, 0}, {0, 5}, {-2147483648.0f, 0}});
    EXPECT_EQ(far.GetBounds(), CRect(-16777216, 0, 0, 5));
    const CCollisionMove move(CVector2D(0, 0), CVector2D(0, 3), 0, 1);
    CCollisionHit hit;
    (void)far.CollideMoving(CVector2D(0, 0), Square(), CVector2D(-3, 1), move, hit);
    // Square placed at (-3, 1) covers -3..7 by 1..11 and so contains the far outline's vertex (0,
    // 5).
    EXPECT_TRUE(far.Overlaps(CVector2D(0, 0), Square(), CVector2D(-3, 1)));
    // The square placed at x 1e9 lies far to the right of every point of the far outline.
    EXPECT_FALSE(Square().Overlaps(CVector2D(1e9f, 0), far, CVector2D(0, 0)));
}

}  // namespace
