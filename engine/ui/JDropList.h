// The drop-down list: a one-row list box showing the current choice with an arrow button at its
// right edge. A pop-up list opens below it on the root window; the field follows the pop-up's
// selection, a pick closes it and sends a command, Escape or a click elsewhere puts the old choice
// back.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JListBox.h"

class CJButton;
class CJDropList;

class CJDropListPopup : public CJListBox {
public:
    CJDropListPopup(CJDropList* owner, CTreeSource* source);
    ~CJDropListPopup() override;

    void Draw(CFrameInterface* surface) override;
    bool OnMouseDown(platform::MouseButton which, const CWindowPoint& point) override;
    bool OnMouseUp(platform::MouseButton which, const CWindowPoint& point) override;
    bool OnKeyDown(TypedKey key) override;
    void SetFocus(bool on) override;
    // Tells the owner instead of a parent.
    void NotifyParent(WindowNotice code) override;

    CJDropList* GetOwner() const { return owner; }

private:
    friend class CJDropList;
    CJDropList* owner;
};

class CJDropList : public CJWindow {
public:
    CJDropList(CJWindow* parent, CNamedList* list, uint32_t widthUnits);
    ~CJDropList() override;

    bool OnMouseDown(platform::MouseButton button, const CWindowPoint& point) override;
    bool OnMouseUp(platform::MouseButton button, const CWindowPoint& point) override;
    bool OnKeyDown(TypedKey key) override;
    void Notify(CJWindow* child, WindowNotice code) override;
    void ActivateChild(CJWindow* child) override;
    void SetText(const char* newText) override;
    const char* GetText() const override;
    void SetRect(const CRect& newRect) override;

    // The drop list's own operations, in table order.
    virtual TreeItem GetSelectedItem() const;
    virtual const char* GetSelectedText() const;
    virtual TreeItem GetSelectedData() const { return 0; }
    virtual std::unique_ptr<CJButton> CreateDropButton();

    void SetNamedList(CNamedList* list);
    void SelectByData(TreeItem item, bool silent);
    void SetSortFlag(int flag);
    void OpenDropDown();

    CJListBox* GetFieldList() const { return fieldList; }
    CJDropListPopup* GetPopup() const { return popup; }
    CJButton* GetDropButton() const { return button; }
    TreeItem GetRememberedItem() const { return rememberedItem; }
    void SetOpenOnClick(bool on) { openOnClick = on; }

private:
    friend class CJDropListPopup;
    // Each destroys the pop-up: nothing of it may be touched after.
    void Pick();
    void CancelPopup();
    void ClosePopup();

    CJListBox* fieldList = nullptr;
    CJDropListPopup* popup = nullptr;
    CJButton* button = nullptr;
    uint32_t maximumWidth = 0;
    bool openOnClick = true;
    TreeItem rememberedItem = -1;
};
