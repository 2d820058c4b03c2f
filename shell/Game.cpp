// The main game object: creation, the load step, the states, the redraw region and the background
// detail level. The frame is in GameFrame.cpp, the keys and typed codes in GameKeys.cpp.
#include "shell/Game.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/app/ScreenSize.h"
#include "engine/app/ShellHooks.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Cpu.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/LogSection.h"
#include "engine/core/MessageBoxes.h"
#include "engine/core/ProgramFolders.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/SystemHelpers.h"
#include "engine/graphics/DirtyRectFrame.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/FrameOverlayOptions.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/graphics/Sequence.h"
#include "engine/graphics/SplashPresenter.h"
#include "engine/graphics/StandAloneFrame.h"
#include "engine/input/ForceFeedback.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/PlayerControls.h"
#include "engine/sound/MusicMixer.h"
#include "engine/sound/MusicTrackList.h"
#include "engine/sound/SoundList.h"
#include "engine/ui/JCallback.h"
#include "engine/ui/MessageBanner.h"
#include "engine/ui/MessageDisplay.h"
#include "engine/ui/ScreenWindow.h"
#include "engine/ui/SkinTheme.h"
#include "engine/ui/WindowToolkit.h"
#include "game/BackgroundDefinition.h"
#include "game/BrickInfo.h"
#include "game/BrickLayout.h"
#include "game/DemoRecorder.h"
#include "game/Difficulty.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/Playfield.h"
#include "game/RoundSet.h"
#include "game/Sprite.h"
#include "game/SpriteList.h"
#include "game/Stats.h"
#include "platform/EndRequestWatch.h"
#include "platform/TerminationSignals.h"
#include "shell/AdvertisementPanel.h"
#include "shell/Commercial.h"
#include "shell/menus/GameMenuBalls.h"
#include "shell/menus/MainMenuDialog.h"
#include "shell/online/ModuleInfo.h"
#include "shell/options/ControlsDialog.h"
#include "shell/options/DefaultPlayerControls.h"
#include "shell/options/SoundOptions.h"
#include "shell/options/VideoOptions.h"
#include "shell/players/StatsDialog.h"

namespace {
// One update step is 1/60 s; at most 1/12 s is owed after a stall.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kMaxOwed = 1.0f / 12.0f;
constexpr const char* kDetailLevelKey = "Background Detail Level";
constexpr const char* kInstallKey = "SOFTWARE\\Quillon Entertainment\\Caromble";
constexpr const char* kThemeTrack = "Theme.ogg";

const CLocalizedString kDemoMode("Demo Mode", "");
const CLocalizedString kPressAnyKey("Press any key to exit", "");

// The slow and normal versions of each theme play the fast one when they are missing.
constexpr const char* kMusicAliases[][2] = {
    {"Infinity/Infinity Norm.ogg", "Infinity Fast.ogg"},
    {"Infinity/Infinity Slow.ogg", "Infinity Fast.ogg"},
    {"Rock/Rocknorm.ogg", "Rockfast.ogg"},
    {"Rock/Rockslow.ogg", "Rockfast.ogg"},
    {"Space/SpaceRumble norm.ogg", "SpaceRumble fast.ogg"},
    {"Space/SpaceRumble slow.ogg", "SpaceRumble fast.ogg"},
    {"Water/Water Norm.ogg", "Water Fast.ogg"},
    {"Water/Water Slow.ogg", "Water Fast.ogg"},
    {"Theme.ogg", "Rockfast.ogg"},
};

BackgroundDetail DefaultDetailLevel() {
    const int cpu = GetCpuClass();
    return cpu >= 1 && cpu <= 3 ? BackgroundDetail::Still : BackgroundDetail::Animated;
}

constexpr const char* kStatsNotSavedText =
    "The statistics could not be saved to Stats.dat.  The games of this session are not recorded.";

// The program folder without its trailing separator, whole however long it is.
void WriteInstallPath() {
    std::vector<char> folder(4096);
    while (!GetProgramFolder(folder.data(), static_cast<int>(folder.size())) && folder.size() < (1u << 20)) {
        folder.resize(folder.size() * 2);
    }
    size_t length = std::strlen(folder.data());
    while (length > 1 && (folder[length - 1] == '\\' || folder[length - 1] == '/')) {
        folder[--length] = '\0';
    }
    (void)RegWriteString(kInstallKey, "InstallPath", folder.data());
}

// A box waits for someone to click it. When a signal asked for the end (a logout, a service manager,
// Ctrl+C) nobody may be there, the box would keep the program and its lock for good, and further
// signals could not end it: the report goes to standard error and the end goes on.
void ReportStatsNotSaved() {
    if (platform::IsTerminationRequested()) {
        std::fprintf(stderr, "Error: %s\n", kStatsNotSavedText);
        std::fflush(stderr);
        return;
    }
    // The player chose to end and sees the box; a signal that comes while it waits ends the box, and
    // the end goes on.
    ShowMessageBox("Error", kStatsNotSavedText);
}

// The last save of the session: what it loses is not written again, so the player hears of it.
void MakeExitSave(CStats& stats) {
    bool saved = false;
    {
        // Every disk call of the save, from its first look at the file (a damaged one moved aside, the
        // read-only check) to its last sync, waits for the disk however slow: the end's watch does not
        // count it. The box that reports a failure is no part of it.
        const platform::SaveStepUnderWay saving;
        saved = stats.SaveStats();
    }
    if (!saved) {
        // A display that stops answering while the player reads of it ends the game with that said.
        platform::NoteExitSaveFailed();
        ReportStatsNotSaved();
    }
}

}  // namespace

CGame::CGame(std::unique_ptr<CSplashPresenter> splash)
    : CApplication(kStep, kStep, kMaxOwed, splash.get(), "Intro.wav", nullptr), startupSplash(std::move(splash)) {
    SetGameInterface(this);
    const BackgroundDetail fallback = DefaultDetailLevel();
    backgroundDetailLevel = BackgroundDetailFromStored(ReadIniInt(SettingsLocation.fileName, SettingsLocation.section,
                                                                  kDetailLevelKey, StoredBackgroundDetail(fallback)),
                                                       fallback);
    backgroundFrame = std::make_unique<CFrame>();
    backBuffer = std::make_unique<CDirtyRectFrame>();
    backBuffer->SetBackground(backgroundFrame.get());
    playfield = std::make_unique<CPlayfield>();
    SetPlayfield(playfield.get());
    AddMusicAliases();
    musicMixer = std::make_unique<CMusicMixer>();
    themeTrack = CMusicTrackList::Get().Find(kThemeTrack, -1);
    (void)musicMixer->SetSong(MusicIntensity::Ambient, themeTrack);
    musicMixer->SetIntensity(MusicIntensity::Ambient);
    musicMixer->Update(0.0f);
}

void CGame::AddMusicAliases() {
    for (const auto& alias : kMusicAliases) {
        CMusicTrackList::Get().AddAlias(alias[0], alias[1]);
    }
}

CGame::~CGame() {
    // A clip still playing draws on the back buffer and ends in this object.
    CDemoRecorder& recorder = GetDemoRecorder();
    recorder.SetCompletionHandler(nullptr);
    recorder.Stop();
    recorder.SetTargetFrame(nullptr);
    // The windows draw on the back buffer and may ask the game about itself: they go first.
    DestroyRootWindow();
    // The theme belongs to the skin list, which outlives the game and may be filled again.
    SetDefaultTheme(nullptr);
    // The textures' load options were made for this run's screen depth.
    GetUserInterfaceTextureList().ResetLoadOptions();
    banner.reset();
    advertisementPanel.reset();
    if (stats != nullptr) {
        MakeExitSave(*stats);
        SetStats(nullptr);
        stats.reset();
    }
    SetMessageDisplay(nullptr);
    messageDisplay.reset();
    backBuffer.reset();
    backgroundFrame.reset();
    SetPlayfield(nullptr);
    playfield.reset();
    for (auto& set : controls) {
        set.reset();
    }
    musicMixer.reset();
    CKeySequenceList::RemoveAll();
    if (GetGameInterface() == this) {
        SetGameInterface(nullptr);
    }
}

CPlayerControls* CGame::GetPlayerControls(PlayerIndex player) {
    const auto index = static_cast<int32_t>(player);
    return index >= 0 && index < kPlayerCount ? controls[index].get() : nullptr;
}

void CGame::LoadGameLists() {
    FillSequenceList();
    (void)FillBrickInfoList();
    GetBackgroundDefinitionList().Init("Background Definition", "Resources", 0);
    GetBrickLayoutList().Init("Rounds", "Resources", 0);
    (void)GetSkinThemeList().Init("Skin Themes", "Resources", 0);
    GetRoundSetList().Init("Round Sets", "Resources", 0);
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
    const int width = screen != nullptr && screen->GetWidth() > 0 ? screen->GetWidth() : kScreenWidth;
    const int height = screen != nullptr && screen->GetHeight() > 0 ? screen->GetHeight() : kScreenHeight;
    const int bits = screen != nullptr && screen->GetBitsPerPixel() > 0 ? screen->GetBitsPerPixel() : 16;
    backBuffer->Create(width, height, bits);
    backBufferCreated = true;
    backBuffer->SetBufferCount(static_cast<int>(screen != nullptr ? screen->GetBackBufferCount() : 0) + 1);
    backBuffer->MarkAllDirty();
    backgroundFrame->Create(width, height, bits);
}

void CGame::SetUpWindows() {
    SetupUserInterface(backBuffer.get(), &GetFrameList(), &GetUserInterfaceTextureList(),
                       FindFontOrFail("OCR Monospaced Numbers"), FindFontOrFail("Small Blue"));
}

void CGame::SetUpForceFeedback() {
    CForceFeedback& feedback = GetForceFeedback();
    CPlayerControls* player = controls[0].get();
    if (player == nullptr || !feedback.HasDevice(player, CForceFeedback::kPlayerDevice)) {
        feedback.SetEnabled(false);
        return;
    }
    const CString key = ForceFeedbackKey(player->GetJoystickId());
    feedback.SetEnabled(ReadIniInt(SettingsLocation.fileName, SettingsLocation.section, key.GetText(), 1) != 0);
}

void CGame::Load(CSplashPresenter* splash) {
    CApplication::Load(splash);
    FillFontList();
    headerFont = FindFontOrFail("Yellow Header");
    numbersFont = FindFontOrFail("Numbers Blue");
    versionFont = FindFontOrFail("Small Blue");
    CSoundList::ReloadAll();
    messageDisplay = std::make_unique<CMessageDisplay>(FindFontOrFail("Small Blue"), FindFontOrFail("Dorudedozu"),
                                                       FindFontOrFail("OCR Monospaced Numbers"), 531, 35, 88, 93);
    SetMessageDisplay(messageDisplay.get());
    FillInterfaceTextures();
    FillFrameOverlayOptionsList();
    (void)FillCommercialList();
    (void)FillModuleInfoList();
    ApplyGameModuleVersion();
    CSoundList::ReloadAll();
    CFrameResourceList& frames = GetFrameList();
    if (splash != nullptr) {
        CFrameOverlayOptionsList& overlays = GetFrameOverlayOptionsList();
        splash->ShowFrame(frames.GetFrame(frames.FindOrFail("Splash", -1)),
                          overlays.GetItem(overlays.FindOrFail("Splash", -1)), nullptr);
    }
    LoadGameLists();
    CSequenceResourceList& sequences = GetSequenceList();
    (void)CMouse::Get().SetPointerSequence(sequences.GetSequence(sequences.FindOrFail("MouseCursor", -1)));
    RegisterGameCodes();
    LoadStatistics();
    GetMenuBallToy().BuildOutlines();
    if (splash != nullptr) {
        splash->Hide();
    }
    startupSplash.reset();
    if (GetScreenBitDepth() == 8) {
        backBuffer->SetPalette(GetGamePalette());
        // The splash left the display's palette black; the game is drawn in the game palette.
        if (CScreenFrame* shown = GetMainScreen()) {
            shown->SetPalette(GetGamePalette());
        }
    }
    SizeBackBuffer();
    SetUpWindows();
    for (int32_t i = 0; i < kPlayerCount; ++i) {
        controls[i] = CreateDefaultPlayerControls(static_cast<PlayerIndex>(i));
    }
    SetUpForceFeedback();
    WriteInstallPath();
    advertisementPanel = std::make_unique<CAdvertisementPanel>();
    banner = std::make_unique<CMessageBanner>();
    banner->SetFont(FindFontOrFail("Big White"));
    banner->SetArea(kPlayfieldRect);
    CSkinThemeList& themes = GetSkinThemeList();
    CSkinTheme* theme = themes.GetItem(themes.FindOrFail("Caromble", -1));
    SetDefaultTheme(theme);
    if (CScreenWindow* rootWindow = GetRootWindow()) {
        rootWindow->SetTheme(theme);
    }
    if (CScreenFrame* screen = GetScreen()) {
        screen->ClearBackBuffers();
        screen->StartFadeIn(0.5f);
    }
    CKeyboardState::Get().ClearAll(false);
}

void CGame::LoadStatistics() {
    stats = std::make_unique<CStats>();
    stats->LoadStats();
    if (stats->programLaunchesSinceVersionCheck > 0) {
        stats->programLaunchesSinceVersionCheck -= 1;
    }
    // Registered only once read: from here on an end of the start saves them (SaveUnfinishedStart).
    SetStats(stats.get());
}

void CGame::OnScreenResized() {
    if (backBufferCreated) {
        SizeBackBuffer();
        InvalidateScreen();
    }
}

bool CGame::SetActive(bool on) {
    const bool changed = CApplication::SetActive(on);
    if (changed && backBufferCreated) {
        backBuffer->MarkAllDirty();
        RequestFrame();
    }
    return changed;
}

void CGame::GoToMainMenu() {
    if (state == kMainMenu) {
        return;
    }
    state = kMainMenu;
    InvalidateScreen();
    OpenPopup(std::make_unique<CMainMenuDialog>(nullptr, this), Place::Centered);
    GetMenuBallToy().Reset();
}

void CGame::StartNewGame(Difficulty difficulty, uint32_t firstRound) {
    CLogSection log("StartNewGame");
    state = kPlaying;
    InvalidateScreen();
    playfield->SetBackground(nullptr);
    playfield->StartNewGame(firstRound, StoredDifficulty(difficulty), false);
}

void CGame::ResumeSuspendedGame() {
    state = kPlaying;
    InvalidateScreen();
    playfield->SetBackground(nullptr);
    playfield->ResumeSuspendedGame();
}

void CGame::EndGame() { playfield->EndGame(0); }

void CGame::SuspendGame() { playfield->SuspendGame(); }

void CGame::ShowDemo() {
    CResourceFolderList<CCommercial>& list = GetCommercialList();
    if (list.GetCount() == 0) {
        return;
    }
    int index = static_cast<int>(ShellRandom().Int(static_cast<uint32_t>(list.GetCount())));
    if (introDemoDue && stats != nullptr && stats->allPlayersTotals.gamesFinished == 0) {
        introDemoDue = false;
        index = list.FindOrFail("1 Intro", -1);
    }
    StartCommercial(list.GetItem(index));
}

void CGame::StartCommercial(CCommercial* commercial) {
    CloseMainMenu();
    state = kPlaying;
    playfield->DeleteAllSprites();
    currentCommercial = commercial;
    CDemoRecorder& recorder = GetDemoRecorder();
    commercial->Start(backBuffer.get());
    messageDisplay->Show(kDemoMode, 1, 999.0f, true);
    messageDisplay->AddText(kPressAnyKey, 0);
    recorder.SetCompletionHandler(std::make_unique<CJMethodCallback<CGame>>(this, &CGame::OnCommercialEnd));
    // A commercial without a clip that plays would never end: it ends at once.
    if (!recorder.IsPlaying()) {
        EndCommercial();
    }
}

void CGame::OnCommercialEnd() {
    if (drawing) {
        commercialEndPending = true;
        return;
    }
    EndCommercial();
}

void CGame::EndCommercial() {
    commercialEndPending = false;
    GoToMainMenu();
    messageDisplay->Clear();
    if (currentCommercial != nullptr) {
        banner->Show("", 0.0f, -1);
        currentCommercial = nullptr;
    }
}

void CGame::OpenStatsDialog(const CFiledGameResult& result) {
    OpenPopup(std::make_unique<CStatsDialog>(nullptr, this, DifficultyFromStored(result.difficulty), result.storedGame,
                                             result.message.GetText()),
              Place::Centered);
}

void CGame::InvalidateRect(const CRect& rect) {
    if (redrawRegion.left == 0 && redrawRegion.top == 0 && redrawRegion.right == 0 && redrawRegion.bottom == 0) {
        redrawRegion = rect;
        return;
    }
    redrawRegion.left = std::min(redrawRegion.left, rect.left);
    redrawRegion.top = std::min(redrawRegion.top, rect.top);
    redrawRegion.right = std::max(redrawRegion.right, rect.right);
    redrawRegion.bottom = std::max(redrawRegion.bottom, rect.bottom);
}

void CGame::InvalidateScreen() {
    CRect bounds{0, 0, kScreenWidth, kScreenHeight};
    if (backgroundFrame->GetWidth() > 0) {
        backgroundFrame->GetBounds(&bounds);
    }
    InvalidateRect(bounds);
}

void CGame::SetSceneHidden(bool hidden) {
    sceneHidden = hidden;
    InvalidateScreen();
}

void CGame::SetBackgroundDetailLevel(BackgroundDetail level) {
    backgroundDetailLevel = level;
    WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, kDetailLevelKey, StoredBackgroundDetail(level));
    if (CBrickLayout* layout = playfield->GetBrickLayout()) {
        playfield->backgroundSprites.DeleteAll();
        playfield->foregroundEffects.DeleteAll();
        CBrickLayout::ApplyBackgroundTheme(layout->backgroundType);
    }
    InvalidateScreen();
}

void CGame::CycleBackgroundDetailLevel() {
    const int32_t level = StoredBackgroundDetail(backgroundDetailLevel);
    SetBackgroundDetailLevel(level > 0 ? BackgroundDetailFromStored(level - 1, BackgroundDetail::Animated)
                                       : BackgroundDetail::Animated);
}

void CGame::ShowCompletedGame() {
    CString name;
    CString difficulty(GetDifficultyName(Difficulty::Normal));
    CString score("0");
    if (stats != nullptr) {
        if (const CPlayerStats* player = stats->GetCurrentPlayer()) {
            name = player->name;
        }
        const CGameStats* current = stats->GetCurrentGame();
        difficulty = GetDifficultyName(DifficultyFromStored(current->levelOfDifficulty));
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
    RequestFrame();
}

void SaveUnfinishedStart() {
    // The statistics are registered only once they are read: before that there is nothing to save,
    // and a save could only write an empty record over the player's.
    if (CStats* read = GetStats()) {
        MakeExitSave(*read);
        platform::NoteExitSaveMade();
    }
}

std::unique_ptr<CApplication> CreateGame() {
    auto splash = std::make_unique<CSplashPresenter>();
    CSplashPresenter* presenter = splash.get();
    auto game = std::make_unique<CGame>(std::move(splash));
    // The load step lets the presenter finish; the game lets go of it there.
    game->Load(presenter);
    if (HasCommandLineSwitch("/exit")) {
        // The game goes first, as at a normal exit: the statistics are saved and the music closed.
        game.reset();
        std::exit(0);
    }
    game->GoToMainMenu();
    return game;
}
