// The tab control: pages, the tab strip's layout and drawing, clicks and Ctrl+Tab.
#include "engine/ui/JTabControl.h"
#include "engine/input/TypedCodes.h"

#include <algorithm>

#include "engine/blit/BlitType.h"
#include "engine/graphics/Font.h"
#include "engine/input/KeyboardState.h"
#include "engine/ui/DrawingBrackets.h"
#include "engine/ui/WindowToolkit.h"

CJTabControl::CJTabControl(CJWindow* parent) : CJWindow(parent, "~CJTabControl") {
    SetTabStop(true);
    SetMargin(0);
    // The tab strip is one font line plus both bevels and two pixels high, and pages are placed
    // below it.
    tabHeight = FontHeightOf(GetFont()) + 2 * GetBevel() + 2;
}

CJWindow* CJTabControl::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages[static_cast<size_t>(index)] : nullptr;
}

int CJTabControl::AddPage(std::unique_ptr<CJWindow> page) {
    // A plain pointer is kept in pages before ownership moves into AddChild. The tab rectangles
    // are resized to match and are filled in by LayoutTabs.
    pages.push_back(page.get());
    tabs.assign(pages.size(), CRect());
    // The page is placed tabHeight pixels down so it sits below the tab strip.
    AddChild(std::move(page), Place::TopLeftSpaced, nullptr, 0, tabHeight, PlaceFlags::PixelOffsets);
    const int index = GetPageCount() - 1;
    // Each new page becomes the selected one. Only the page before it is hidden, since each
    // earlier page was hidden when its successor was added.
    if (index > 0) {
        pages[static_cast<size_t>(index - 1)]->Show(false, false);
    }
    selectedPage = index;
    LayoutTabs();
    EqualizeWidths(GetFrontChild(), GetBackChild());
    return index;
}

void CJTabControl::SelectPage(int index, bool silent) {
    // Invalid indices and the current page are ignored, so re-selecting a page plays no sound and
    // triggers no repaint.
    if (index == selectedPage || index < 0 || index >= GetPageCount()) {
        return;
    }
    Invalidate();
    if (!silent) {
        PlayWindowSound("UI/Button Switch.wav");
    }
    CJWindow* page = pages[static_cast<size_t>(index)];
    // GetPage returns null when selectedPage is not a valid index, so there may be no previous
    // page to hide.
    CJWindow* previous = GetPage(selectedPage);
    // The new page is shown and activated before the old one is hidden. ActivateChild moves it to
    // the front of the child list and gives it focus when this control has focus.
    page->Show(true, false);
    ActivateChild(page);
    if (previous != nullptr) {
        previous->Show(false, false);
    }
    selectedPage = index;
}

void CJTabControl::FitToPages() {
    for (CJWindow* child = GetFrontChild(); child != nullptr; child = child->GetNext()) {
        GrowToFit(child, kDefaultGap);
    }
}

void CJTabControl::LayoutTabs() {
    // Tabs are first laid end to end at their natural width: text width plus both bevels plus two
    // pixels.
    overlap = 0;
    const CFont* font = GetFont();
    int left = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const int textWidth = font != nullptr ? font->GetTextWidth(pages[i]->GetText()) : 0;
        tabs[i] = CRect(left, 0, left + textWidth + 2 * GetBevel() + 2, tabHeight);
        left = tabs[i].right;
    }
    const int n = GetPageCount();
    const int width = GetWidth();
    // When the strip is wider than the control, tab i moves left by c * i / (n - 1), so the last
    // tab ends at the right edge. Three 110-pixel tabs in a width of 300 give c = 30, shifts 0, 15
    // and 30, and an overlap of 15.
    if (n >= 2 && width > 0 && tabs.back().right > width) {
        const int c = tabs.back().right - width;
        // Draw uses overlap to pull the text of unselected tabs left so their text is not covered
        // by the next tab.
        overlap = c / (n - 1);
        for (int i = 1; i < n; ++i) {
            tabs[static_cast<size_t>(i)].Offset(-(c * i) / (n - 1), 0);
        }
    }
}

void CJTabControl::SetRect(const CRect& newRect) {
    CJWindow::SetRect(newRect);
    if (pages.empty()) {
        return;
    }
    LayoutTabs();
    for (CJWindow* page : pages) {
        // Every page is sized to fill the control below the strip; pages that already match are
        // not resized.
        if (page->GetWidth() != GetWidth() || page->GetHeight() != GetHeight() - tabHeight) {
            page->SetSize(GetWidth(), GetHeight() - tabHeight);
        }
    }
}

void CJTabControl::Draw(CFrameInterface* surface) {
    if (surface == nullptr) {
        return;
    }
    CFont* font = GetFont();
    const int n = GetPageCount();
    const CRect whole(0, 0, GetContentWidth(), GetContentHeight());
    // The clip is saved here and restored after each tab, so each tab's clip is cut from the same
    // starting area.
    CScopedClip clip(surface);
    for (int i = 0; i < n; ++i) {
        CRect tab = tabs[static_cast<size_t>(i)];
        const bool selected = i == selectedPage;
        int strength = 1;
        int textOffset = GetBevel();
        CRect cut = tab;
        // Unselected tabs sit one pixel lower with weaker shading. They are clipped at the next
        // tab's left edge so the later tab shows over them, and the tab just after the selected
        // one is also clipped at the selected tab's right edge.
        if (!selected) {
            tab.top += 1;
            cut.top += 1;
            strength = 0;
            textOffset = std::max(0, GetBevel() - overlap);
            if (i + 1 < n) {
                cut.right = std::min(cut.right, tabs[static_cast<size_t>(i + 1)].left);
            }
            if (i == selectedPage + 1) {
                cut.left = std::max(cut.left, tabs[static_cast<size_t>(selectedPage)].right);
            }
        }
        clip.Intersect(cut);
        // The alpha of the shared transparent-mask blit type is lowered to fade unselected tabs,
        // and it is set back to 1 after each one.
        CBlitType* mask = TransparentMaskBlit();
        if (!selected) {
            mask->SetAlpha(0.8f);
        }
        // Edges 7 sets the top, left and right bits, leaving the bottom open so the tab joins the
        // page below.
        DrawBevel(font, surface, tab, true, 7, strength);
        if (font != nullptr) {
            font->DrawText(surface, tab.left + textOffset + 1, tab.top + GetBevel() + 1,
                           pages[static_cast<size_t>(i)]->GetText(), Justify::Left, 0);
        }
        if (!selected) {
            mask->SetAlpha(1.0f);
        }
        // Restores the clip saved at construction before the next tab is cut from it.
        clip.Set(clip.GetSaved());
    }
    // Pages and the page frame are drawn inside the content area only.
    clip.Intersect(whole);
    CJWindow::Draw(surface);
    // Edges 13 sets the left, right and bottom bits. The page frame's top edge is drawn in pieces
    // on either side of the selected tab, so that tab opens into its page.
    DrawBevel(font, surface, CRect(0, tabHeight, whole.right, whole.bottom), true, 13, 1);
    if (n > 0) {
        const CRect& selectedTab = tabs[static_cast<size_t>(selectedPage)];
        // Edges 2 is the top edge only, drawn from the left border up to the selected tab and from
        // that tab to the right border.
        if (selectedPage > 0) {
            DrawBevel(font, surface, CRect(0, tabHeight, selectedTab.left, whole.bottom), true, 2, 1);
        }
        if (selectedTab.right < whole.right) {
            DrawBevel(font, surface, CRect(selectedTab.right, tabHeight, whole.right, whole.bottom), true, 2, 1);
        }
    }
}

bool CJTabControl::OnMouseDown(platform::MouseButton button, const CWindowPoint& point) {
    if (button == platform::MouseButton::Left) {
        // The point is converted from screen coordinates to this control's content coordinates,
        // including its scroll offset.
        const int x = GetScrollX() + point.x - GetAbsoluteRect().left;
        const int y = GetScrollY() + point.y - GetAbsoluteRect().top;
        if (y >= 0 && y < tabHeight) {
            // The search runs from the last tab back. Where tabs overlap, the later one is drawn
            // on top, so it wins the click.
            for (int i = GetPageCount() - 1; i >= 0; --i) {
                const CRect& tab = tabs[static_cast<size_t>(i)];
                if (x >= tab.left && x < tab.right && y >= tab.top && y < tab.bottom) {
                    SelectPage(i, false);
                    return true;
                }
            }
        }
    }
    return CJWindow::OnMouseDown(button, point);
}

bool CJTabControl::OnKeyDown(TypedKey key) {
    const CKeyboardState& keys = CKeyboardState::Get();
    // The two key codes are checked through the keyboard state. Shift steps backwards, and both
    // directions wrap: three pages with page 0 selected step back to (0 + 2) % 3 = 2.
    if (key == TypedKey::Tab && (keys.IsKeyDownOrNone(29) || keys.IsKeyDownOrNone(285))) {
        const int n = GetPageCount();
        if (n > 0) {
            const bool back = keys.IsShiftDown();
            SelectPage(back ? (selectedPage + n - 1) % n : (selectedPage + 1) % n, false);
        }
        // This tab key combination counts as handled even with no pages, so it is not passed on to
        // the base class.
        return true;
    }
    return CJWindow::OnKeyDown(key);
}
