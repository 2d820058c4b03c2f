// The main game object.
#pragma once

#include <memory>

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
    bool IsInMainMenu() override { return true; }
};

// Builds and loads the main game object; the entry owns it from here.
std::unique_ptr<CApplication> CreateGame();
