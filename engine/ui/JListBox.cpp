// The list box: rows from the source, the tree operations, sorting, selection and the scroll bar.
#include "engine/ui/JListBox.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/String.h"
#include "engine/core/TextHelpers.h"
#include "engine/graphics/Font.h"
#include "engine/ui/JCallback.h"
#include "engine/ui/JHeader.h"
#include "engine/ui/JScrollBar.h"
#include "engine/ui/WindowToolkit.h"

namespace {

// Ancestor chains longer than this come only from a source whose parents form a loop.
constexpr int kMaximumTreeDepth = 256;

// Field c of a tab-separated text; empty when the text has fewer fields.
std::string FieldOf(const char* text, int c) {
    // Skips one tab per earlier field, so for "a\tb\tc" field 1 is "b", and field 3 runs out of
    // tabs and yields an empty string.
    for (int i = 0; i < c; ++i) {
        text = std::strchr(text, '\t');
        if (text == nullptr) {
            return std::string();
        }
        ++text;
    }
    // The last field has no closing tab and runs to the end of the text.
    const char* end = std::strchr(text, '\t');
    return end != nullptr ? std::string(text, end) : std::string(text);
}

// Each key carries a copy of its whole row, so sorting the keys reorders the rows; the cell text
// and number are worked out once per row, not once per comparison.
struct SortKey {
    CJListRow row;
    std::string text;
    int64_t number = 0;
};

}  // namespace

// Parsing stops at the first non-digit: "  +12.5" reads as 12 and "-7" as -7.
int64_t ReadListCellNumber(const char* text) {
    text = SkipBlanks(text);
    bool negative = false;
    if (*text == '-' || *text == '+') {
        negative = *text == '-';
        ++text;
    }
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Capping at 2^53 before the next multiply keeps value * 10 well below the int64_t limit,
        // so long digit runs saturate instead of overflowing.
        value = std::min<int64_t>(value * 10 + (*text - '0'), INT64_C(1) << 53);
    }
    return negative ? -value : value;
}

CJListBox::CJListBox(CJWindow* parent, CNamedList* list, uint32_t widthUnits, int flag)
    : CJWindow(parent, "~CJListBox") {
    // Build runs first so sortFlag and textMargin are set before the source's rows are inserted
    // and sorted. FinishLayout runs last, when contentTextWidth and visibleRows are known.
    Build(widthUnits, flag);
    if (list != nullptr) {
        SetNamedList(list);
    }
    FinishLayout();
}

CJListBox::CJListBox(CJWindow* parent, CTreeSource* treeSource, uint32_t widthUnits, int flag)
    : CJWindow(parent, "~CJListBox") {
    Build(widthUnits, flag);
    if (treeSource != nullptr) {
        SetSource(treeSource);
    }
    FinishLayout();
}

void CJListBox::Build(uint32_t widthUnits, int flag) {
    SetTabStop(true);
    SetOutline(true);
    sortFlag = flag;
    textMargin = static_cast<uint32_t>(Unit() * 2);
    // The product is formed in 64 bits and capped at UINT32_MAX / 2, so casting it to int in
    // FinishLayout stays positive; with Unit 8 and 40 width units the cap is 320.
    const uint64_t wanted = static_cast<uint64_t>(widthUnits) * static_cast<uint32_t>(Unit());
    maximumWidth = static_cast<uint32_t>(std::min<uint64_t>(wanted, UINT32_MAX / 2));
}

void CJListBox::FinishLayout() {
    const int unit = Unit();
    // With Unit 4 and a row height of 20, one visible row gives a height of 20 + 8 + 2 = 30. The
    // width is the text width capped at maximumWidth, plus the frame.
    SetSize(static_cast<int>(std::min(contentTextWidth, maximumWidth)) + unit * 2 + 3,
            GetRowHeight() * static_cast<int>(visibleRows) + unit * 2 + 2);
    // Until this flag is set, SetRect returns early and leaves fitRows untouched.
    layoutReady = true;
}

CJListBox::~CJListBox() {
    // The header outlives this list on some pages: its callback must not reach a freed list.
    if (CJHeader* attached = GetHeader()) {
        attached->SetSortCallback(nullptr);
    }
}

int CJListBox::FontHeight() const { return FontHeightOf(GetFont()); }

int CJListBox::Unit() const { return LayoutUnitOf(GetFont()); }

int CJListBox::GetRowHeight() const { return FontHeight() + GetRowSpacing(); }

// Each tree level is indented by four layout units.
int CJListBox::GetIndent() const { return Unit() * 4; }

CJHeader* CJListBox::GetHeader() const { return static_cast<CJHeader*>(header.Get()); }

// ---------------------------------------------------------------------------------------------
// Source and rows

void CJListBox::SetNamedList(CNamedList* list) {
    Invalidate();
    // The old adapter stays alive until the new one is the source.
    std::unique_ptr<CNamedListAdapter> previous = std::move(adapter);
    // A null list leaves no adapter, and SetSource(nullptr) then empties the rows.
    adapter = list != nullptr ? std::make_unique<CNamedListAdapter>(list) : nullptr;
    SetSource(adapter.get());
}

void CJListBox::UpdateVisibleRows() { visibleRows = std::min(static_cast<uint32_t>(rows.size()), fitRows); }

void CJListBox::SetSource(CTreeSource* newSource) {
    Invalidate();
    // The selected item is read from the old rows before they are cleared, so it can be selected
    // again by item afterwards.
    const TreeItem remembered = GetSelectedItem();
    source = newSource;
    targetScroll = 0;
    SetScroll(0);
    contentTextWidth = 0;
    selectedRow = -1;
    treeMode = false;
    rows.clear();
    rows.shrink_to_fit();
    ClearTypeAhead();
    if (source != nullptr) {
        // The root itself gets no row; its children become the depth-0 rows, with no last-child
        // bits inherited.
        InsertChildren(source->GetRoot(), 0, 0, 0);
    }
    const CFont* font = GetFont();
    for (const CJListRow& row : rows) {
        // Without a font the content width stays 0.
        if (font != nullptr) {
            const char* text = source->GetItemText(row.item);
            contentTextWidth = std::max(contentTextWidth, static_cast<uint32_t>(font->GetTextWidth(text ? text : "")));
        }
        // Tree mode is on when any top-level row has children.
        treeMode = treeMode || row.hasChildren;
    }
    if (treeMode) {
        const uint32_t w = contentTextWidth;
        // Tree mode leaves room for the icon, the indents and half as much text again: 100 pixels
        // of text, a 16-pixel icon and a 16-pixel indent give 100 + 50 + 16 + 64 = 230.
        contentTextWidth = w + w / 2 + static_cast<uint32_t>(GetIconWidth() + 4 * GetIndent());
    }
    UpdateVisibleRows();
    ReselectItem(remembered);
    CheckScrollBar();
}

void CJListBox::ReselectItem(TreeItem item) {
    if (source == nullptr || static_cast<uint32_t>(item) >= rows.size()) {
        return;
    }
    // The selection is restored silently, so rebuilding the rows sends no Changed notice.
    SelectByData(item, true);
}

void CJListBox::InsertChildren(TreeItem parentItem, int depth, int atRow, uint32_t mask) {
    Invalidate();
    // atRow may equal the row count, which appends the children.
    if (source == nullptr || atRow < 0 || atRow > GetRowCount()) {
        return;
    }
    // A negative child count is treated as no children.
    const int count = std::max(0, source->GetChildCount(parentItem));
    std::vector<CJListRow> inserted(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        CJListRow& row = inserted[static_cast<size_t>(i)];
        row.item = source->GetChild(parentItem, i);
        row.depth = depth;
        row.parentItem = parentItem;
        row.hasChildren = source->GetChildCount(row.item) != 0;
        row.lastChildMask = mask;
    }
    rows.insert(rows.begin() + atRow, inserted.begin(), inserted.end());
    // Only the new sibling block is sorted, and this happens before the last-child bit is set, so
    // the bit marks whichever sibling ends up last.
    Sort(atRow, count);
    // The mask has 32 bits, and shifting 1u by 32 or more is undefined. For example, three
    // children at depth 2 inserted at row 5 give row 7 bit value 4.
    if (count > 0 && depth < 32) {
        rows[static_cast<size_t>(atRow + count - 1)].lastChildMask |= 1u << depth;
    }
}

void CJListBox::Expand(int row) {
    Invalidate();
    if (row < 0 || row >= GetRowCount() || rows[static_cast<size_t>(row)].expanded ||
        !rows[static_cast<size_t>(row)].hasChildren) {
        return;
    }
    // The selected item is taken before the insertion because the children shift every later row
    // down.
    const TreeItem selected = GetSelectedItem();
    CJListRow& expanded = rows[static_cast<size_t>(row)];
    expanded.expanded = true;
    InsertChildren(expanded.item, expanded.depth + 1, row + 1, expanded.lastChildMask);
    // The selection follows its item to the row it moved to.
    if (selected != -1 || selectedRow != -1) {
        selectedRow = RowOfItem(selected);
    }
    UpdateVisibleRows();
    CheckScrollBar();
}

void CJListBox::Collapse(int row) {
    Invalidate();
    if (row >= 0 && row < GetRowCount() && rows[static_cast<size_t>(row)].expanded) {
        const TreeItem selected = GetSelectedItem();
        rows[static_cast<size_t>(row)].expanded = false;
        const TreeItem item = rows[static_cast<size_t>(row)].item;
        // Each following row whose parent is this item is a direct child. Collapsing it first
        // removes its own descendants, so after the erase the next row is either the next sibling
        // or the end of this subtree.
        while (row + 1 < GetRowCount() && rows[static_cast<size_t>(row + 1)].parentItem == item) {
            Collapse(row + 1);
            rows.erase(rows.begin() + row + 1);
        }
        if (selectedRow != -1) {
            const int found = RowOfItem(selected);
            // A selected row that went with its collapsed parent hands the selection to it.
            selectedRow = -1;
            // selectedRow was reset, so SelectRow sees a change. The selection stays silent only
            // when the selected item is still shown; otherwise the collapsed row is selected with
            // a Changed notice.
            SelectRow(found >= 0 ? found : row, found >= 0);
        }
    }
    // This runs even when nothing was collapsed.
    UpdateVisibleRows();
    CheckScrollBar();
}

void CJListBox::ExpandToItem(TreeItem item) { ExpandToItemAt(item, 0); }

void CJListBox::ExpandToItemAt(TreeItem item, int depth) {
    // The depth guard ends the recursion when a source's parents form a loop.
    if (source == nullptr || depth > kMaximumTreeDepth) {
        return;
    }
    const TreeItem root = source->GetRoot();
    // In a flat source there is nothing to expand.
    if (item == root || source->GetChildCount(root) == 0) {
        return;
    }
    const TreeItem p = source->GetParent(item);
    const int row = RowOfItem(p);
    if (row >= 0) {
        Expand(row);
        return;
    }
    // The root's children are top-level rows, so a root parent that has no row needs no expansion.
    if (p == root) {
        return;
    }
    // The ancestors are shown first, from the top down; then the parent, which now has a row, is
    // expanded. Expand ignores -1 if the parent is still missing.
    ExpandToItemAt(p, depth + 1);
    Expand(RowOfItem(p));
}

int CJListBox::RowOfItem(TreeItem item) const {
    if (item == -1) {
        return -1;
    }
    // The scan is linear and returns the first row showing the item.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].item == item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* CJListBox::GetRowText(int row) const {
    if (source == nullptr || row < 0 || row >= GetRowCount()) {
        return nullptr;
    }
    return source->GetItemText(rows[static_cast<size_t>(row)].item);
}

int CJListBox::FindRowContaining(const char* text, int* offset, bool leavesOnly) const {
    for (int r = 0; r < GetRowCount(); ++r) {
        if (leavesOnly && rows[static_cast<size_t>(r)].hasChildren) {
            continue;
        }
        const char* rowText = GetRowText(r);
        // The match is a case-insensitive substring; offset counts characters from the start of
        // the row text and is left untouched when no row matches.
        const char* at = rowText != nullptr ? FindTextNoCase(rowText, text) : nullptr;
        if (at != nullptr) {
            if (offset != nullptr) {
                *offset = static_cast<int>(at - rowText);
            }
            return r;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Sorting

void CJListBox::AttachHeader(CJHeader* newHeader) {
    header.Set(newHeader);
    if (newHeader != nullptr) {
        // The header's callback calls SortAll on this list; the destructor clears it again.
        newHeader->SetSortCallback(std::make_unique<CJMethodCallback<CJListBox>>(this, &CJListBox::SortAll));
    }
}

void CJListBox::SortAll() { Sort(0, GetRowCount()); }

void CJListBox::Sort(int first, int count) {
    Invalidate();
    // Sorting is a no-op unless sortFlag is 1, so rows otherwise keep the source's order.
    if (sortFlag != 1 || count <= 0 || source == nullptr || first < 0 || first + count > GetRowCount()) {
        return;
    }
    const CJHeader* columns = GetHeader();
    // Without a usable header, the whole item text is compared in ascending order.
    const bool usable =
        columns != nullptr && columns->GetSortColumn() >= 0 && columns->GetSortColumn() < columns->GetColumnCount();
    const int c = usable ? columns->GetSortColumn() : 0;
    const bool numeric = usable && columns->IsNumericSort(c);
    const bool descending = usable && columns->GetSortState(c) == 1;
    std::vector<SortKey> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        SortKey& key = keys[static_cast<size_t>(i)];
        key.row = rows[static_cast<size_t>(first + i)];
        const char* text = source->GetItemText(key.row.item);
        key.text = usable ? FieldOf(text != nullptr ? text : "", c) : std::string(text != nullptr ? text : "");
        if (numeric) {
            // The numeric filter keeps only digits and dots, so "1,234 kB" becomes "1234" and
            // reads as 1234.
            std::erase_if(key.text, [](char ch) { return (ch < '0' || ch > '9') && ch != '.'; });
        }
        key.text.erase(0, static_cast<size_t>(SkipBlanks(key.text.c_str()) - key.text.c_str()));
        key.number = numeric ? ReadListCellNumber(key.text.c_str()) : 0;
    }
    CTreeSource* from = source;
    const ListCompareRule rule = compareRule;
    const auto compare = [&](const SortKey& a, const SortKey& b) {
        int result = 0;
        // An owner's rule takes precedence over both built-in comparisons and receives the column,
        // the prepared cell texts and both items.
        if (rule != nullptr) {
            result = rule(c, a.text.c_str(), b.text.c_str(), from, a.row.item, b.row.item);
        } else if (numeric) {
            result = (a.number > b.number) - (a.number < b.number);
        } else {
            result = CompareNoCase(a.text.c_str(), b.text.c_str());
        }
        // The result is reduced to -1, 0 or 1 before it is flipped, so negating a result such as
        // INT_MIN cannot overflow; equal keys keep their earlier order.
        const int sign = (result > 0) - (result < 0);
        return descending ? -sign : sign;
    };
    // A merge sort stays within the rows even when an owner's rule contradicts itself.
    std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) { return compare(a, b) < 0; });
    for (int i = 0; i < count; ++i) {
        rows[static_cast<size_t>(first + i)] = keys[static_cast<size_t>(i)].row;
    }
}

// ---------------------------------------------------------------------------------------------
// Selection

bool CJListBox::IsRowSelectable(int row) const {
    // With no source, or for row -1, the answer is true, so clearing the selection is never
    // refused. Callers pass rows that are already in range.
    if (source == nullptr || row < 0) {
        return true;
    }
    return source->IsItemAvailable(rows[static_cast<size_t>(row)].item);
}

TreeItem CJListBox::GetSelectedItem() const {
    // Returns -1 when nothing is selected or the index is stale.
    return selectedRow >= 0 && selectedRow < GetRowCount() ? rows[static_cast<size_t>(selectedRow)].item : -1;
}

const char* CJListBox::GetSelectedText() const { return GetRowText(selectedRow); }

void CJListBox::SelectByData(TreeItem item, bool silent) {
    if (item == -1) {
        SelectRow(-1, silent);
        return;
    }
    const int row = RowOfItem(item);
    if (row >= 0) {
        SelectRow(row, silent);
        return;
    }
    if (source == nullptr) {
        return;
    }
    const TreeItem root = source->GetRoot();
    // A flat source cannot reveal an item that is not shown, so the selection is left alone.
    if (item != root && source->GetChildCount(root) == 0) {
        return;
    }
    const TreeItem parentItem = source->GetParent(item);
    if (RowOfItem(parentItem) < 0) {
        ExpandToItem(parentItem);
    }
    Expand(RowOfItem(parentItem));
    // If the item is still not shown, RowOfItem gives -1 and the selection is cleared.
    SelectRow(RowOfItem(item), silent);
}

void CJListBox::SelectRow(int row, bool silent) {
    Invalidate();
    // Any out-of-range row becomes -1, meaning no selection.
    if (rows.empty() || row < -1 || row >= GetRowCount()) {
        row = -1;
    }
    if (!IsRowSelectable(row)) {
        return;
    }
    const int previous = selectedRow;
    selectedRow = row;
    // Type-ahead sets typing while it selects, so its own buffer survives the selection.
    if (!typing) {
        ClearTypeAhead();
    }
    // The row is scrolled into view. With a row height of 20 and an inner height of 100, row 7
    // spans 140 to 160, so from scroll 0 the target becomes 60.
    if (row >= 0) {
        const int rowHeight = GetRowHeight();
        const int inner = std::max(0, GetHeight() - (2 * Unit() + 2));
        const int top = row * rowHeight;
        if (top < currentScroll) {
            targetScroll = std::max(0, std::min(top, GetMaxScroll()));
        }
        if (inner != 0 && top + rowHeight - inner > currentScroll) {
            targetScroll = std::max(0, std::min(top + rowHeight - inner, GetMaxScroll()));
        }
        // The current scroll jumps to the target at once only when at most one row is visible.
        if (visibleRows < 2) {
            SetScroll(targetScroll);
        }
    }
    // Changed is sent only on an actual change, and never when the call is silent.
    if (row != previous && !silent) {
        NotifyParent(WindowNotice::Changed);
    }
}

void CJListBox::ClearTypeAhead() {
    Invalidate();
    typeAhead[0] = 0;
    typeAheadLength = 0;
    matchOffset = 0;
    lastKeyTime = 0;
}

// ---------------------------------------------------------------------------------------------
// Scrolling

int CJListBox::GetMaxScroll() const {
    const int hidden = GetRowCount() - static_cast<int>(visibleRows);
    // Ten rows with four visible and a row height of 20 give a maximum of 120.
    return hidden > 0 ? GetRowHeight() * hidden : 0;
}

void CJListBox::SetScroll(int pixels) {
    Invalidate();
    // Only the lower bound is clamped here; callers keep the value at or below GetMaxScroll.
    currentScroll = std::max(0, pixels);
    if (scrollBar != nullptr) {
        scrollBar->SetPosition(static_cast<float>(currentScroll), true);
    }
}

void CJListBox::SetRect(const CRect& newRect) {
    CJWindow::SetRect(newRect);
    if (!layoutReady) {
        return;
    }
    const int inner = GetHeight() - 2 * Unit() - 2;
    const int rowHeight = GetRowHeight();
    // A height of 130 with Unit 4 leaves 120 inner pixels, which fit 6 rows of 20.
    fitRows = inner > 0 && rowHeight > 0 ? static_cast<uint32_t>(inner / rowHeight) : 0;
    UpdateVisibleRows();
    // The bar is kept flush with the list's right edge.
    if (scrollBar != nullptr && scrollBar->GetRect().right != GetWidth()) {
        scrollBar->SetX(GetWidth() - scrollBar->GetWidth());
    }
    CheckScrollBar();
}

void CJListBox::CheckScrollBar() {
    if (GetWidth() == 0 || GetHeight() == 0) {
        return;
    }
    // A bar is needed only when rows are hidden and at least two rows are visible.
    if (static_cast<int>(visibleRows) < GetRowCount() && GetRowCount() > 1 && visibleRows > 1) {
        UpdateScrollBar();
        return;
    }
    if (scrollBar != nullptr) {
        // The list keeps its narrowed width.
        CJScrollBar* bar = scrollBar;
        // The pointer is cleared before DestroyChild, so Notify no longer matches the bar being
        // destroyed.
        scrollBar = nullptr;
        DestroyChild(bar);
    }
}

void CJListBox::UpdateScrollBar() {
    if (scrollBar != nullptr && scrollBar->GetHeight() != GetHeight()) {
        scrollBar->SetHeight(GetHeight());
    }
    if (scrollBar == nullptr) {
        // SetWidth could reach SetRect, which would call CheckScrollBar and this method again
        // while scrollBar is still null; clearing layoutReady stops that from creating a second
        // bar.
        layoutReady = false;
        SetMargin(0);
        std::unique_ptr<CJScrollBar> bar = CreateScrollBar();
        // The list narrows by the bar's width, and the bar is placed outside its right edge.
        SetWidth(GetWidth() - bar->GetWidth());
        scrollBar = bar.get();
        AddChild(std::move(bar), Place::OutsideRight, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
        layoutReady = true;
    }
    // The bar's range covers the hidden pixels, and its steps are one row and one page.
    scrollBar->SetRange(0.0f, static_cast<float>(GetMaxScroll()));
    scrollBar->SetSteps(static_cast<float>(GetRowHeight()), static_cast<float>(GetHeight()));
}

std::unique_ptr<CJScrollBar> CJListBox::CreateScrollBar() { return std::make_unique<CJScrollBar>(this, true); }

void CJListBox::Notify(CJWindow* child, WindowNotice code) {
    if (code == WindowNotice::Changed && child != nullptr && child == scrollBar) {
        const int p = static_cast<int>(scrollBar->GetPosition());
        // The target is clamped to the scroll range, while the current scroll takes the bar's
        // position as it is, limited only below zero.
        targetScroll = std::clamp(p, 0, std::max(0, GetMaxScroll()));
        SetScroll(p);
        return;
    }
    CJWindow::Notify(child, code);
}
