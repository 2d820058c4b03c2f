// Main game object. The menus, the playfield and the rest of the game build on this shell.
#include "shell/Game.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/blit/BlitType.h"
#include "engine/core/CommandLine.h"
#include "engine/core/GrowArray.h"
#include "engine/core/app/ShellHooks.h"
#include "engine/graphics/DirtyRectFrame.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/FrameOverlayOptions.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/graphics/Sequence.h"
#include "engine/graphics/SplashPresenter.h"
#include "engine/graphics/StandAloneFrame.h"
#include "engine/input/Mouse.h"
#include "engine/input/PlayerControls.h"
#include "engine/sound/SoundList.h"
#include "engine/ui/MessageBanner.h"
#include "engine/ui/MessageDisplay.h"
#include "engine/ui/ScreenWindow.h"
#include "engine/ui/SkinTheme.h"
#include "engine/ui/WindowToolkit.h"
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
    // The root window draws on the back buffer: it goes first.
    delete rootWindow;
    rootWindow = nullptr;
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
    CFontResourceList& fonts = GetFontList();
    return fonts.GetFont(fonts.FindOrFail(name, -1));
}

}  // namespace

void CGame::LoadGameLists() {
    FillSequenceList();
    GetBackgroundDefinitionList().Init("Background Definition", "Resources", 0);
    GetBrickLayoutList().Init("Rounds", "Resources", 0);
    GetRoundSetList().Init("Round Sets", "Resources", 0);
    (void)FillBrickInfoList();
    (void)GetSkinThemeList().Init("Skin Themes", "Resources", 0);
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

CFrameResourceList& GetUserInterfaceTextureList() {
    static CFrameResourceList list(CStandAloneFrame::GetStaticClassDescriptor());
    return list;
}

void CGame::FillInterfaceTextures() {
    CFrameLoadStep steps(kStepHead);
    (void)steps.AddStep(GetScreenBitDepth() == 8 ? kStepConvertDepth : kStepConvertDepthDithered);
    CFrameResourceList& textures = GetUserInterfaceTextureList();
    textures.SetLoadOptions(steps);
    (void)textures.Init("User Interface Textures", "Interface/Textures", 0);
}

void CGame::SizeBackBuffer() {
    CScreenFrame* screen = GetScreen();
    const int width = screen != nullptr && screen->GetWidth() > 0 ? screen->GetWidth() : 640;
    const int height = screen != nullptr && screen->GetHeight() > 0 ? screen->GetHeight() : 480;
    const int bits = screen != nullptr && screen->GetBitsPerPixel() > 0 ? screen->GetBitsPerPixel() : 16;
    if (backBuffer == nullptr) {
        backBuffer = std::make_unique<CDirtyRectFrame>();
    }
    backBuffer->Create(width, height, bits);
    backBuffer->SetBufferCount(static_cast<int>(screen != nullptr ? screen->GetBackBufferCount() : 0) + 1);
    backBuffer->SetClearColor(0, 0, 0, 255);
    backBuffer->MarkAllDirty();
}

void CGame::SetUpWindows() {
    CFontResourceList& fonts = GetFontList();
    SetupUserInterface(backBuffer.get(), &GetFrameList(), &GetUserInterfaceTextureList(),
                       fonts.GetFont(fonts.FindOrFail("OCR Monospaced Numbers", -1)),
                       fonts.GetFont(fonts.FindOrFail("Small Blue", -1)));
    CSkinThemeList& themes = GetSkinThemeList();
    CSkinTheme* theme = themes.GetItem(themes.FindOrFail("Caromble", -1));
    SetDefaultTheme(theme);
    if (rootWindow != nullptr) {
        rootWindow->SetTheme(theme);
    }
}

void CGame::Load(CSplashPresenter* splash) {
    CApplication::Load(splash);
    FillFontList();
    CSoundList::ReloadAll();
    messageDisplay = std::make_unique<CMessageDisplay>(FontNamed("Small Blue"), FontNamed("Dorudedozu"),
                                                       FontNamed("OCR Monospaced Numbers"), 531, 35, 88, 93);
    SetMessageDisplay(messageDisplay.get());
    FillInterfaceTextures();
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
    // The banner shows a round's name over the playfield as play begins.
    banner = std::make_unique<CMessageBanner>();
    banner->SetFont(FontNamed("Small Blue"));
    banner->SetArea(CRect{11, 10, 501, 480});
    if (splash != nullptr) {
        splash->Hide();
        if (splash == TheSplashPresenter) {
            TheSplashPresenter = nullptr;
        }
        delete splash;
    }
    SizeBackBuffer();
    SetUpWindows();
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

void CGame::OnScreenResized() {
    if (backBuffer != nullptr) {
        SizeBackBuffer();
    }
}

bool CGame::Draw() {
    if (backBuffer == nullptr) {
        return CApplication::Draw();
    }
    backBuffer->Clear();
    BeginDrawTiming();
    DrawUserInterface();
    CMouse::Get().DrawPointer(backBuffer.get());
    if (CScreenFrame* screen = GetScreen()) {
        screen->Lock();
        backBuffer->CopyDirtyToScreen(screen, &GetDefaultBlit());
        (void)screen->Unlock();
    }
    const bool presented = CApplication::Draw();
    if (presented) {
        backBuffer->NextBuffer();
    }
    return presented;
}

void CGame::ShowCompletedGame() {
    CString name;
    CString difficulty(GetDifficultyName(1));
    CString score("0");
    if (stats != nullptr) {
        if (const CPlayerStats* player = stats->GetCurrentPlayer()) {
            name = player->name;
        }
        const CGameStats* current = stats->GetCurrentGame();
        difficulty = GetDifficultyName(current->levelOfDifficulty);
        score.FormatThousands(static_cast<int>(std::min<uint32_t>(current->pointsScored, INT32_MAX)));
    }
    CStringPairArray macros;
    macros.Add("%name", name);
    macros.Add("%difficulty", difficulty);
    macros.Add("%score", score);
    CFrameResourceList& frames = GetFrameList();
    CFrameOverlayOptionsList& overlays = GetFrameOverlayOptionsList();
    CSplashPresenter presenter;
    presenter.SetMinimumTime(30.0f);
    presenter.ShowFrame(frames.GetFrame(frames.FindOrFail("Completed Game", -1)),
                        overlays.GetItem(overlays.FindOrFail("Completed Game", -1)), &macros);
    presenter.WaitMinimumTime();
    // No fade out: the picture is left on the screen, and the next frame repaints all of it.
    presenter.ReleaseImage();
    if (backBuffer != nullptr) {
        backBuffer->MarkAllDirty();
    }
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
