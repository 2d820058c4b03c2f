// Main game object. The menus, the playfield and the rest of the game build on this shell.
#include "shell/Game.h"

#include <cstdlib>
#include <memory>

#include "engine/core/CommandLine.h"
#include "engine/core/app/ShellHooks.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FrameOverlayOptions.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/Sequence.h"
#include "engine/graphics/SplashPresenter.h"
#include "engine/input/PlayerControls.h"
#include "engine/sound/SoundList.h"
#include "engine/ui/MessageDisplay.h"
#include "game/BackgroundDefinition.h"
#include "game/BrickInfo.h"
#include "game/BrickLayout.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/Playfield.h"
#include "game/RoundSet.h"
#include "game/Stats.h"
#include "shell/DefaultPlayerControls.h"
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

CGame::CGame(CSplashPresenter* splash) : CApplication(kStep, kStep, kMaxOwed, splash, "Intro.wav", nullptr) {
    SetGameInterface(this);
    playfield = std::make_unique<CPlayfield>();
    SetPlayfield(playfield.get());
}

CGame::~CGame() {
    SetMessageDisplay(nullptr);
    if (stats != nullptr) {
        (void)stats->SaveStats();
        SetStats(nullptr);
    }
    SetPlayfield(nullptr);
    playfield.reset();
    if (GetGameInterface() == this) {
        SetGameInterface(nullptr);
    }
}

CPlayerControls* CGame::GetPlayerControls(int index) {
    return index >= 0 && index < 3 ? controls[index].get() : nullptr;
}

namespace {

CFont* FontNamed(const char* name) {
    CResourceList& fonts = GetFontList();
    return static_cast<CFont*>(fonts.GetByIndex(fonts.FindOrFail(name, -1)));
}

}  // namespace

void CGame::LoadGameLists() {
    FillSequenceList();
    GetBackgroundDefinitionList().Init("Background Definition", "Resources", 0);
    GetBrickLayoutList().Init("Rounds", "Resources", 0);
    GetRoundSetList().Init("Round Sets", "Resources", 0);
    (void)FillBrickInfoList();
    (void)FillParticleGeneratorList();
    // Brick types name generators, so the generators load first.
    for (CResourceList* list :
         {static_cast<CResourceList*>(&GetParticleGeneratorList()), static_cast<CResourceList*>(&GetBrickInfoList()),
          static_cast<CResourceList*>(&GetFrameOverlayOptionsList()), static_cast<CResourceList*>(&GetFrameList()),
          static_cast<CResourceList*>(&GetSequenceList())}) {
        for (int i = 0; i < list->GetCount(); ++i) {
            (void)list->LoadEntry(i);
        }
    }
}

void CGame::Load(CSplashPresenter* splash) {
    CApplication::Load(splash);
    FillFontList();
    CSoundList::ReloadAll();
    messageDisplay = std::make_unique<CMessageDisplay>(FontNamed("Small Blue"), FontNamed("Dorudedozu"),
                                                       FontNamed("OCR Monospaced Numbers"), 531, 35, 88, 93);
    SetMessageDisplay(messageDisplay.get());
    FillFrameOverlayOptionsList();
    CSoundList::ReloadAll();
    CFrameResourceList& frames = GetFrameList();
    if (splash != nullptr) {
        CFrameOverlayOptionsList& overlays = GetFrameOverlayOptionsList();
        splash->ShowFrame(frames.GetFrame(frames.FindOrFail("Splash", -1)),
                          overlays.GetItem(overlays.FindOrFail("Splash", -1)), nullptr);
    }
    // The lists the game draws from are loaded whole before the menu opens.
    LoadGameLists();
    LoadStatistics();
    if (splash != nullptr) {
        splash->Hide();
        if (splash == TheSplashPresenter) {
            TheSplashPresenter = nullptr;
        }
        delete splash;
    }
    for (int i = 0; i < 3; ++i) {
        controls[i] = CreateDefaultPlayerControls(i);
    }
}

void CGame::LoadStatistics() {
    stats = std::make_unique<CStats>();
    stats->LoadStats();
    if (stats->programLaunchesSinceVersionCheck > 0) {
        stats->programLaunchesSinceVersionCheck -= 1;
    }
    SetStats(stats.get());
}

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

CSplashPresenter* TheSplashPresenter = nullptr;

std::unique_ptr<CApplication> CreateGame() {
    TheSplashPresenter = new CSplashPresenter();
    auto game = std::make_unique<CGame>(TheSplashPresenter);
    // The load step lets the presenter finish and deletes it.
    game->Load(TheSplashPresenter);
    if (HasCommandLineSwitch("/exit")) {
        std::exit(0);
    }
    return game;
}
