// Connects the hooks the engine's layers declare to what only the application has: the game
// window's pump and size, the keyboard and mouse, the count of drawn frames. They are set when the
// program starts, before any layer can wait, present or hold the screen.
#include "engine/app/LayerHooks.h"

#include "engine/app/Application.h"
#include "engine/app/GameWindow.h"
#include "engine/core/MessagePump.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/graphics/SplashPresenter.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/ui/ScreenWindow.h"

namespace {

class CApplicationSplashHost : public CSplashHost {
public:
    void ClearKeys() override { CKeyboardState::Get().ClearAll(false); }
    uint32_t TakePressedKey() override { return CKeyboardState::Get().TakePressedKey(); }
    platform::MouseButtons GetMouseButtons() override { return CMouse::Get().GetButtons(); }
    void CountDraw() override {
        if (TheApplication != nullptr) {
            ++TheApplication->drawCount;
        }
    }
};

}  // namespace

void ConnectLayerHooks() {
    static CApplicationSplashHost splashHost;
    SetMessagePump(&PumpGameWindowMessages);
    SetWindowedModeHook(&SizeWindowForWindowedMode);
    SetSplashHost(&splashHost);
    SetApplicationKeyHandler([](TypedKey key) { return TheApplication != nullptr && TheApplication->OnKey(key); });
}
