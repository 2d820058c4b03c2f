// The main game object.
#pragma once

#include <memory>

#include "engine/core/app/Application.h"

class CStats;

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

private:
    // Creates the statistics, loads "Stats.dat" and counts this launch towards the update reminder.
    void LoadStatistics();

    std::unique_ptr<CStats> stats;  // saved to "Stats.dat" on destruction
};

// Builds and loads the main game object; the entry owns it from here.
std::unique_ptr<CApplication> CreateGame();
