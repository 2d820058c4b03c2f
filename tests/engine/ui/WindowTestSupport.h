// Shared pieces of the window toolkit tests: a font with a given height and fixed-width glyphs,
// a probe window that records what reaches it, and a fixture that starts every test from a fresh
// toolkit, mouse and keyboard.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/TypedCodes.h"
#include "engine/ui/JWindow.h"
#include "engine/ui/ScreenWindow.h"
#include "engine/ui/WindowToolkit.h"

namespace uitest {

// A font of the given height whose printable glyphs are solid white boxes `advance` wide, at 16
// bits and run-length encoded as a 16-bit screen loads them.
inline std::unique_ptr<CFont> MakeFont(int height, int advance = 6) {
    auto font = std::make_unique<CFont>();
    font->SetStoredLineHeight(static_cast<uint32_t>(height));
    font->SetCodeRange(32, 126);
    CFrameLoadStep chain(kStepHead);
    (void)chain.AddStep(kStepConvertDepth);
    static_cast<CFrameConvertDepthStep*>(chain.FindStep(kStepConvertDepth))->SetDepth(16);
    (void)chain.AddStep(kStepRunLengthEncode);
    for (uint32_t code = 32; code <= 126; ++code) {
        auto glyph = std::make_unique<CFrame>();
        glyph->Create(advance, height, 32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < advance; ++x) {
                uint8_t* p = glyph->PixelAddress(x, y);
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
        chain.ApplyAll(*glyph);
        font->AddFrame(std::move(glyph), false, false);
    }
    return font;
}

// Records every event that reaches it in a shared log, as "<name>:<event>".
class CProbe : public CJWindow {
public:
    CProbe(std::vector<std::string>* eventLog, const char* name, const CRect& place = CRect(0, 0, 10, 10))
        : CJWindow(nullptr, name), log(eventLog), label(name) {
        SetRect(place);
    }

    bool OnMouseDown(platform::MouseButton button, const CWindowPoint& point) override {
        Record("down" + std::string(GetParent() != nullptr && GetParent()->GetFrontChild() == this ? "(front)" : ""));
        return CJWindow::OnMouseDown(button, point);
    }
    bool OnMouseUp(platform::MouseButton button, const CWindowPoint& point) override {
        const bool held = GetPressedButtons().Has(button);
        const bool taken = CJWindow::OnMouseUp(button, point);
        if (held) {
            Record("up");
        }
        return taken;
    }
    bool OnMouse(const CWindowPoint&, const CWindowPoint& delta, platform::MouseButtons, CSequence**) override {
        if (!takesPress) {
            return false;
        }
        if (drags && (delta.x != 0 || delta.y != 0)) {
            MoveTo(GetRect().left + delta.x, GetRect().top + delta.y);
        }
        return true;
    }
    bool OnMouseWheel(int steps, const CWindowPoint& point) override {
        Record("wheel");
        return CJWindow::OnMouseWheel(steps, point) || takesPress;
    }
    bool OnKeyDown(TypedKey key) override {
        Record("key");
        return CJWindow::OnKeyDown(key) || takesKeys;
    }
    bool OnMouseRepeat(platform::MouseButton button, const CWindowPoint& point) override {
        Record("repeat");
        return true;
    }
    bool OnMousePress(platform::MouseButton button, const CWindowPoint& point, bool* keep) override {
        Record("double");
        if (takesDouble) {
            *keep = keepDouble;
            return true;
        }
        return CJWindow::OnMousePress(button, point, keep);
    }
    bool Activate() override {
        Record("activate");
        return true;
    }
    void Notify(CJWindow* child, WindowNotice code) override {
        Record("notify" + std::to_string(static_cast<int>(code)));
        CJWindow::Notify(child, code);
    }
    void Update(float seconds) override {
        Record("update");
        CJWindow::Update(seconds);
    }

    void Record(const std::string& what) {
        if (log != nullptr) {
            log->push_back(label + ":" + what);
        }
    }

    std::vector<std::string>* log;
    std::string label;
    bool takesPress = false;
    bool takesKeys = false;
    bool drags = false;
    bool takesDouble = false;
    bool keepDouble = false;
};

// Every test starts from a fresh toolkit with the default font of height 15, the pointer at (0, 0)
// and no buttons or keys held.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowToolkit();
        CScreenWindow::ResetButtonMask();
        font = MakeFont(15);
        SetDefaultWindowFont(font.get());
        CMouse& mouse = CMouse::Get();
        mouse.OnMove(0, 0);
        mouse.ForgetButtons();
        for (const platform::MouseButton button : platform::kMouseButtons) {
            (void)mouse.TakeDoubleClick(button);
        }
        (void)mouse.TakeWheelSteps();
        CKeyboardState::Get().ClearAll(true);
        CKeyboardState::Get().ClearTypedChars(true);
    }
    void TearDown() override { ResetWindowToolkit(); }

    std::unique_ptr<CFont> font;
};

}  // namespace uitest
