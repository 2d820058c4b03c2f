// Main game object. The menus, the playfield and the rest of the game build on this shell.
#include "shell/Game.h"

#include <cstdlib>
#include <memory>

#include "engine/core/CommandLine.h"
#include "engine/core/app/ShellHooks.h"
#include "shell/SoundOptions.h"
#include "shell/VideoOptions.h"

namespace {
// One update step is 1/60 s; at most 1/12 s is owed after a stall.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kMaxOwed = 1.0f / 12.0f;

// The entry and the application reach the shell through these from the start of the program.
[[maybe_unused]] const bool g_shellHooksSet =
    (SetShellHooks({&CreateGame, &SetStartupDisplayMode, &ApplySoundSettings}), true);
}  // namespace

CGame::CGame(CSplashPresenter* splash) : CApplication(kStep, kStep, kMaxOwed, splash, "Intro.wav", nullptr) {}

CGame::~CGame() = default;

void CGame::Load(CSplashPresenter* splash) { CApplication::Load(splash); }

void CGame::Update(float dt) {
    BeginUpdateTiming();
    CApplication::Update(dt);
}

bool CGame::Draw() {
    BeginDrawTiming();
    DrawUserInterface();
    return CApplication::Draw();
}

bool CGame::SetActive(bool on) { return CApplication::SetActive(on); }

std::unique_ptr<CApplication> CreateGame() {
    // The splash presenter arrives with the content; until then the game loads without one.
    auto game = std::make_unique<CGame>(nullptr);
    game->Load(nullptr);
    if (HasCommandLineSwitch("/exit")) {
        std::exit(0);
    }
    return game;
}
