/*
 * Checks the rectangle helpers: union and intersection, clipping a blit's source and destination
 * against bounds, the scaled clips that cut one rectangle in proportion to the other, and the line
 * clips in whole and fractional coordinates. Each case spells out the rectangles or endpoints it
 * expects, so a change at an edge or in rounding fails a comparison.
 */
#include "engine/blit/pixel/Rect.h"

#include <gtest/gtest.h>

// Only an empty receiver is replaced outright. An empty argument still joins at the origin, so
// (5,5,10,10) with CRect() grows to (0,0,10,10). Other rectangles join by the smaller left and top
// and the larger right and bottom: left min(-5,0)=-5, top min(2,-7)=-7.
TEST(RectTest, UnionTreatsOnlyTheReceiverAsEmpty) {
    CRect r;
    RectUnion(r, CRect(5, 5, 10, 10));
    EXPECT_EQ(r, CRect(5, 5, 10, 10));
    CRect s(5, 5, 10, 10);
    RectUnion(s, CRect());
    EXPECT_EQ(s, CRect(0, 0, 10, 10));
    CRect t(-5, 2, 3, 4);
    RectUnion(t, CRect(0, -7, 9, 1));
    EXPECT_EQ(t, CRect(-5, -7, 9, 4));
}

// The first rectangle is the clip and the second is overwritten with the overlap. Sharing only the
// edge x=10, or lying wholly below, gives false, so right and bottom are exclusive.
TEST(RectTest, IntersectCutsTheSecondRectangle) {
    CRect b(5, 5, 20, 20);
    EXPECT_TRUE(RectIntersect(CRect(0, 0, 10, 10), b));
    EXPECT_EQ(b, CRect(5, 5, 10, 10));
    CRect touching(10, 0, 20, 10);
    EXPECT_FALSE(RectIntersect(CRect(0, 0, 10, 10), touching));
    CRect below(0, 12, 5, 15);
    EXPECT_FALSE(RectIntersect(CRect(0, 0, 10, 10), below));
}

TEST(RectTest, ClipBlitRectsCutsTheSourceByTheSameAmounts) {
    struct Case {
        CRect destination;
        CRect expectedDestination;
        CRect expectedSource;
    };
    // Source (0, 0, 32, 32) into bounds (0, 0, 100, 100), past each edge in turn.
    const Case cases[] = {
        {{-8, 90, 24, 122}, {0, 90, 24, 100}, {8, 0, 32, 10}},
        {{10, -5, 42, 27}, {10, 0, 42, 27}, {0, 5, 32, 32}},
        {{80, 10, 112, 42}, {80, 10, 100, 42}, {0, 0, 20, 32}},
        {{10, 70, 42, 102}, {10, 70, 42, 100}, {0, 0, 32, 30}},
        {{-10, -10, 110, 110}, {0, 0, 100, 100}, {10, 10, 22, 22}},
    };
    // Each destination cut moves the matching source edge by the same pixel count, not in
    // proportion. In the first case the destination starts 8 left of the bounds and ends 22 below
    // them, so the source becomes (8,0,32,10). In the last case the source loses 10 on every side,
    // leaving (10,10,22,22).
    for (const Case& c : cases) {
        CRect s(0, 0, 32, 32);
        CRect d = c.destination;
        EXPECT_TRUE(ClipBlitRects(CRect(0, 0, 100, 100), s, d));
        EXPECT_EQ(d, c.expectedDestination);
        EXPECT_EQ(s, c.expectedSource);
    }
    // Nothing left: past or touching each edge, and an empty destination inside.
    for (const CRect& outside : {CRect(100, 0, 132, 32), CRect(-32, 0, 0, 32), CRect(0, -40, 32, -8),
                                 CRect(0, 100, 32, 132), CRect(10, 10, 10, 42), CRect(10, 42, 42, 10)}) {
        CRect s(0, 0, 32, 32);
        CRect d = outside;
        // Zero-width and inverted destinations count as nothing left, even inside the bounds. The
        // message prints d's left and top after the call.
        EXPECT_FALSE(ClipBlitRects(CRect(0, 0, 100, 100), s, d)) << d.left << "," << d.top;
    }
}

TEST(RectTest, ScaledClipsCutTheOtherRectangleInProportion) {
    struct Case {
        CRect bounds, source, destination;
        bool destinationCut;  // else the source is cut
        bool drawn;
        CRect wantSource, wantDestination;
    };
    const Case cases[] = {
        // Twice the size: a destination cut of 2 costs the source 1.
        {{0, 0, 10, 10}, {0, 0, 4, 4}, {-2, 0, 6, 8}, true, true, {1, 0, 4, 4}, {0, 0, 6, 8}},
        // An odd cut keeps the source pixel the first visible one samples, and the end rounds up.
        {{0, 0, 5, 10}, {0, 0, 4, 4}, {-1, 0, 7, 8}, true, true, {0, 0, 3, 4}, {0, 0, 5, 8}},
        // Half the size: a destination cut of 1 costs the source 2.
        {{0, 1, 10, 10}, {0, 0, 8, 8}, {0, 0, 4, 4}, true, true, {0, 2, 8, 8}, {0, 1, 4, 4}},
        // Source columns -2 .. 6 onto 16: the visible source 0 .. 4 lands on 4 .. 12.
        {{0, 0, 4, 4}, {-2, 0, 6, 1}, {0, 0, 16, 2}, false, true, {0, 0, 4, 1}, {4, 0, 12, 2}},
        // Nothing left, an inverted or an empty rectangle: nothing drawn and nothing changed.
        {{0, 0, 4, 4}, {5, 0, 9, 4}, {0, 0, 8, 8}, false, false, {5, 0, 9, 4}, {0, 0, 8, 8}},
        {{0, 0, 4, 4}, {3, 0, 1, 4}, {0, 0, 8, 8}, false, false, {3, 0, 1, 4}, {0, 0, 8, 8}},
        {{0, 0, 9, 9}, {0, 0, 4, 4}, {2, 2, 2, 6}, true, false, {0, 0, 4, 4}, {2, 2, 2, 6}},
        // A source sliver narrower than one destination step draws nothing.
        {{0, 0, 1, 4}, {0, 0, 4, 4}, {0, 0, 1, 4}, false, true, {0, 0, 1, 4}, {0, 0, 1, 4}},
        {{3, 0, 4, 4}, {0, 0, 8, 1}, {0, 0, 2, 1}, false, false, {0, 0, 8, 1}, {0, 0, 2, 1}},
    };
    // Cases with drawn false also expect both rectangles unchanged.
    for (const Case& c : cases) {
        CRect source = c.source;
        CRect destination = c.destination;
        // destinationCut chooses which rectangle the bounds cut. ClipScaledDestination cuts the
        // destination and trims the source in proportion. ClipScaledSource does the reverse.
        const bool drawn = c.destinationCut ? ClipScaledDestination(c.bounds, source, destination)
                                            : ClipScaledSource(c.bounds, source, destination);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(source, c.wantSource);
        EXPECT_EQ(destination, c.wantDestination);
    }
}

// Ends move onto the last pixel inside, so the far edge is 9, not 10: (5,-5)-(5,20) becomes
// (5,0)-(5,9). A line wholly outside returns false and keeps its ends. (15,5)-(5,5) shows that
// either end can be the one moved.
TEST(RectTest, ClipLineMovesEndsOntoTheEdges) {
    const CRect r(0, 0, 10, 10);
    struct Case {
        int x1, y1, x2, y2;
        bool visible;
        int ex1, ey1, ex2, ey2;
    };
    const Case cases[] = {
        {-5, 5, 5, 5, true, 0, 5, 5, 5},         {5, -5, 5, 20, true, 5, 0, 5, 9},
        {2, 2, 7, 7, true, 2, 2, 7, 7},          {-5, -5, 15, 15, true, 0, 0, 9, 9},
        {-5, -1, -1, 20, false, -5, -1, -1, 20}, {20, 5, 30, 5, false, 20, 5, 30, 5},
        {15, 5, 5, 5, true, 9, 5, 5, 5},
    };
    for (const Case& c : cases) {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        EXPECT_EQ(ClipLine(r, x1, y1, x2, y2), c.visible) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(x1, c.ex1);
        EXPECT_EQ(y1, c.ey1);
        EXPECT_EQ(x2, c.ex2);
        EXPECT_EQ(y2, c.ey2);
    }
}

// The float clip keeps the exact crossing: the slope is 4/8=0.5, so at x=0, y=1+4*0.5=3.
TEST(RectTest, ClipLineFKeepsFractions) {
    float x1 = -4.0f, y1 = 1.0f, x2 = 4.0f, y2 = 5.0f;
    ASSERT_TRUE(ClipLineF(CRect(0, 0, 10, 10), x1, y1, x2, y2));
    EXPECT_FLOAT_EQ(x1, 0.0f);
    EXPECT_FLOAT_EQ(y1, 3.0f);
    EXPECT_FLOAT_EQ(x2, 4.0f);
    EXPECT_FLOAT_EQ(y2, 5.0f);
    float a = 1e30f, b = 1e30f, c = -1e30f, d = 5.0f;
    // With huge coordinates this only requires that a reported visible line not leave its first x
    // outside 0..10; no particular result is demanded.
    EXPECT_FALSE(ClipLineF(CRect(0, 0, 10, 10), a, b, c, d) && (a < 0.0f || a >= 10.0f));
}
