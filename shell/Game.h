// The main game object.
#pragma once

#include <memory>

class CDirtyRectFrame;
class CFrameResourceList;

#include "engine/core/app/Application.h"

// The presenter CreateGame makes for start-up; the game's load step deletes it.
extern CSplashPresenter* TheSplashPresenter;

// Shows the splash, loads the game's lists, hides and deletes the presenter.
class CGame : public CApplication {
public:
    explicit CGame(CSplashPresenter* splash);
    ~CGame() override;

    void Load(CSplashPresenter* splash) override;
    void Update(float dt) override;
    bool Draw() override;
    bool SetActive(bool on) override;
    void OnScreenResized() override;
    bool IsInMainMenu() override { return true; }

    CDirtyRectFrame* GetBackBuffer() const { return backBuffer.get(); }

private:
    // The steps that make the windows: the interface textures, the skins, the back buffer, the
    // root window and the game's skin as the toolkit's theme.
    void FillInterfaceTextures();
    void SizeBackBuffer();
    void SetUpWindows();

    std::unique_ptr<CDirtyRectFrame> backBuffer;
};

// The "User Interface Textures" list: ".TGA" files in "Interface/Textures", converted to the
// screen depth when they load.
CFrameResourceList& GetUserInterfaceTextureList();

// Builds and loads the main game object; the entry owns it from here.
std::unique_ptr<CApplication> CreateGame();
