// A fixture for the controls: a root window over a 640 x 480 frame at 16 bits, the clock driven in
// milliseconds, and synthetic keys, clicks and wheel notches dispatched through the root's update.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Frame.h"
#include "engine/ui/ScreenWindow.h"
#include "platform/Clock.h"
#include "tests/engine/ui/WindowTestSupport.h"

namespace uitest {

// Records the notifications that reach it.
class CNotifyLog : public CJWindow {
public:
    CNotifyLog() : CJWindow(nullptr, "log") { SetRect(CRect(0, 0, 640, 480)); }
    void Notify(CJWindow* child, WindowNotice code) override {
        codes.push_back(code);
        senders.push_back(child);
    }
    int CountFrom(const CJWindow* sender, WindowNotice code) const {
        int n = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            n += codes[i] == code && senders[i] == sender ? 1 : 0;
        }
        return n;
    }
    int Count(WindowNotice code) const {
        int n = 0;
        for (const WindowNotice c : codes) {
            n += c == code ? 1 : 0;
        }
        return n;
    }
    std::vector<WindowNotice> codes;
    std::vector<CJWindow*> senders;
};

class ControlTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::DriveClock(1000, 100000);
        screenFrame.Create(640, 480, 16);
        screen = std::make_unique<CScreenWindow>(&screenFrame, font.get());
    }
    void TearDown() override {
        screen.reset();
        CKeyboardState::Get().ClearAll(true);
        platform::ReleaseClock();
        WindowTest::TearDown();
    }

    // One update of the root after ms milliseconds.
    void Tick(int ms = 16) {
        platform::AdvanceCounter(static_cast<uint64_t>(ms));
        screen->Update(1.0f / 60.0f);
    }
    void Type(int key) {
        CKeyboardState::Get().PutTypedChar(static_cast<uint32_t>(key));
        Tick(1);
    }
    void TypeText(const char* text) {
        for (; *text != 0; ++text) {
            Type(static_cast<unsigned char>(*text));
        }
    }
    void Hold(uint32_t code) { CKeyboardState::Get().OnKeyDown(code); }
    void Release(uint32_t code) { CKeyboardState::Get().OnKeyUp(code); }
    void MoveMouse(int x, int y) {
        CMouse::Get().OnMove(x, y);
        Tick(1);
    }
    void Press(int x, int y) {
        CMouse::Get().OnMove(x, y);
        CMouse::Get().OnButtonDown(platform::MouseButton::Left);
        Tick(1);
    }
    void ReleaseButton() {
        CMouse::Get().OnButtonUp(platform::MouseButton::Left);
        Tick(1);
    }
    void Click(int x, int y) {
        Press(x, y);
        ReleaseButton();
    }
    // Wheel notches at the pointer, dispatched as the root does with the notches it takes from the
    // mouse (whose float total can keep a sliver between tests).
    void Wheel(int x, int y, int steps) {
        CMouse::Get().OnMove(x, y);
        Tick(1);
        (void)screen->OnMouseWheel(steps, CWindowPoint{x, y});
    }
    void DoubleClick(int x, int y) {
        CMouse::Get().OnMove(x, y);
        CMouse::Get().OnDoubleClick(platform::MouseButton::Left);
        Tick(1);
        ReleaseButton();
    }
    // A host window on the root that logs notifications; controls go inside it.
    CNotifyLog* AddHost() {
        auto* host =
            screen->AddChild(std::make_unique<CNotifyLog>(), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
        host->SetRect(CRect(0, 0, 640, 480));
        screen->ActivateChild(host);
        return host;
    }
    void Draw() { screen->Draw(&screenFrame); }

    CFrame screenFrame;
    std::unique_ptr<CScreenWindow> screen;
};

}  // namespace uitest
