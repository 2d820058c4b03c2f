// The base window of the window toolkit: a rectangle with a text, a font, six colours, a skin theme
// and a list of children, drawn into the game's frames. Windows form a tree owned from the root;
// input arrives from the root window and walks down the tree from the front child backwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/blit/pixel/Rect.h"
#include "engine/core/String.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Justify.h"
#include "engine/input/TypedCodes.h"
#include "engine/ui/WindowPlace.h"
#include "platform/MouseButton.h"

class CFont;
class CFrame;
class CFrameInterface;
class CJScrollBar;
class CJWindow;
class CResourceList;
class CSequence;
class CSkinTheme;

struct CWindowPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// What a window tells its parent through Notify.
enum class WindowNotice : uint8_t {
    // The control was used: a button clicked, a list row double-clicked, a drop-down list's entry
    // picked, a column header clicked to sort.
    Invoked,
    // Its value moved: a scroll bar, a slider, an edit field's text, a list's selected row, a
    // column's width, a captured binding.
    Changed,
    // Sent to a window itself (no child) just before its first draw.
    FirstDraw,
};

// Follows one window: cleared when the window is destroyed. Code that calls out (a command, a
// notification) keeps one over the window it acts for and stops when it is cleared, since the
// call may have deleted the window and its ancestors.
class CJWindowWatch {
public:
    explicit CJWindowWatch(CJWindow* window = nullptr);
    CJWindowWatch(const CJWindowWatch&) = delete;
    CJWindowWatch& operator=(const CJWindowWatch&) = delete;
    ~CJWindowWatch();

    void Set(CJWindow* window);
    CJWindow* Get() const { return watched; }
    explicit operator bool() const { return watched != nullptr; }

private:
    friend class CJWindow;
    CJWindow* watched = nullptr;
    CJWindowWatch* next = nullptr;
    CJWindowWatch* previous = nullptr;
};

// The scroll record: allocated on first need and freed as soon as all its fields are zero.
struct CJScrollState {
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    int32_t extentWidth = 0;
    int32_t extentHeight = 0;
    bool automaticBars = false;
    CJScrollBar* vertical = nullptr;
    CJScrollBar* horizontal = nullptr;

    bool IsZero() const {
        return scrollX == 0 && scrollY == 0 && extentWidth == 0 && extentHeight == 0 && !automaticBars &&
               vertical == nullptr && horizontal == nullptr;
    }
};

class CJWindow {
public:
    // The parent only lends its theme and transparent flag: the window joins no tree until
    // AddChild, AddChildFront, OpenPopup or OpenModal takes it over.
    CJWindow(CJWindow* parent, const char* text);
    CJWindow(CJWindow* parent, const CString& text);
    CJWindow(const CJWindow&) = delete;
    CJWindow& operator=(const CJWindow&) = delete;
    // Destroys the children and leaves the parent.
    virtual ~CJWindow();

    // Windows live on the small-block pool and are freed with their own size.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // The virtual operations, in table order.
    virtual void SetTheme(CSkinTheme* newTheme) { SetShown(theme, newTheme); }
    virtual void Update(float seconds);
    virtual int Reserved(int) { return 0; }
    virtual void Draw(CFrameInterface* surface);
    virtual void RequestClose() { closeRequested = true; }
    virtual bool Close();
    // The parent destroys the window; a window outside a tree belongs to whoever holds it.
    virtual void DeleteSelf();
    virtual bool CloseAllChildren();
    virtual void DrawOutline(CFrameInterface* surface, const CColor& color);
    virtual bool OnMousePress(platform::MouseButton button, const CWindowPoint& point, bool* keep);
    virtual bool OnMouseDown(platform::MouseButton button, const CWindowPoint& point);
    virtual bool OnMouseUp(platform::MouseButton button, const CWindowPoint& point);
    virtual bool OnMouseRepeat(platform::MouseButton button, const CWindowPoint& point);
    virtual bool OnMouseMove(const CWindowPoint& point, const CWindowPoint& delta, CSequence** cursor);
    virtual bool OnMouse(const CWindowPoint& point, const CWindowPoint& delta, platform::MouseButtons buttons,
                         CSequence** cursor);
    virtual bool OnMouseWheel(int steps, const CWindowPoint& point);
    virtual bool OnKeyDown(TypedKey key);
    virtual bool OnChar(TypedKey key);
    virtual bool Activate() { return false; }
    virtual void SetFocus(bool on);
    virtual void OnShowChanged(bool shown) {}
    virtual void Notify(CJWindow* child, WindowNotice code);
    virtual bool Cut();
    virtual bool Copy();
    virtual bool Paste();
    virtual bool Delete();
    virtual void Show(bool on, bool activate);
    virtual bool IsShown() const { return shown; }
    virtual bool IsVisible() const;
    virtual void UpdateCommandState();
    virtual bool IsActive() const;
    // Each takes the child over and returns it for the caller to keep as a view.
    virtual CJWindow* AddChild(std::unique_ptr<CJWindow> child, ::Place placement, CJWindow* reference, int dx, int dy,
                               PlaceFlags flags);
    virtual CJWindow* AddChildFront(std::unique_ptr<CJWindow> child, ::Place placement, CJWindow* reference, int dx,
                                    int dy, PlaceFlags flags);
    // Unlinks the child and hands it back; nothing when it is not a child of this window.
    [[nodiscard]] virtual std::unique_ptr<CJWindow> RemoveChild(CJWindow* child);
    virtual void ActivateChild(CJWindow* child);
    virtual void SendChildToBack(CJWindow* child);
    virtual CJWindow* NextTabStop();
    virtual CJWindow* PreviousTabStop();
    virtual void NotifyParent(WindowNotice code);
    virtual bool IsScreenWindow() const { return false; }
    virtual void SetAcceleratorKey(TypedKey key) { acceleratorKey = static_cast<uint8_t>(key); }
    virtual TypedKey GetAcceleratorKey() const { return static_cast<TypedKey>(acceleratorKey); }
    virtual bool ClearAccelerator();
    virtual void SetText(const char* newText);
    virtual const char* GetText() const { return text.GetText(); }
    virtual CFont* GetFont() const { return font; }
    virtual void SetFont(CFont* newFont) { SetShown(font, newFont); }
    virtual int GetTextAsInt() const;
    virtual float GetTextAsFloat() const;
    virtual void SetTextInt(int value);
    virtual void SetTextFloat(float value);
    virtual void SetTextColor(const CColor& color) { SetShown(textColor, color); }
    virtual void SetTextColorRgb(int red, int green, int blue);
    virtual const CColor& GetTextColor() const { return textColor; }
    virtual void SetBackColorRgb(int red, int green, int blue);
    virtual void SetHighlightColor(const CColor& color) { SetShown(highlightColor, color); }
    virtual const CColor& GetHighlightColor() const { return highlightColor; }
    virtual void SetFocusColorRgb(int red, int green, int blue);
    virtual void SetExtraColorRgb(int red, int green, int blue);
    virtual void SetBorderColorRgb(int red, int green, int blue);
    virtual void SetRect(const CRect& newRect);
    virtual const CRect& GetRect() const { return rect; }
    virtual void SetSize(int width, int height);
    virtual int GetClientTop() const { return 0; }
    virtual int GetClientLeft() const { return 0; }
    virtual void Place(::Place kind, CJWindow* reference, int dx, int dy, PlaceFlags flags);
    virtual void GrowToFit(CJWindow* child, int margin);
    virtual bool IsPlaceTaken(const CRect& place, const CJWindow* except) const;
    virtual bool HasChildren() const { return frontChild != nullptr; }
    virtual void DiscardReplacedWindows() {}
    virtual void RelayToShownChildren();
    virtual bool LoadSettings(const char* name, bool withSize);
    virtual bool SaveSettings(const char* name, bool withSize);
    virtual CSequence* GetCursor(const CWindowPoint& point);
    virtual bool UpdateToolTip(const CWindowPoint& point);
    virtual CFrame* GetBackgroundTexture();
    virtual bool IsDialog() const { return false; }
    virtual void DrawText(CFrameInterface* surface, int x, int y, Justify justification);
    virtual void UpdateScrollBars();

    // The typed forms of the hand-over calls: the caller keeps the window's own type.
    template <typename Window>
    Window* AddChild(std::unique_ptr<Window> child, ::Place placement, CJWindow* reference, int dx, int dy,
                     PlaceFlags flags) {
        return static_cast<Window*>(
            AddChild(std::unique_ptr<CJWindow>(std::move(child)), placement, reference, dx, dy, flags));
    }
    template <typename Window>
    Window* AddChildFront(std::unique_ptr<Window> child, ::Place placement, CJWindow* reference, int dx, int dy,
                          PlaceFlags flags) {
        return static_cast<Window*>(
            AddChildFront(std::unique_ptr<CJWindow>(std::move(child)), placement, reference, dx, dy, flags));
    }
    template <typename Window>
    [[nodiscard]] std::unique_ptr<Window> RemoveChild(Window* child) {
        return std::unique_ptr<Window>(static_cast<Window*>(RemoveChild(static_cast<CJWindow*>(child)).release()));
    }
    template <typename Window>
    Window* OpenPopup(std::unique_ptr<Window> window, ::Place kind) {
        return static_cast<Window*>(OpenPopup(std::unique_ptr<CJWindow>(std::move(window)), kind));
    }
    template <typename Window>
    Window* OpenModal(std::unique_ptr<Window> window, ::Place kind) {
        return static_cast<Window*>(OpenModal(std::unique_ptr<CJWindow>(std::move(window)), kind));
    }
    // Centred in front and given the focus, as a box asking a question opens.
    template <typename Window>
    Window* AddChildCentred(std::unique_ptr<Window> child) {
        return static_cast<Window*>(AddChildCentred(std::unique_ptr<CJWindow>(std::move(child))));
    }

    // Asks the screen window at the root of this window's tree to draw the tree again in the next
    // frame: every change to what a window shows calls it. A window outside such a tree asks nobody
    // (it is drawn once it joins one).
    void Invalidate();

    // Tree.
    CJWindow* FindChild(const char* childText) const;
    CJWindow* GetRootWindow();
    class CScreenWindow* GetScreenWindow();
    // In front of this window's parent (of this window at the root).
    CJWindow* OpenPopup(std::unique_ptr<CJWindow> window, ::Place kind);
    CJWindow* OpenModal(std::unique_ptr<CJWindow> window, ::Place kind);
    CJWindow* AddChildCentred(std::unique_ptr<CJWindow> child);
    // Destroys a child of this window while it is still linked, so its destructor can reach the tree.
    void DestroyChild(CJWindow* child);
    void ShowMessage(CJWindow* messageParent, const CString& title, const CString& message);
    void ShowMessageBox(const char* title, const char* message);
    CJWindow* GetParent() const { return parent; }
    CJWindow* GetFrontChild() const { return frontChild; }
    CJWindow* GetBackChild() const { return backChild; }
    CJWindow* GetNext() const { return next; }
    CJWindow* GetPrevious() const { return previous; }
    int CountChildren() const;

    // Geometry.
    void SetWidth(int width);
    void SetHeight(int height);
    void MoveTo(int x, int y);
    void SetX(int x);
    void SetY(int y);
    void SetBounds(int x, int y, int width, int height);
    int GetWidth() const { return rect.Width(); }
    int GetHeight() const { return rect.Height(); }
    int GetClientWidth() const;
    int GetClientHeight() const;
    bool GetVisibleClientRect(int insetX, int insetY, CRect* out) const;
    const CRect& GetVisibleRect() const { return visibleRect; }
    const CRect& GetAbsoluteRect() const { return absoluteRect; }
    const CRect& GetClipRect() const { return clipRect; }
    int GetContentWidth() const { return contentWidth; }
    int GetContentHeight() const { return contentHeight; }
    // Left and top inclusive, right and bottom exclusive, in screen coordinates.
    bool IsInsideVisible(const CWindowPoint& point) const;

    // Scrolling.
    void SetScrollExtent(int width, int height);
    void SetScrollPosition(int x, int y);
    void SetScrollX(int x);
    void SetScrollY(int y);
    void EnableScrollBars(bool on);
    CJScrollState* GetScrollState();
    int GetScrollX() const { return scroll != nullptr ? scroll->scrollX : 0; }
    int GetScrollY() const { return scroll != nullptr ? scroll->scrollY : 0; }
    bool HasScrollState() const { return scroll != nullptr; }

    // Drawing helpers. DrawBevel paints font height/5 rings inside the rectangle.
    static void DrawBevel(const CFont* bevelFont, CFrameInterface* surface, const CRect& area, bool raised, int edges,
                          int strength);
    bool IsDimmed() const;

    // Input helpers.
    void StartMouseRepeat(int delay, int interval);
    bool HasMouseRepeatFired();
    bool HasFocus() const { return focus; }
    bool HoldsPress() const { return !pressedButtons.IsEmpty(); }
    platform::MouseButtons GetPressedButtons() const { return pressedButtons; }
    const CWindowPoint& GetPressPoint() const { return pressPoint; }
    bool FocusNextTabStop();
    bool FocusPreviousTabStop();
    void SetEnabled(bool on) { SetShown(enabled, on); }
    bool IsEnabled() const { return enabled; }
    bool IsEnabledInTree() const;
    void SetModal(bool on) { modal = on; }
    bool IsModal() const { return modal; }
    void SetTransparent(bool on);
    bool IsTransparent() const { return transparent; }
    void SetTabStop(bool on) { tabStop = on; }
    bool IsTabStop() const { return tabStop; }
    void SetAcceleratorTarget(bool on) { acceleratorTarget = on; }
    void SetOutline(bool on) { SetShown(outline, on); }
    bool HasOutline() const { return outline; }
    void SetAcceleratorParsing(bool on) { acceleratorParsing = on; }
    int GetAcceleratorPosition() const { return acceleratorPosition == 255 ? -1 : acceleratorPosition; }
    int GetAcceleratorLength() const { return acceleratorLength; }
    bool ShowToolTip(const char* tip, int x, int y);
    bool ShowToolTipWithKey(int keyPosition, const char* tip, int x, int y);

    // Text, colours and layout.
    const CString& GetTextString() const { return text; }
    const CColor& GetBackColor() const { return backColor; }
    const CColor& GetFocusColor() const { return focusColor; }
    const CColor& GetExtraColor() const { return extraColor; }
    const CColor& GetBorderColor() const { return borderColor; }
    CSkinTheme* GetTheme() const { return theme; }
    int GetLayoutUnit() const;
    int GetMargin() const { return margin; }
    int GetSpacing() const { return spacing; }
    int GetBevel() const { return bevel; }
    void SetMargin(int pixels) { margin = static_cast<int8_t>(pixels); }
    void SetSpacing(int pixels) { spacing = static_cast<int8_t>(pixels); }
    void SetBevel(int pixels) { bevel = static_cast<int8_t>(pixels); }
    void SetBevelUnits(int n);
    void ArrangeButtonRow(CJWindow* first, CJWindow* last, int leftInset);
    void EqualizeWidths(CJWindow* first, CJWindow* last);
    void SpreadRow(CJWindow* last, int width);
    int OffsetTo(const CJWindow* other) const;
    bool IsCloseRequested() const { return closeRequested; }
    bool IsFirstDrawn() const { return firstDrawn; }

protected:
    void Init(CJWindow* parentWindow, const char* initialText);
    // The pointer sequence of a registered shape index; shape 0 stands in for any unregistered one.
    static CSequence* GetCursorShape(int index);
    // Offers an event to the children from the front, stopping after a modal child.
    template <typename Offer>
    bool WalkChildren(Offer offer);
    // Draws one child through the surface, moved to its content coordinates and clipped to it.
    void DrawChild(CJWindow* child, CFrameInterface* surface);
    // The pointer refresh after Escape cancelled a drag.
    void ResendPointer();
    // The scroll record is freed as soon as all its fields are zero.
    void FreeScrollStateIfZero();
    // Destroys the children from the front; the tree goes before what a derived window draws on.
    void DestroyChildren();
    // Sets a field the window is drawn from, asking for a draw when the value changes.
    template <typename T>
    void SetShown(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            Invalidate();
        }
    }

private:
    friend class CJWindowWatch;
    void Link(std::unique_ptr<CJWindow> child, bool atFront);
    // SetText's parse of the accelerator mark.
    void TakeText(const char* newText);
    void Unlink(CJWindow* child);
    // The child's owner out of the owned list; null when this window does not own it.
    std::unique_ptr<CJWindow> TakeOwned(CJWindow* child);
    void RestFocusOnTabStop(CJWindow* child);
    void PositionScrollBars();
    bool OfferPress(platform::MouseButton button, const CWindowPoint& point, bool* keep, bool down);
    bool OfferAccelerator(TypedKey key);
    bool FocusTabStop(bool forward);

    CRect rect;
    CRect visibleRect;
    CRect absoluteRect;
    int32_t contentWidth = 0;
    int32_t contentHeight = 0;
    CRect clipRect;
    CSkinTheme* theme = nullptr;
    CString text;
    const char* settingsName = nullptr;
    bool settingsWithSize = false;
    uint8_t acceleratorPosition = 255;
    uint8_t acceleratorLength = 0;
    uint8_t acceleratorKey = 0;
    bool focus = false;
    bool tabStop = false;
    bool acceleratorTarget = false;
    bool shown = true;
    bool enabled = true;
    bool outline = false;
    bool modal = false;
    bool transparent = false;
    bool firstDrawn = false;
    platform::MouseButtons pressedButtons;
    CWindowPoint pressPoint;
    int8_t margin = 0;
    int8_t spacing = 0;
    int8_t bevel = 0;
    bool acceleratorParsing = true;
    CFont* font = nullptr;
    CColor textColor;
    CColor backColor;
    CColor highlightColor;
    CColor focusColor;
    CColor extraColor;
    CColor borderColor;
    CJWindow* parent = nullptr;
    // The children, in no order: the links below give the order from the front.
    std::vector<std::unique_ptr<CJWindow>> ownedChildren;
    CJWindow* frontChild = nullptr;
    CJWindow* backChild = nullptr;
    CJWindow* next = nullptr;
    CJWindow* previous = nullptr;
    bool closeRequested = false;
    std::unique_ptr<CJScrollState> scroll;
    CJWindowWatch* watches = nullptr;
};
