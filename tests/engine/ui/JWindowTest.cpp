// The base window's tree, rectangles, scrolling, update and drawing passes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Frame.h"
#include "engine/ui/JScrollBar.h"
#include "engine/ui/JWindow.h"
#include "tests/engine/ui/WindowTestSupport.h"

namespace {

using uitest::CProbe;
using uitest::WindowTest;

// Joins the children's texts from front to back by following GetNext, so one-letter names turn the
// order into a string such as "ABCDE".
std::string Order(const CJWindow& parent) {
    std::string order;
    for (CJWindow* w = parent.GetFrontChild(); w != nullptr; w = w->GetNext()) {
        order += w->GetText();
    }
    return order;
}

class JWindowTest : public WindowTest {};

TEST_F(JWindowTest, ActivateChildRotatesTheList) {
    CJWindow parent(nullptr, "P");
    parent.SetRect(CRect(0, 0, 200, 200));
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        parent.AddChild(std::make_unique<CJWindow>(&parent, name), Place::Keep, nullptr, 0, 0,
                        PlaceFlags::KeepParentSize);
    }
    EXPECT_EQ(Order(parent), "ABCDE");
    // Activating C rotates the list instead of pulling C alone to the front: D and E stay behind
    // C, and A and B wrap round to the end; activating the front child again changes nothing.
    parent.ActivateChild(parent.FindChild("C"));
    EXPECT_EQ(Order(parent), "CDEAB");
    parent.ActivateChild(parent.FindChild("C"));
    EXPECT_EQ(Order(parent), "CDEAB");
    // Sending a child to the back only moves that child, and both ends of the list keep null outer
    // links.
    parent.SendChildToBack(parent.FindChild("C"));
    EXPECT_EQ(Order(parent), "DEABC");
    EXPECT_EQ(parent.GetBackChild()->GetNext(), nullptr);
    EXPECT_EQ(parent.GetFrontChild()->GetPrevious(), nullptr);
}

TEST_F(JWindowTest, FocusFollowsAddingAndRemoving) {
    CJWindow parent(nullptr, "P");
    parent.SetFocus(true);
    auto ownedA = std::make_unique<CJWindow>(&parent, "A");
    auto* a = ownedA.get();
    auto ownedB = std::make_unique<CJWindow>(&parent, "B");
    auto* b = ownedB.get();
    parent.AddChild(std::move(ownedA), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    // The first child added to a focused parent gets focus; a later AddChild leaves focus where it
    // is, while AddChildFront takes it.
    EXPECT_TRUE(a->HasFocus());
    parent.AddChild(std::move(ownedB), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    EXPECT_FALSE(b->HasFocus());
    auto* c = parent.AddChildFront(std::make_unique<CJWindow>(&parent, "C"), Place::Keep, nullptr, 0, 0,
                                   PlaceFlags::KeepParentSize);
    EXPECT_TRUE(c->HasFocus());
    EXPECT_FALSE(a->HasFocus());
    // Deleting the front child passes both the front place and focus to the next child, a.
    c->DeleteSelf();
    EXPECT_EQ(parent.GetFrontChild(), a);
    EXPECT_TRUE(a->HasFocus());
    // RemoveChild gives ownership back to the caller; these pointers free a and b when the test
    // ends, and the parent is left with no children.
    const std::unique_ptr<CJWindow> removedA = parent.RemoveChild(a);
    const std::unique_ptr<CJWindow> removedB = parent.RemoveChild(b);
    EXPECT_FALSE(parent.HasChildren());
}

TEST_F(JWindowTest, RequestedCloseHappensAfterTheChildrenAndTheWalkGoesOn) {
    std::vector<std::string> log;
    CJWindow root(nullptr, "root");
    auto ownedFirst = std::make_unique<CProbe>(&log, "first");
    auto ownedClosing = std::make_unique<CProbe>(&log, "closing");
    auto* closing = ownedClosing.get();
    auto ownedLast = std::make_unique<CProbe>(&log, "last");
    root.AddChild(std::move(ownedFirst), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    root.AddChild(std::move(ownedClosing), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    root.AddChild(std::move(ownedLast), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    closing->AddChild(std::make_unique<CProbe>(&log, "inner"), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    // The close does not happen at once: the log shows "closing" and its child still updated in
    // this pass, the window removed after its children, and the walk carrying on to "last".
    closing->RequestClose();
    root.Update(1.0f / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first:update", "closing:update", "inner:update", "last:update"}));
    EXPECT_EQ(root.FindChild("closing"), nullptr);
    EXPECT_EQ(root.CountChildren(), 2);
}

TEST_F(JWindowTest, UpdateThatDeletesTheNextSiblingEndsThePassSafely) {
    struct CSiblingCloser : CJWindow {
        CSiblingCloser() : CJWindow(nullptr, "closer") {}
        // In each pass the closer deletes the sibling after it before its own update; the first
        // pass removes "victim", the second removes "later", and only the closer is left.
        void Update(float seconds) override {
            GetNext()->DeleteSelf();
            CJWindow::Update(seconds);
        }
    };
    std::vector<std::string> log;
    CJWindow root(nullptr, "root");
    root.AddChild(std::make_unique<CSiblingCloser>(), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    root.AddChild(std::make_unique<CProbe>(&log, "victim"), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    root.AddChild(std::make_unique<CProbe>(&log, "later"), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    root.Update(0.0f);
    EXPECT_EQ(root.FindChild("victim"), nullptr);
    root.Update(0.0f);
    EXPECT_EQ(root.CountChildren(), 1);
}

TEST_F(JWindowTest, ShowingActivatesAndHidingPassesTheActivationOn) {
    CJWindow root(nullptr, "root");
    root.SetFocus(true);
    auto ownedA = std::make_unique<CJWindow>(&root, "A");
    auto* a = ownedA.get();
    auto ownedB = std::make_unique<CJWindow>(&root, "B");
    auto* b = ownedB.get();
    root.AddChild(std::move(ownedA), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    root.AddChild(std::move(ownedB), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    // Hiding B and then showing it with activation brings it to the front with focus.
    b->Show(false, false);
    b->Show(true, true);
    EXPECT_EQ(root.GetFrontChild(), b);
    EXPECT_TRUE(b->HasFocus());
    // A is behind B, so hiding it leaves B in front; hiding B then hands the front place to A.
    a->Show(false, true);
    EXPECT_EQ(root.GetFrontChild(), b);
    b->Show(false, true);
    EXPECT_EQ(root.GetFrontChild(), a);
    EXPECT_FALSE(b->IsVisible());
}

TEST_F(JWindowTest, AddedDialogRestsItsFocusOnATabStop) {
    CJWindow root(nullptr, "root");
    root.SetFocus(true);
    auto ownedDialog = std::make_unique<CJWindow>(&root, "dialog");
    auto* dialog = ownedDialog.get();
    auto ownedLabel = std::make_unique<CJWindow>(dialog, "label");
    auto ownedField = std::make_unique<CJWindow>(dialog, "field");
    auto* field = ownedField.get();
    field->SetTabStop(true);
    dialog->AddChild(std::move(ownedLabel), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    dialog->AddChild(std::move(ownedField), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    // The dialog's children are added before the dialog joins the focused root; when it joins, its
    // front moves past the label, which is not a tab stop, to the field, which gets focus.
    // Keyboard navigation stays off because no key caused the move.
    root.AddChild(std::move(ownedDialog), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    EXPECT_EQ(dialog->GetFrontChild(), field);
    EXPECT_TRUE(field->HasFocus());
    EXPECT_FALSE(IsKeyboardNavigation());
}

TEST_F(JWindowTest, RectanglesFollowTheParentAndItsScroll) {
    CJWindow root(nullptr, "root");
    root.SetRect(CRect(0, 0, 100, 100));
    auto* panel = root.AddChild(std::make_unique<CJWindow>(&root, "panel"), Place::Keep, nullptr, 0, 0,
                                PlaceFlags::KeepParentSize);
    panel->SetRect(CRect(10, 20, 60, 70));
    auto* child = panel->AddChild(std::make_unique<CJWindow>(panel, "child"), Place::Keep, nullptr, 0, 0,
                                  PlaceFlags::KeepParentSize);
    child->SetRect(CRect(40, 40, 80, 80));
    // The child at (40,40,80,80) inside the panel at (10,20) has an absolute rectangle of
    // (50,60,90,100); its visible part is cut by the panel's (10,20,60,70) to (50,60,60,70), and
    // the clip rect is that part in the child's own coordinates, (0,0,10,10).
    EXPECT_EQ(child->GetAbsoluteRect(), CRect(50, 60, 90, 100));
    EXPECT_EQ(child->GetVisibleRect(), CRect(50, 60, 60, 70));
    EXPECT_EQ(child->GetClipRect(), CRect(0, 0, 10, 10));
    // A large extent is set first because the scroll position is limited by it; scrolling by
    // (30,5) then moves the child left and up by that amount, to (20,55,60,95).
    panel->SetScrollExtent(200, 200);
    panel->SetScrollPosition(30, 5);
    EXPECT_EQ(child->GetAbsoluteRect(), CRect(20, 55, 60, 95));
    // Wholly outside: an all-zero visible rect.
    child->SetRect(CRect(500, 500, 510, 510));
    EXPECT_EQ(child->GetVisibleRect(), CRect());
}

TEST_F(JWindowTest, ChildOutsideIsNotDrawnButGetsTheFirstDrawNotice) {
    std::vector<std::string> log;
    CJWindow root(nullptr, "root");
    root.SetRect(CRect(0, 0, 50, 50));
    auto* outside = root.AddChild(std::make_unique<CProbe>(&log, "out", CRect(100, 100, 110, 110)), Place::Keep,
                                  nullptr, 0, 0, PlaceFlags::KeepParentSize);
    outside->SetRect(CRect(100, 100, 110, 110));
    CFrame surface;
    surface.Create(50, 50, 16);
    root.Draw(&surface);
    root.Draw(&surface);
    // Drawn twice, the child outside the 50×50 root logs a single first-draw notice and no
    // drawing, so the notice comes once even for a child that is never drawn.
    EXPECT_EQ(log, (std::vector<std::string>{"out:notify2"}));
    EXPECT_TRUE(outside->IsFirstDrawn());
}

TEST_F(JWindowTest, ScrollBarsAppearByTheRules) {
    CJWindow root(nullptr, "root");
    root.SetRect(CRect(0, 0, 400, 400));
    auto* view = root.AddChild(std::make_unique<CJWindow>(&root, "view"), Place::Keep, nullptr, 0, 0,
                               PlaceFlags::KeepParentSize);
    view->SetRect(CRect(0, 0, 100, 100));
    view->EnableScrollBars(true);
    // An extent of 110×50 in a 100×100 view needs only a horizontal bar, 15 high along the bottom.
    view->SetScrollExtent(110, 50);
    const CJScrollState* state = view->GetScrollState();
    EXPECT_EQ(state->vertical, nullptr);
    ASSERT_NE(state->horizontal, nullptr);
    EXPECT_EQ(state->horizontal->GetRect(), CRect(0, 85, 100, 100));
    // 90 no longer fits in the 85 pixels above the horizontal bar, so a vertical bar appears; the
    // horizontal bar shortens to 85 to leave the corner free, and the client width drops to 85.
    view->SetScrollExtent(110, 90);
    ASSERT_NE(state->vertical, nullptr);
    EXPECT_EQ(state->vertical->GetRect(), CRect(85, 0, 100, 85));
    EXPECT_EQ(state->horizontal->GetRect(), CRect(0, 85, 85, 100));
    EXPECT_EQ(view->GetClientWidth(), 85);
    // No room: a window 40 high gets no vertical bar and its scroll y goes back to 0.
    view->SetRect(CRect(0, 0, 100, 40));
    view->SetScrollExtent(100, 300);
    EXPECT_EQ(view->GetScrollState()->vertical, nullptr);
    EXPECT_EQ(view->GetScrollY(), 0);
    view->EnableScrollBars(false);
    EXPECT_EQ(view->GetScrollState()->horizontal, nullptr);
}

TEST_F(JWindowTest, ScrollPositionIsLimitedAndTheRecordFreed) {
    CJWindow view(nullptr, "view");
    view.SetRect(CRect(0, 0, 100, 100));
    view.SetScrollExtent(300, 0);
    // The position is limited to the extent minus the view size, 300-100=200, and negative values
    // go to 0.
    view.SetScrollPosition(1000, 0);
    EXPECT_EQ(view.GetScrollX(), 200);
    view.SetScrollPosition(-5, -5);
    EXPECT_EQ(view.GetScrollX(), 0);
    // An extent of 0×0 drops the scroll record entirely.
    view.SetScrollExtent(0, 0);
    EXPECT_FALSE(view.HasScrollState());
}

TEST_F(JWindowTest, WheelGoesToTheScrollBarAndScrolls) {
    CJWindow root(nullptr, "root");
    root.SetRect(CRect(0, 0, 400, 400));
    auto* view = root.AddChild(std::make_unique<CJWindow>(&root, "view"), Place::Keep, nullptr, 0, 0,
                               PlaceFlags::KeepParentSize);
    view->SetRect(CRect(0, 0, 100, 100));
    view->EnableScrollBars(true);
    view->SetScrollExtent(100, 500);
    // The bar reads an arrow step of 10 from the view: 2 notches scroll 2 x 10 x 12 pixels.
    EXPECT_TRUE(view->OnMouseWheel(-2, CWindowPoint{50, 50}));
    EXPECT_EQ(view->GetScrollY(), 240);
    // Positive notches scroll up; 100 notches would pass the top, so y is limited to 0.
    EXPECT_TRUE(view->OnMouseWheel(100, CWindowPoint{50, 50}));
    EXPECT_EQ(view->GetScrollY(), 0);
}

TEST_F(JWindowTest, BevelRingsAndTheCrossGlyph) {
    CFrame surface;
    surface.Create(20, 20, 16);
    surface.Fill(CColor(128, 128, 128, 255));
    const uint32_t grey = surface.GetPixelValue(10, 10);
    CJWindow::DrawBevel(font.get(), &surface, CRect(0, 0, 20, 20), true, 15, 0);
    // Three rings for a font of height 15: light top-left, dark bottom-right, untouched inside.
    EXPECT_GT(surface.GetPixelValue(0, 0), grey);
    EXPECT_GT(surface.GetPixelValue(2, 10), grey);
    EXPECT_LT(surface.GetPixelValue(19, 10), grey);
    EXPECT_LT(surface.GetPixelValue(10, 17), grey);
    EXPECT_EQ(surface.GetPixelValue(3, 3), grey);
    EXPECT_EQ(surface.GetPixelValue(10, 10), grey);

    CFrame target;
    target.Create(20, 20, 16);
    CJWindow cross(nullptr, "><");
    cross.SetHighlightColor(CColor(255, 0, 0, 255));
    // "><" is drawn at (10,10) in the red highlight; at row 8, pixels on both sides of x 10 are
    // expected to read red 248.
    cross.DrawText(&target, 10, 10, Justify::Left);
    CColor color;
    ASSERT_TRUE(target.GetPixelColor(7, 8, &color));
    EXPECT_EQ(color.GetRed(), 248);
    EXPECT_TRUE(target.GetPixelColor(11, 8, &color));
    EXPECT_EQ(color.GetRed(), 248);
}

TEST_F(JWindowTest, OwnershipFollowsTheHandOver) {
    // A window that notes, as it goes, whether it was still linked to its parent.
    struct CLeaver : CJWindow {
        explicit CLeaver(std::vector<std::string>* leaving) : CJWindow(nullptr, "leaver"), log(leaving) {}
        // Records whether the parent link was still set when destruction ran: "alone" after
        // RemoveChild, "linked" after a close inside the tree.
        ~CLeaver() override { log->push_back(GetParent() != nullptr ? "linked" : "alone"); }
        std::vector<std::string>* log;
    };
    std::vector<std::string> log;
    CJWindow root(nullptr, "root");
    CLeaver* typed =
        root.AddChild(std::make_unique<CLeaver>(&log), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    // The watch turns false once the window is destroyed, which shows whether each step freed it.
    CJWindowWatch watch(typed);
    // Removed, the window is the caller's: it lives until the caller lets it go.
    std::unique_ptr<CLeaver> removed = root.RemoveChild(typed);
    EXPECT_EQ(removed.get(), typed);
    EXPECT_FALSE(root.HasChildren());
    EXPECT_TRUE(watch);
    // Removing it a second time finds no such child and returns null.
    EXPECT_EQ(root.RemoveChild(typed), nullptr) << "not a child any more";
    // Outside a tree, closing leaves the window to its holder.
    EXPECT_TRUE(removed->Close());
    EXPECT_TRUE(watch);
    removed.reset();
    EXPECT_FALSE(watch);
    // Closed inside the tree, the parent destroys it while it is still linked.
    typed = root.AddChildFront(std::make_unique<CLeaver>(&log), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    watch.Set(typed);
    // A close inside the tree destroys the window at once: the watch is already false right after
    // the call.
    EXPECT_TRUE(typed->Close());
    EXPECT_FALSE(watch);
    EXPECT_FALSE(root.HasChildren());
    EXPECT_EQ(log, (std::vector<std::string>{"alone", "linked"}));
    // Adding an empty pointer is refused, with a null result.
    EXPECT_EQ(root.AddChild(std::unique_ptr<CJWindow>(), Place::Keep, nullptr, 0, 0, PlaceFlags::None), nullptr);
}

TEST_F(JWindowTest, DisabledTextHasNoUnderlineAndUsesTheDimmedAlpha) {
    CFrame target;
    target.Create(80, 30, 16);
    CJWindow label(nullptr, "&Go");
    label.SetRect(CRect(0, 0, 80, 30));
    label.SetHighlightColor(CColor(0, 0, 255, 255));
    label.DrawText(&target, 0, 0, Justify::Left);
    // The row lies under the text, at the font height of 15 plus half the bevel; at x 2 it falls
    // under the "G".
    const int row = 15 + label.GetBevel() / 2;
    CColor color;
    ASSERT_TRUE(target.GetPixelColor(2, row, &color));
    EXPECT_GT(color.GetBlue(), 200);
    CFrame dimmed;
    dimmed.Create(80, 30, 16);
    label.SetEnabled(false);
    label.DrawText(&dimmed, 0, 0, Justify::Left);
    ASSERT_TRUE(dimmed.GetPixelColor(2, row, &color));
    // When enabled, the underline carries the blue highlight; when disabled, nothing blue is drawn
    // on that row.
    EXPECT_EQ(color.GetBlue(), 0);
}

}  // namespace
