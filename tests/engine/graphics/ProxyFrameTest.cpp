// Proxy frames: plain forwarding, clipping to a rectangle, offset then clip, chains of proxies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/Frame.h"
#include "engine/graphics/ProxyFrame.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/object/ClassRegistry.h"

namespace {

// A frame that records the rectangles of every blit that reaches it.
class CRecordingFrame : public CFrame {
public:
    // Records the rectangles as they arrive, after any clipping a proxy did, then still forwards
    // to the base frame so the pixels are drawn and PaintedArea can check them too.
    bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) override {
        blits.push_back({sourceRect, destRect});
        return CFrame::Blit(source, sourceRect, destRect, type);
    }
    struct Call {
        CRect source;
        CRect destination;
    };
    std::vector<Call> blits;
};

// Reads a pixel as two bytes, so it fits only the 16-bit frames these tests create; a white fill
// leaves 0xFFFF there.
uint16_t Pixel(const CFrame& frame, int x, int y) {
    uint16_t v = 0;
    std::memcpy(&v, frame.PixelAddress(x, y), 2);
    return v;
}

// The rectangle of non-zero pixels, (0, 0, 0, 0) when there is none.
CRect PaintedArea(const CFrame& frame) {
    CRect area;
    bool any = false;
    for (int y = 0; y < frame.GetHeight(); ++y) {
        for (int x = 0; x < frame.GetWidth(); ++x) {
            if (Pixel(frame, x, y) == 0) {
                continue;
            }
            // The first painted pixel seeds the rectangle. Growing the default rectangle instead
            // would pin left and top at 0, so a single pixel at (5, 7) would give (0, 0, 6, 8)
            // rather than (5, 7, 6, 8).
            if (!any) {
                area = CRect(x, y, x + 1, y + 1);
                any = true;
            }
            area.left = std::min(area.left, x);
            area.top = std::min(area.top, y);
            area.right = std::max(area.right, x + 1);
            area.bottom = std::max(area.bottom, y + 1);
        }
    }
    return area;
}

const CColor kWhite(255, 255, 255, 255);

// A clipped proxy starts with its whole target as clip. After SetClipRect every drawing call and
// every read is limited to the clip, in the target's own coordinates because no offset is
// involved.
TEST(ClippedProxyFrame, DrawingStaysInsideTheClipRectangle) {
    CFrame target;
    target.Create(640, 480, 16);
    CClippedProxyFrame proxy(&target);
    CRect bounds;
    proxy.GetBounds(&bounds);
    EXPECT_EQ(bounds, CRect(0, 0, 640, 480));
    proxy.SetClipRect(CRect(100, 100, 200, 200));
    proxy.FillRect(CRect(0, 0, 640, 480), kWhite);
    EXPECT_EQ(PaintedArea(target), CRect(100, 100, 200, 200));

    target.Clear();
    // The clip's right edge is exclusive, so x = 200 is outside just as x = 99 is on the left, and
    // neither call paints.
    proxy.SetPixelColor(200, 150, kWhite);
    proxy.SetPixelColor(99, 150, kWhite);
    EXPECT_EQ(PaintedArea(target), CRect());
    proxy.SetPixelColor(199, 199, kWhite);
    EXPECT_EQ(Pixel(target, 199, 199), 0xFFFF);
    EXPECT_NE(proxy.GetPixelValue(199, 199), 0u);
    EXPECT_TRUE(proxy.HitTest(199, 199));
    // This pixel is written on the target directly, outside the clip. The proxy reports no value,
    // no hit and no colour for it, although the target holds white there.
    target.SetPixelColor(250, 250, kWhite);
    EXPECT_EQ(proxy.GetPixelValue(250, 250), 0u);
    EXPECT_FALSE(proxy.HitTest(250, 250));
    CColor read;
    EXPECT_FALSE(proxy.GetPixelColor(250, 250, &read));

    target.Clear();
    // A line across the whole width comes out as the 100 pixels from x = 100 to 199 on row 150.
    proxy.DrawLine(0, 150, 639, 150, kWhite);
    EXPECT_EQ(PaintedArea(target), CRect(100, 150, 200, 151));

    // With a clip set, the bounds, width and height describe the clip rectangle, not the 640 x 480
    // target.
    proxy.GetBounds(&bounds);
    EXPECT_EQ(bounds, CRect(100, 100, 200, 200));
    EXPECT_EQ(proxy.GetWidth(), 100);
    EXPECT_EQ(proxy.GetHeight(), 100);
    // The proxy's memory size is the target's plus 4, and the proxy neither has nor lends a
    // palette.
    EXPECT_EQ(proxy.GetMemorySize(), target.GetMemorySize() + 4);
    EXPECT_EQ(proxy.GetPalette(), nullptr);
    EXPECT_FALSE(proxy.HasOwnPalette());
}

TEST(ClippedProxyFrame, AClipOutsideTheTargetHasEmptyBoundsAtItsCorner) {
    CFrame target;
    target.Create(64, 64, 16);
    CClippedProxyFrame proxy(&target);
    // The clip lies wholly to the right of and below the 64 x 64 target, so the bounds collapse to
    // an empty rectangle at the clip's top-left corner (100, 120).
    proxy.SetClipRect(CRect(100, 120, 150, 160));
    CRect bounds;
    proxy.GetBounds(&bounds);
    EXPECT_EQ(bounds, CRect(100, 120, 100, 120));
    // The size is the clip rectangle's, which is kept whole.
    EXPECT_EQ(proxy.GetWidth(), 50);
}

TEST(ClippedProxyFrame, ABlitCutOnTheLeftMovesTheSourceByTheSameAmount) {
    CRecordingFrame target;
    target.Create(320, 200, 16);
    CFrame image;
    image.Create(40, 30, 16);
    image.FillWithByte(0xFF);
    CClippedProxyFrame proxy(&target);
    proxy.SetClipRect(CRect(50, 0, 320, 200));
    // The destination starts at x = 30 while the clip starts at 50, so 20 columns are cut. The
    // destination becomes (50, 10, 70, 40), and the source's left edge moves from 0 to 20 to stay
    // aligned with it.
    EXPECT_TRUE(proxy.Blit(&image, CRect(0, 0, 40, 30), CRect(30, 10, 70, 40), nullptr));
    ASSERT_EQ(target.blits.size(), 1u);
    EXPECT_EQ(target.blits[0].source, CRect(20, 0, 40, 30));
    EXPECT_EQ(target.blits[0].destination, CRect(50, 10, 70, 40));
    EXPECT_EQ(PaintedArea(target), CRect(50, 10, 70, 40));
    // Entirely outside: nothing reaches the target.
    EXPECT_FALSE(proxy.Blit(&image, CRect(0, 0, 40, 30), CRect(0, 0, 40, 30), nullptr));
    EXPECT_EQ(target.blits.size(), 1u);
}

TEST(ClippedProxyFrame, SetFrameResetsTheClipRectangle) {
    CFrame small;
    small.Create(32, 16, 16);
    CFrame large;
    large.Create(300, 200, 16);
    CClippedProxyFrame proxy;
    EXPECT_EQ(proxy.GetPixelValue(0, 0), 0u);  // no target yet: nothing happens
    // Filling before any target exists has nothing to draw on; the test only needs the call to
    // return.
    proxy.FillRect(CRect(0, 0, 10, 10), kWhite);
    proxy.SetFrame(&small);
    proxy.SetClipRect(CRect(2, 2, 4, 4));
    // Switching targets drops the clip set for the small frame and takes the large frame's full
    // bounds, so the old (2, 2, 4, 4) no longer limits drawing.
    proxy.SetFrame(&large);
    EXPECT_EQ(proxy.GetClipRect(), CRect(0, 0, 300, 200));
    EXPECT_EQ(proxy.GetFrame(), &large);
}

TEST(OffsetClippedProxyFrame, CoordinatesAreMovedByTheOffsetThenClipped) {
    CRecordingFrame target;
    target.Create(640, 480, 16);
    COffsetClippedProxyFrame proxy(&target);
    // The offset is subtracted from proxy coordinates to reach the target, so proxy (10, 5) lands
    // on target (60, 25).
    proxy.SetOffset(-50, -20);
    // Set after the offset, the clip (0, 0, 100, 40) in proxy coordinates covers target (50, 20,
    // 150, 60), which is exactly what the large fill below paints.
    proxy.SetClipRect(CRect(0, 0, 100, 40));
    proxy.SetPixelColor(10, 5, kWhite);
    EXPECT_EQ(PaintedArea(target), CRect(60, 25, 61, 26));
    EXPECT_NE(proxy.GetPixelValue(10, 5), 0u);
    EXPECT_TRUE(proxy.HitTest(10, 5));
    CRect bounds;
    proxy.GetBounds(&bounds);
    // Bounds, width and height are reported in proxy coordinates, not in the target's.
    EXPECT_EQ(bounds, CRect(0, 0, 100, 40));
    EXPECT_EQ(proxy.GetWidth(), 100);
    EXPECT_EQ(proxy.GetHeight(), 40);
    EXPECT_EQ(proxy.GetOffsetX(), -50);
    EXPECT_EQ(proxy.GetOffsetY(), -20);

    target.Clear();
    proxy.SetPixelColor(100, 5, kWhite);  // just outside
    proxy.FillRect(CRect(-1000, -1000, 1000, 1000), kWhite);
    EXPECT_EQ(PaintedArea(target), CRect(50, 20, 150, 60));

    target.Clear();
    // Proxy row 39 is the clip's last row and maps to target row 59; the line is cut to the clip's
    // 100 columns.
    proxy.DrawLine(-10, 39, 200, 39, kWhite);
    EXPECT_EQ(PaintedArea(target), CRect(50, 59, 150, 60));

    target.Clear();
    CFrame image;
    image.Create(30, 30, 16);
    image.FillWithByte(0xFF);
    // The 30 x 30 image placed at proxy (80, 20) is cut by the clip's right and bottom edges to 20
    // x 20. In target coordinates the destination is (130, 40, 150, 60), and the source keeps its
    // corner at (0, 0).
    EXPECT_TRUE(proxy.BlitAt(&image, 80, 20, nullptr));
    ASSERT_EQ(target.blits.size(), 1u);
    EXPECT_EQ(target.blits[0].destination, CRect(130, 40, 150, 60));
    EXPECT_EQ(target.blits[0].source, CRect(0, 0, 20, 20));
    EXPECT_EQ(PaintedArea(target), CRect(130, 40, 150, 60));
}

TEST(OffsetClippedProxyFrame, TheClipRectangleIsConvertedWithTheOffsetInForce) {
    CFrame target;
    target.Create(200, 200, 16);
    COffsetClippedProxyFrame proxy(&target);
    proxy.SetClipRect(CRect(0, 0, 10, 10));  // offset still 0: target (0, 0, 10, 10)
    // Changing the offset afterwards does not move the clip. It stays at target (0, 0, 10, 10)
    // even though the fill spans proxy (-200, -200, 200, 200).
    proxy.SetOffset(-100, -100);
    proxy.FillRect(CRect(-200, -200, 200, 200), kWhite);
    EXPECT_EQ(PaintedArea(target), CRect(0, 0, 10, 10));
    // A new target: the clip becomes its bounds.
    CFrame other;
    other.Create(50, 50, 16);
    proxy.SetFrame(&other);
    proxy.SetOffset(0, 0);
    proxy.FillRect(CRect(0, 0, 100, 100), kWhite);
    EXPECT_EQ(PaintedArea(other), CRect(0, 0, 50, 50));
}

TEST(ProxyFrame, AChainOfProxiesLeadsToTheRealFrame) {
    CScreenFrame screen;
    COffsetClippedProxyFrame root(&screen);
    CClippedProxyFrame local(&root);
    CProxyFrame plain(&local);
    // GetRealFrame walks down the targets, through both kinds of proxy, until it reaches a frame
    // that is not a proxy.
    EXPECT_EQ(plain.GetRealFrame(), &screen);
    EXPECT_EQ(local.GetRealFrame(), &screen);
    CProxyFrame empty;
    // A proxy with no target answers with itself.
    EXPECT_EQ(empty.GetRealFrame(), &empty);
}

TEST(ProxyFrame, PlainProxiesForwardEverything) {
    CFrame target;
    target.Create(20, 10, 16);
    target.SetOffset(-3, -4);
    CProxyFrame proxy(&target);
    EXPECT_EQ(proxy.GetPixels(), target.GetPixels());
    EXPECT_EQ(proxy.GetRowOffsets(), target.GetRowOffsets());
    EXPECT_EQ(proxy.GetFlags(), target.GetFlags());
    EXPECT_EQ(proxy.GetWidth(), 20);
    EXPECT_EQ(proxy.GetOffsetX(), -3);
    CRect bounds;
    proxy.GetBounds(&bounds);
    // The bounds carry the target's offset: (-3, -4) plus the 20 x 10 size gives (-3, -4, 17, 6).
    EXPECT_EQ(bounds, CRect(-3, -4, 17, 6));
    proxy.Fill(kWhite);
    EXPECT_EQ(Pixel(target, 19, 9), 0xFFFF);
    // ClearRect takes coordinates in that offset space, so (-3, -4, 0, 0) clears the 3 x 4 pixels
    // that Pixel reaches starting from (0, 0).
    proxy.ClearRect(CRect(-3, -4, 0, 0));
    EXPECT_EQ(Pixel(target, 0, 0), 0);
    EXPECT_EQ(proxy.GetMemorySize(), target.GetMemorySize() + 4);
}

TEST(ProxyFrame, TwoOfTheProxiesAreRegisteredClasses) {
    CClassRegistry& registry = CClassRegistry::Get();
    EXPECT_EQ(registry.FindClass("CProxyFrame"), CProxyFrame::GetStaticClassDescriptor());
    CClassDescriptor* offset = registry.FindClass("COffsetClippedProxyFrame");
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetParent(), CProxyFrame::GetStaticClassDescriptor());
    CClippedProxyFrame clipped;
    // CClippedProxyFrame has no descriptor of its own and reports CProxyFrame's.
    // COffsetClippedProxyFrame, by contrast, is found by name and has CProxyFrame as its parent.
    EXPECT_EQ(clipped.GetClassDescriptor(), CProxyFrame::GetStaticClassDescriptor());
    // The registry can build an offset proxy without a target; the caller owns the result and
    // deletes it.
    CObject* made = offset->CreateInstance(0, 0);
    ASSERT_NE(made, nullptr);
    delete made;
}

}  // namespace
