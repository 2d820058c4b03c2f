// The main game object.
#pragma once

#include "engine/core/Application.h"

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
