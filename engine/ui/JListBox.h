// The list control: a framed, scrollable column of text rows from an item source, one of which may
// be selected. Rows may form a tree (expanding and collapsing, with icons and connecting lines),
// split into the columns of an attached header, sort by the header's sort column, and be picked by
// keys, type-ahead, pointer and wheel. The source is the engine's CTreeSource; a named list is
// shown through the list's own CNamedListAdapter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/NamedList.h"
#include "engine/input/TypedCodes.h"
#include "engine/ui/JWindow.h"

class CJHeader;
class CJScrollBar;

// Compares the cells of two rows: negative, 0 or positive. The texts are the cells as the built-in
// rule sees them (the sort column's field, numeric filter applied, leading blanks skipped).
// The number of a numeric cell as the built-in rule reads it: the leading decimal number (optional
// blanks and sign, then digits; "12.5" is 12), saturating instead of overflowing.
int64_t ReadListCellNumber(const char* text);

using ListCompareRule = int (*)(int column, const char* a, const char* b, CTreeSource* source, TreeItem itemA,
                                TreeItem itemB);

struct CJListRow {
    TreeItem item = -1;
    bool expanded = false;
    bool hasChildren = false;
    int32_t depth = 0;
    TreeItem parentItem = -1;
    // Bit k: the row's ancestor at depth k (the row itself at its own depth) is its parent's last child.
    uint32_t lastChildMask = 0;
};

class CJListBox : public CJWindow {
public:
    static constexpr int kTypeAheadCapacity = 240;

    CJListBox(CJWindow* parent, CNamedList* list, uint32_t widthUnits, int sortFlag);
    CJListBox(CJWindow* parent, CTreeSource* source, uint32_t widthUnits, int sortFlag);
    ~CJListBox() override;

    void Draw(CFrameInterface* surface) override;
    bool OnMousePress(platform::MouseButton button, const CWindowPoint& point, bool* keep) override;
    bool OnMouse(const CWindowPoint& point, const CWindowPoint& delta, platform::MouseButtons buttons,
                 CSequence** cursor) override;
    bool OnMouseWheel(int steps, const CWindowPoint& point) override;
    bool OnKeyDown(TypedKey key) override;
    void Notify(CJWindow* child, WindowNotice code) override;
    void SetRect(const CRect& newRect) override;
    bool UpdateToolTip(const CWindowPoint& point) override;

    // The list's own operations, in table order.
    virtual void DrawList(CFrameInterface* surface, bool raised);
    virtual TreeItem GetSelectedItem() const;
    virtual const char* GetSelectedText() const;
    virtual TreeItem GetSelectedData() const { return GetSelectedItem(); }
    // Selects the row showing the item, expanding its parent first when it is not shown.
    virtual void SelectByData(TreeItem item, bool silent);
    virtual void DrawRow(CFrameInterface* surface, int x, int y, int dx, int dy, int row);
    virtual void DrawRowText(CFrameInterface* surface, int x, int y, const char* text);
    virtual const char* GetRowText(int row) const;
    virtual int GetRowHeight() const;
    virtual int GetRowSpacing() const { return static_cast<int>(textMargin); }
    virtual int GetIndent() const;
    virtual void DrawLastBranch(CFrameInterface* surface, int x, int y);
    virtual void DrawFirstBranch(CFrameInterface* surface, int x, int y);
    virtual void DrawMiddleBranch(CFrameInterface* surface, int x, int y);
    virtual void DrawVerticalLine(CFrameInterface* surface, int x, int y);
    virtual void DrawSelection(CFrameInterface* surface, int y);
    virtual void DrawOpenFolderIcon(CFrameInterface* surface, int x, int y);
    virtual void DrawClosedFolderIcon(CFrameInterface* surface, int x, int y);
    virtual void DrawFileIcon(CFrameInterface* surface, int x, int y);
    virtual int GetIconWidth() const;
    virtual std::unique_ptr<CJScrollBar> CreateScrollBar();

    void SetNamedList(CNamedList* list);
    // Rebuilds every row; the selection survives by item.
    void SetSource(CTreeSource* newSource);
    CTreeSource* GetSource() const { return source; }
    // The header sorts this list through a callback when its sort column or direction changes.
    void AttachHeader(CJHeader* newHeader);
    CJHeader* GetHeader() const;
    void SortAll();
    void Sort(int first, int count);
    // Out-of-range rows select none; unselectable rows change nothing.
    void SelectRow(int row, bool silent);
    void Expand(int row);
    void Collapse(int row);
    void ExpandToItem(TreeItem item);
    void InsertChildren(TreeItem parentItem, int depth, int atRow, uint32_t mask);
    int RowOfItem(TreeItem item) const;
    int FindRowContaining(const char* text, int* offset, bool leavesOnly) const;
    int GetMaxScroll() const;
    void SetScroll(int pixels);
    int ColumnAt(const CWindowPoint& point, int* columnX) const;
    void UpdateScrollBar();
    void CheckScrollBar();

    void SetPlainRows(bool on) { plainRows = on; }
    void SetSortFlag(int flag) { sortFlag = flag; }
    int GetSortFlag() const { return sortFlag; }
    void SetCompareRule(ListCompareRule rule) { compareRule = rule; }
    void SetErrorSound(bool on) { errorSound = on; }
    int GetRowCount() const { return static_cast<int>(rows.size()); }
    const CJListRow& GetRow(int row) const { return rows[static_cast<size_t>(row)]; }
    int GetSelectedRow() const { return selectedRow; }
    int GetCurrentScroll() const { return currentScroll; }
    int GetTargetScroll() const { return targetScroll; }
    void SetTargetScroll(int pixels) {
        targetScroll = pixels;
        Invalidate();
    }
    int GetVisibleRows() const { return static_cast<int>(visibleRows); }
    int GetFitRows() const { return static_cast<int>(fitRows); }
    int GetContentTextWidth() const { return static_cast<int>(contentTextWidth); }
    bool IsTreeMode() const { return treeMode; }
    CJScrollBar* GetScrollBar() const { return scrollBar; }
    const char* GetTypeAhead() const { return typeAhead; }
    int GetMatchOffset() const { return matchOffset; }

protected:
    // Row picking by the pointer is off while a double-click offers its press to the children.
    bool IsPickingSuspended() const { return pickingSuspended; }

private:
    void Build(uint32_t widthUnits, int sortFlag);
    void FinishLayout();
    void ExpandToItemAt(TreeItem item, int depth);
    bool IsRowSelectable(int row) const;
    int FirstSelectable(int from, int step) const;
    int FontHeight() const;
    int Unit() const;
    void UpdateVisibleRows();
    void ReselectItem(TreeItem item);
    void ClearTypeAhead();
    bool OnTreeKey(TypedKey key);
    bool OnNavigationKey(TypedKey key);
    bool OnTypeAheadKey(TypedKey key);
    bool FindTypeAheadMatch();
    void SelectMatch(int row, int offset);
    int RowAtPoint(const CWindowPoint& point) const;
    void StepSmoothScroll();
    void DrawTreeDecoration(CFrameInterface* surface, int row, int y, int iconWidth, int indent);
    void DrawTypeAheadHighlight(CFrameInterface* surface, int y, int iconWidth, int indent);
    int BarClipRight() const;

    std::vector<CJListRow> rows;
    int32_t selectedRow = -1;
    int32_t currentScroll = 0;
    int32_t targetScroll = 0;
    uint32_t visibleRows = 1;
    uint32_t fitRows = 1;
    int32_t sortFlag = 0;
    CTreeSource* source = nullptr;
    uint32_t contentTextWidth = 0;
    char typeAhead[kTypeAheadCapacity + 1] = {};
    int32_t typeAheadLength = 0;
    int32_t matchOffset = 0;
    uint32_t lastKeyTime = 0;
    uint32_t maximumWidth = 0;
    bool plainRows = false;
    bool layoutReady = false;
    bool treeMode = false;
    uint32_t textMargin = 0;
    ListCompareRule compareRule = nullptr;
    CJWindowWatch header;
    CJScrollBar* scrollBar = nullptr;
    std::unique_ptr<CNamedListAdapter> adapter;
    bool errorSound = true;
    bool pickingSuspended = false;
    bool typing = false;
};
