// The drop-down list and its pop-up.
#include "engine/ui/JDropList.h"
#include "engine/input/TypedCodes.h"

#include <algorithm>

#include "engine/graphics/Frame.h"
#include "engine/ui/DrawingBrackets.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JScrollBar.h"
#include "engine/ui/WindowToolkit.h"

namespace {

constexpr char kDownArrow[] = {29, 0};
// Width units given to the pop-up's list box.
constexpr uint32_t kNoLimit = 999999;
// The most rows the pop-up is made tall enough to show.
constexpr int kMostPopupRows = 14;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The drop list

CJDropList::CJDropList(CJWindow* parent, CNamedList* list, uint32_t widthUnits) : CJWindow(parent, nullptr) {
    SetMargin(0);
    SetTabStop(true);
    SetOutline(true);
    // The unit is at least 1, so the division below never divides by zero. Units times unit is
    // capped at half of UINT32_MAX: 20 units of 8 give 160 pixels.
    const uint32_t unit = static_cast<uint32_t>(std::max(1, GetLayoutUnit()));
    maximumWidth = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(widthUnits) * unit, UINT32_MAX / 2));
    std::unique_ptr<CJButton> dropButton = CreateDropButton();
    dropButton->SetTabStop(false);
    dropButton->SetOutline(false);
    const uint32_t buttonWidth = static_cast<uint32_t>(dropButton->GetWidth());
    // The field gets the units left after the button: maximum 160, button 16 and unit 8 give (160
    // − 16) / 8 = 18. The min keeps the subtraction from wrapping when the button is wider than
    // the maximum.
    auto field =
        std::make_unique<CJListBox>(this, list, (maximumWidth - std::min(maximumWidth, buttonWidth)) / unit, 1);
    field->SetTabStop(false);
    field->SetOutline(false);
    field->SetPlainRows(true);
    fieldList = AddChild(std::move(field), Place::Keep, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    // With pixel offsets, -1 overlaps the button one pixel onto the field's right edge.
    button = AddChild(std::move(dropButton), Place::RightOf, fieldList, -1, 0, PlaceFlags::PixelOffsets);
    // The field list's constructor sized it to its rows within its maximum width.
    button->Place(Place::RightOf, fieldList, -1, 0, PlaceFlags::PixelOffsets);
    ActivateChild(fieldList);
    // A left press on the field then opens the pop-up at once.
    openOnClick = true;
}

CJDropList::~CJDropList() {
    // The pop-up lives on the root window: it goes with its owner.
    if (CJDropListPopup* closing = popup) {
        // popup is cleared before DeleteSelf, so the pop-up's destructor finds no link to clear.
        popup = nullptr;
        closing->DeleteSelf();
    }
}

std::unique_ptr<CJButton> CJDropList::CreateDropButton() { return std::make_unique<CJButton>(this, kDownArrow); }

TreeItem CJDropList::GetSelectedItem() const { return fieldList->GetSelectedItem(); }

const char* CJDropList::GetSelectedText() const { return fieldList->GetSelectedText(); }

void CJDropList::SetNamedList(CNamedList* list) {
    fieldList->SetNamedList(list);
    if (popup != nullptr) {
        popup->SetNamedList(list);
    }
}

void CJDropList::SelectByData(TreeItem item, bool silent) { fieldList->SelectByData(item, silent); }

void CJDropList::SetSortFlag(int flag) {
    fieldList->SetSortFlag(flag);
    if (popup != nullptr) {
        popup->SetSortFlag(flag);
    }
}

// While the field list exists it always takes the activation, whatever child is passed.
void CJDropList::ActivateChild(CJWindow* child) { CJWindow::ActivateChild(fieldList != nullptr ? fieldList : child); }

void CJDropList::SetText(const char* newText) {
    if (fieldList != nullptr) {
        fieldList->SetText(newText);
    }
}

const char* CJDropList::GetText() const { return fieldList != nullptr ? fieldList->GetText() : CJWindow::GetText(); }

void CJDropList::SetRect(const CRect& newRect) {
    CJWindow::SetRect(newRect);
    // SetRect can run before both children exist; only the rect is set then.
    if (fieldList == nullptr || button == nullptr || button->GetParent() != this || fieldList->GetParent() != this) {
        return;
    }
    const int buttonWidth = button->GetWidth();
    // The button is pinned to the right edge at full height. The field spans the rest plus the
    // one-pixel overlap: width 160 with button 16 puts the button at x 144 and makes the field 145
    // wide. Fields of 4 or less are not resized.
    if (button->GetRect().left != GetWidth() - buttonWidth) {
        button->SetX(GetWidth() - buttonWidth);
    }
    const int c = GetWidth() - buttonWidth + 1;
    if (c > 4 && fieldList->GetWidth() != c) {
        fieldList->SetSize(c, fieldList->GetRowHeight() + 2 * GetLayoutUnit() + 2);
    }
    if (button->GetRect().top != 0) {
        button->SetY(0);
    }
    if (button->GetHeight() != GetHeight()) {
        button->SetHeight(GetHeight());
    }
}

void CJDropList::OpenDropDown() {
    if (popup != nullptr) {
        return;
    }
    // The current item is remembered so that cancelling can restore it.
    rememberedItem = fieldList->GetSelectedItem();
    auto opening = std::make_unique<CJDropListPopup>(this, fieldList->GetSource());
    const int unit = GetLayoutUnit();
    // Tree mode adds 10 rows of room. Counts over 13 become 14. 5 rows of 12 pixels with unit 4
    // give a height of 5·12 + 8 + 2 = 70.
    int n = opening->GetRowCount() + (opening->IsTreeMode() ? 10 : 0);
    if (n > kMostPopupRows - 1) {
        n = kMostPopupRows;
    }
    opening->SetHeight(n * opening->GetRowHeight() + 2 * unit + 2);
    opening->CheckScrollBar();
    CJWindow* root = GetRootWindow();
    // The pop-up lives on the root window. It is placed under the drop list, or flipped above when
    // it would pass the root's bottom edge.
    popup = root->AddChild(std::move(opening), Place::Keep, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    const CRect& place = GetAbsoluteRect();
    popup->MoveTo(place.left, place.bottom);
    if (popup->GetAbsoluteRect().bottom > root->GetAbsoluteRect().bottom) {
        popup->MoveTo(place.left, place.top - popup->GetHeight());
    }
    root->ActivateChild(popup);
    popup->SetSortFlag(fieldList->GetSortFlag());
    popup->SetSource(fieldList->GetSource());
    popup->SelectByData(rememberedItem, true);
    const int selected = popup->GetSelectedRow();
    if (selected >= 0) {
        const int visible = popup->GetVisibleRows();
        const int count = popup->GetRowCount();
        // The selected row is scrolled toward the middle. With 30 rows, 14 visible and row 20
        // selected, first is 13 and 30 < 27 fails, so the offset is 13 rows. With row 25, first is
        // 18 and 30 < 32 holds, so it is 16 rows, the last page.
        const int first = std::max(0, selected - visible / 2);
        const int offset = popup->GetRowHeight() * (count < visible + first ? count - visible : first);
        popup->SetTargetScroll(std::clamp(offset, 0, popup->GetMaxScroll()));
        popup->SetScroll(offset);
    }
}

void CJDropList::ClosePopup() {
    if (CJDropListPopup* closing = popup) {
        // The link is cleared before DeleteSelf, as in the destructor. The focus then goes back to
        // the drop list through its parent.
        popup = nullptr;
        closing->DeleteSelf();
    }
    if (GetParent() != nullptr) {
        GetParent()->ActivateChild(this);
    }
}

void CJDropList::Pick() {
    ClosePopup();
    // The field already follows the pop-up's selection through Notify, so Pick only tells the
    // parent the choice is final.
    NotifyParent(WindowNotice::Invoked);
}

void CJDropList::CancelPopup() {
    ClosePopup();
    // The remembered item comes back with a notice, since silent is false.
    fieldList->SelectByData(rememberedItem, false);
}

void CJDropList::Notify(CJWindow* child, WindowNotice code) {
    // Notices from the field go to the parent. Notices from the pop-up copy its selection into the
    // field.
    if (child != nullptr && child == fieldList) {
        NotifyParent(code);
        return;
    }
    if (child != nullptr && child == popup) {
        fieldList->SelectByData(popup->GetSelectedItem(), false);
        return;
    }
    CJWindow::Notify(child, code);
}

bool CJDropList::OnMouseDown(platform::MouseButton which, const CWindowPoint& point) {
    // A press on the field opens at once; the drop button opens on its release through WasClicked.
    if (openOnClick && which == platform::MouseButton::Left && fieldList->IsInsideVisible(point)) {
        OpenDropDown();
        return true;
    }
    return CJWindow::OnMouseDown(which, point);
}

bool CJDropList::OnMouseUp(platform::MouseButton which, const CWindowPoint& point) {
    CJWindowWatch self(this);
    const bool taken = CJWindow::OnMouseUp(which, point);
    // The base handler passes the release to the button. If this list survived and the button was
    // clicked, the pop-up opens.
    if (self && button->WasClicked()) {
        OpenDropDown();
        return true;
    }
    return taken;
}

bool CJDropList::OnKeyDown(TypedKey key) {
    if (popup == nullptr) {
        if (key == TypedKey::Up || key == TypedKey::Down) {
            OpenDropDown();
            // Up or Down opens the pop-up and sends it the same key, so the selection moves at
            // once.
            return popup == nullptr || popup->OnKeyDown(key);
        }
        if (key == TypedKey::F4) {
            OpenDropDown();
            return true;
        }
        return CJWindow::OnKeyDown(key);
    }
    if (key == TypedKey::Enter) {
        // Enter closes without Pick, so the parent gets no Invoked notice.
        ClosePopup();
        ActivateChild(fieldList);
        return true;
    }
    return CJWindow::OnKeyDown(key);
}

// ---------------------------------------------------------------------------------------------
// The pop-up

CJDropListPopup::CJDropListPopup(CJDropList* dropList, CTreeSource* treeSource)
    : CJListBox(dropList, treeSource, kNoLimit, 1), owner(dropList) {
    // Losing the focus undoes this modality in SetFocus.
    SetModal(true);
    SetTransparent(false);
}

CJDropListPopup::~CJDropListPopup() {
    // Torn down with the root window while open: the owner must not delete it again.
    if (owner != nullptr && owner->popup == this) {
        owner->popup = nullptr;
    }
}

void CJDropListPopup::NotifyParent(WindowNotice code) {
    // The pop-up's notices go to its drop list, not to the root it is attached to.
    if (owner != nullptr) {
        owner->Notify(this, code);
    }
}

void CJDropListPopup::SetFocus(bool on) {
    CJListBox::SetFocus(on);
    if (on || owner == nullptr) {
        return;
    }
    // The window that takes the focus is still rearranging the root's list: the pop-up leaves
    // it inert now and goes at the next update.
    if (owner->popup == this) {
        owner->popup = nullptr;
    }
    // With both links cut, later events on the closing pop-up no longer reach the drop list.
    owner = nullptr;
    SetModal(false);
    Show(false, false);
    RequestClose();
}

void CJDropListPopup::Draw(CFrameInterface* surface) {
    if (surface != nullptr && !IsTransparent()) {
        if (CFrame* texture = GetBackgroundTexture()) {
            // The texture's source rect is offset by the current scroll, so the background moves
            // with the rows.
            const int scroll = GetCurrentScroll();
            surface->Blit(texture, CRect(0, scroll, GetContentWidth(), GetContentHeight() + scroll),
                          CRect(0, 0, GetContentWidth(), GetContentHeight()), TextureWrapBlit());
        }
    }
    DrawList(surface, true);
}

bool CJDropListPopup::OnMouseDown(platform::MouseButton button, const CWindowPoint& point) {
    // A press outside the pop-up cancels it and restores the remembered item; the press is still
    // consumed.
    if (IsInsideVisible(point)) {
        return CJListBox::OnMouseDown(button, point);
    }
    if (owner != nullptr) {
        owner->CancelPopup();
    }
    return true;
}

bool CJDropListPopup::OnMouseUp(platform::MouseButton button, const CWindowPoint& point) {
    // The left-button state is read before the list box handles the release. A pick needs that
    // button to have been held.
    const bool held = GetPressedButtons().Has(platform::MouseButton::Left);
    CJWindowWatch self(this);
    const bool taken = CJListBox::OnMouseUp(button, point);
    if (!self || button != platform::MouseButton::Left || !IsInsideVisible(point) || !held || GetSelectedRow() < 0 ||
        owner == nullptr) {
        return taken || !self;
    }
    const CJListRow& row = GetRow(GetSelectedRow());
    // Rows with children toggle between expanded and collapsed instead of being picked.
    if (row.hasChildren) {
        if (row.expanded) {
            Collapse(GetSelectedRow());
        } else {
            Expand(GetSelectedRow());
        }
        return true;
    }
    owner->Pick();
    return true;
}

bool CJDropListPopup::OnKeyDown(TypedKey key) {
    if (owner != nullptr) {
        // Enter or F4 picks only with a row selected, while Tab picks even without one. Without an
        // owner, every key goes to the list box.
        if (((key == TypedKey::Enter || key == TypedKey::F4) && GetSelectedRow() >= 0) || key == TypedKey::Tab) {
            owner->Pick();
            return true;
        }
        if (key == TypedKey::Escape) {
            owner->CancelPopup();
            return true;
        }
    }
    return CJListBox::OnKeyDown(key);
}
