// Placement kinds, growing parents to fit, and the button-row helpers.
#include <gtest/gtest.h>

#include "engine/input/Mouse.h"
#include "engine/ui/JWindow.h"
#include "tests/engine/ui/WindowTestSupport.h"

namespace {

using uitest::WindowTest;

class JWindowPlacementTest : public WindowTest {
protected:
    // The parent is 200×100 at the root's origin; KeepParentSize stops the root from growing when
    // the parent is added.
    void SetUp() override {
        WindowTest::SetUp();
        root = std::make_unique<CJWindow>(nullptr, "root");
        root->SetRect(CRect(0, 0, 640, 480));
        parent = root->AddChild(std::make_unique<CJWindow>(root.get(), "parent"), Place::Keep, nullptr, 0, 0,
                                PlaceFlags::KeepParentSize);
        parent->SetRect(CRect(0, 0, 200, 100));
    }

    // Returns an owned window whose parent pointer is already set but which is not yet linked;
    // callers hand it to AddChild.
    std::unique_ptr<CJWindow> Child(int width, int height) {
        auto child = std::make_unique<CJWindow>(parent, "child");
        child->SetSize(width, height);
        return child;
    }

    std::unique_ptr<CJWindow> root;
    CJWindow* parent = nullptr;
};

// One placement: the kind, its offsets and flags, and the rectangle expected in the parent's
// coordinates.
struct PlaceCase {
    Place kind;
    int dx;
    int dy;
    PlaceFlags flags;
    CRect expected;
};

TEST_F(JWindowPlacementTest, KindsRelativeToTheParentAndAReference) {
    // Font height 15: layout unit 3, margin and spacing 12.
    auto* reference = parent->AddChild(Child(40, 20), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    reference->SetRect(CRect(50, 30, 90, 50));
    // Offsets count layout units unless PixelOffsets is set: TopLeft with (2,2) lands at 6 pixels,
    // or at 2 with the flag, and kDefaultGap gives the 12-pixel margin. TopRight with 1 ends at
    // 200-3=197. The reference-relative kinds measure from (50,30,90,50): Below with dy 1 starts
    // at 50+3=53, RightOfCentered centres the 10-high child on the reference's middle, 40, giving
    // 35..45, and LeftOf ends at the reference's left edge, 50.
    const PlaceCase cases[] = {
        {Place::TopLeft, 2, 2, PlaceFlags::KeepParentSize, CRect(6, 6, 26, 16)},
        {Place::TopLeft, 2, 2, PlaceFlags::KeepParentSize | PlaceFlags::PixelOffsets, CRect(2, 2, 22, 12)},
        {Place::TopLeft, kDefaultGap, kDefaultGap, PlaceFlags::KeepParentSize, CRect(12, 12, 32, 22)},
        {Place::TopRight, 1, 1, PlaceFlags::KeepParentSize, CRect(177, 3, 197, 13)},
        {Place::BottomRight, 0, 0, PlaceFlags::KeepParentSize, CRect(180, 90, 200, 100)},
        {Place::Centered, 0, 0, PlaceFlags::KeepParentSize, CRect(90, 45, 110, 55)},
        {Place::Below, 0, 1, PlaceFlags::KeepParentSize, CRect(50, 53, 70, 63)},
        {Place::BelowRightAligned, kDefaultGap, kDefaultGap, PlaceFlags::KeepParentSize, CRect(70, 62, 90, 72)},
        {Place::RightOf, 1, 0, PlaceFlags::KeepParentSize, CRect(93, 30, 113, 40)},
        {Place::RightOfCentered, 0, 0, PlaceFlags::KeepParentSize, CRect(90, 35, 110, 45)},
        {Place::RightOfBottomAligned, 0, 0, PlaceFlags::KeepParentSize, CRect(90, 40, 110, 50)},
        {Place::LeftOf, 0, 0, PlaceFlags::KeepParentSize, CRect(30, 30, 50, 40)},
        {Place::BottomLeft, 1, 1, PlaceFlags::KeepParentSize, CRect(3, 87, 23, 97)},
    };
    for (const PlaceCase& c : cases) {
        auto* child = parent->AddChild(Child(20, 10), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
        child->Place(c.kind, reference, c.dx, c.dy, c.flags);
        EXPECT_EQ(child->GetRect(), c.expected) << "kind " << static_cast<int>(c.kind);
        // Each case places a fresh child and deletes it afterwards, so a leftover child cannot
        // affect the next case.
        child->DeleteSelf();
    }
}

TEST_F(JWindowPlacementTest, CentredWindowTallerThanTheParentKeepsItsBottomOnTheEdge) {
    // Centred in the 100-high parent, the 150-high child would start at -25; the expected top of
    // -50 and bottom of 100 show it is aligned to the bottom edge instead.
    auto* tall = parent->AddChild(Child(20, 150), Place::Centered, nullptr, kDefaultGap, kDefaultGap,
                                  PlaceFlags::KeepParentSize);
    EXPECT_EQ(tall->GetRect().top, -50);
    EXPECT_EQ(tall->GetRect().bottom, 100);
}

TEST_F(JWindowPlacementTest, KindEightFallsBackToOneAndEvenKindsUseThePreviousSibling) {
    // With no earlier sibling, BelowPrevious places the child like TopLeft, at the 12-pixel
    // margin.
    auto* first = parent->AddChild(Child(20, 10), Place::BelowPrevious, nullptr, kDefaultGap, kDefaultGap,
                                   PlaceFlags::KeepParentSize);
    EXPECT_EQ(first->GetRect(), CRect(12, 12, 32, 22));
    // The second child goes below the first: its bottom, 22, plus the 12-pixel spacing gives a top
    // of 34.
    auto* second = parent->AddChild(Child(20, 10), Place::BelowPrevious, nullptr, kDefaultGap, kDefaultGap,
                                    PlaceFlags::KeepParentSize);
    EXPECT_EQ(second->GetRect(), CRect(12, 34, 32, 44));
}

TEST_F(JWindowPlacementTest, PointerPlacementOpensUpAndLeftNearTheCorner) {
    parent->SetRect(CRect(0, 0, 640, 480));
    // The pointer is near the parent's bottom-right corner, so the 100×50 popup opens up and to
    // the left, ending at x 630 and y 471, and the pointer stays where it is.
    CMouse::Get().OnMove(630, 470);
    auto* popup = parent->AddChild(Child(100, 50), Place::AtPointer, nullptr, kDefaultGap, kDefaultGap,
                                   PlaceFlags::KeepParentSize);
    EXPECT_EQ(popup->GetRect(), CRect(530, 421, 630, 471));
    EXPECT_EQ(CMouse::Get().GetX(), 630);
    EXPECT_EQ(CMouse::Get().GetY(), 470);
    // A window that would still leave the parent is pushed inside and the pointer moves with it.
    parent->SetRect(CRect(0, 0, 200, 100));
    // At x 150, a 100-wide window would reach 250, past the right edge at 200; it is moved to
    // 100..200, and the pointer x follows it to 100, its left edge.
    CMouse::Get().OnMove(150, 20);
    auto* wide = parent->AddChild(Child(100, 30), Place::AtPointer, nullptr, kDefaultGap, kDefaultGap,
                                  PlaceFlags::KeepParentSize);
    EXPECT_EQ(wide->GetRect(), CRect(100, 21, 200, 51));
    EXPECT_EQ(CMouse::Get().GetX(), 100);
}

TEST_F(JWindowPlacementTest, AddingGrowsTheParentsUnlessAsked) {
    auto ownedChild = Child(20, 10);
    auto* child = ownedChild.get();
    child->SetRect(CRect(190, 95, 210, 105));
    // The child ends at (210,105), so the parent grows to that edge plus the 12-pixel margin:
    // 222×117. The root is already wide enough and stays 640.
    parent->AddChild(std::move(ownedChild), Place::Keep, nullptr, 0, 0, PlaceFlags::None);
    EXPECT_EQ(parent->GetWidth(), 222);
    EXPECT_EQ(parent->GetHeight(), 117);
    EXPECT_EQ(root->GetWidth(), 640);
    auto ownedExact = Child(20, 10);
    auto* exact = ownedExact.get();
    exact->SetRect(CRect(300, 0, 320, 10));
    // GrowWithoutMargin fits the parent to the child's right edge exactly, 320; the KeepParentSize
    // call below ignores a child ending at 420.
    parent->AddChild(std::move(ownedExact), Place::Keep, nullptr, 0, 0, PlaceFlags::GrowWithoutMargin);
    EXPECT_EQ(parent->GetWidth(), 320);
    auto ownedNone = Child(20, 10);
    auto* none = ownedNone.get();
    none->SetRect(CRect(400, 0, 420, 10));
    parent->AddChild(std::move(ownedNone), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    EXPECT_EQ(parent->GetWidth(), 320);
    // Growth climbs: the root grows too once the parent passes it.
    auto ownedFar = Child(20, 10);
    auto* far = ownedFar.get();
    far->SetRect(CRect(700, 0, 720, 10));
    // The parent grows to 720+12=732, which passes the root's 640, so the root grows too, to
    // 732+12=744.
    parent->AddChild(std::move(ownedFar), Place::Keep, nullptr, 0, 0, PlaceFlags::None);
    EXPECT_EQ(root->GetWidth(), 744);
}

TEST_F(JWindowPlacementTest, ButtonRowsAndSpreading) {
    parent->SetRect(CRect(0, 0, 300, 100));
    CJWindow* a = parent->AddChild(Child(40, 20), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    CJWindow* b = parent->AddChild(Child(60, 20), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    CJWindow* c = parent->AddChild(Child(50, 20), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    // ArrangeButtonRow gives all three the widest width, 60, and puts them at a top of 68, so
    // their bottom, 88, is 12 pixels above the parent's bottom of 100; the row's left edge is
    // (300-204)/2=48.
    parent->ArrangeButtonRow(a, c, 0);
    // Three of width 60 with spacing 12: 204 wide, centred in 300.
    EXPECT_EQ(a->GetRect(), CRect(48, 68, 108, 88));
    EXPECT_EQ(b->GetRect(), CRect(120, 68, 180, 88));
    EXPECT_EQ(c->GetRect(), CRect(192, 68, 252, 88));
    // SpreadRow stretches the row to span 214 from a's left edge: the 10 extra pixels are shared
    // as 3, 3 and 4, giving widths of 63, 63 and 64 with the 12-pixel gaps kept, and OffsetTo then
    // measures 262-48=214.
    a->SpreadRow(c, 214);
    EXPECT_EQ(a->GetRect(), CRect(48, 68, 111, 88));
    EXPECT_EQ(b->GetRect(), CRect(123, 68, 186, 88));
    EXPECT_EQ(c->GetRect(), CRect(198, 68, 262, 88));
    EXPECT_EQ(a->OffsetTo(c), 214);
}

TEST_F(JWindowPlacementTest, PlaceTakenLooksThroughTheDescendants) {
    auto* child = parent->AddChild(Child(20, 10), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    child->SetRect(CRect(5, 5, 25, 15));
    // The child sits inside the parent, not directly in the root, so the root's answer shows the
    // check goes down through descendants; when the child is passed as the one to leave out, the
    // same rectangle counts as free.
    EXPECT_TRUE(root->IsPlaceTaken(CRect(5, 5, 25, 15), nullptr));
    EXPECT_FALSE(root->IsPlaceTaken(CRect(5, 5, 25, 15), child));
}

}  // namespace
