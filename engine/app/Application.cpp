// Application object: start-up, shutdown and the fixed-step frame driver.
#include "engine/app/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/DisplayDefaults.h"
#include "engine/app/ScreenSize.h"
#include "engine/app/ShellHooks.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/ArchiveManager.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Cpu.h"
#include "engine/core/FastMath.h"
#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/LocalizationTable.h"
#include "engine/core/LogSection.h"
#include "engine/core/MessagePump.h"
#include "engine/core/Processes.h"
#include "engine/core/ProgramFolders.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/String.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FrameCache.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/graphics/SplashPresenter.h"
#include "engine/input/ForceFeedback.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/object/ClassRegistry.h"
#include "engine/object/ResourceListRegistry.h"
#include "engine/sound/MusicMixer.h"
#include "engine/sound/MusicPlayer.h"
#include "engine/sound/SoundList.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/ScreenWindow.h"
#include "engine/ui/WindowToolkit.h"
#include "platform/EndRequestWatch.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/PresentGapLog.h"

CApplication* TheApplication = nullptr;

namespace {

// The four meters of the frame-rate line.
struct FrameRateMeters {
    CFrameRateMeter update;
    CFrameRateMeter draw;
    CFrameRateMeter processing;
    CFrameRateMeter all;
};

FrameRateMeters& Meters() {
    static FrameRateMeters meters;
    return meters;
}

uint32_t g_frameCounter = 0;
bool g_flashToggle = false;

}  // namespace

int GetDefaultScreenWidth() {
    GetCpuClass();
    return kScreenWidth;
}

int GetDefaultScreenHeight() {
    GetCpuClass();
    return kScreenHeight;
}

int GetDefaultBitDepth() { return 16; }

CApplication::CApplication(float minimumStep, float updateStep, float maximumOwed, CSplashPresenter* splash,
                           const char* firstTrack, const char** movies)
    : minStep(minimumStep), step(updateStep), maxOwed(maximumOwed) {
    CClassRegistry::Get().SortByName();

    if (std::strstr(GetCommandLine(), "REMOVE") != nullptr) {
        RunUninstallSwitch();
    }

    TheApplication = this;
    const CLogSection startup("Game Startup");
    CMouse::Get().HidePointer();

    const bool writable = platform::ProbeNewFile("TestSave.dat");
    SetSettingsFileName(ChooseSettingsFile(kProductName, writable));

    screen = CreateScreenFrame();
    SetMainScreen(screen.get());
    MountArchives("Data");

    if (HasCommandLineSwitch("/NoCompression")) {
        SetFrameCompression(false);
    }

    int bits = 0;
    int width = 0;
    int height = 0;
    if (!HasCommandLineSwitch("/SkipMovies") && movies != nullptr) {
        for (const char** movie = movies; *movie != nullptr; ++movie) {
            CString path;
            path.Format("Movies/%s.bik", *movie);
            if (DataFileExists(path, 0)) {
                bits = 16;
                width = kScreenWidth;
                height = kScreenHeight;
                break;
            }
        }
    }
    if (GetShellHooks().setStartupDisplayMode != nullptr) {
        GetShellHooks().setStartupDisplayMode(*this, bits, width, height);
    }
    CMouse::Get().HidePointer();

    FillFrameList();
    if (splash != nullptr) {
        // Frames for an 8-bit screen are matched against the game palette: its tables come first.
        if (GetScreenBitDepth() == 8) {
            BuildPaletteBlendTables("Palettes", "GamePalette");
        }
        CFrameResourceList& frames = GetFrameList();
        splash->ShowFrame(frames.GetFrame(frames.FindOrFail("CompanyLogo", -1)), nullptr, nullptr);
    }

    GetSoundManager().Initialize();
    if (GetShellHooks().applySoundSettings != nullptr) {
        GetShellHooks().applySoundSettings(*this);
    }

    SetMusicVolumeSource([] { return TheApplication != nullptr ? TheApplication->musicVolume : kSilentVolume; });
    CFileSearchSpec musicSearch;
    musicSearch.SetFolder("Music/");
    musicSearch.AddExtension("wav");
    musicSearch.AddExtension("ogg");
    musicPlayer = std::make_unique<CMusicPlayer>(&musicSearch);
    if (firstTrack != nullptr && CMusicTrackList::Get().Find(firstTrack, -1) >= 0) {
        QueueTrack(firstTrack);
        musicStarted = true;
        UpdateMusic();
    }
    if (writable) {
        UpdateMusic();
    }

    RuntimeRandom().Seed(34695);
    BuildFastMathTables();

    CLocalizationTable::Load("Local.txt", true);

    frameRateLine = 0;
    updateCount = 0;
    drawCount = 0;
    showFrameRate = ReadIniInt(SettingsLocation.fileName, SettingsLocation.section, "Show Frame Rate", 0) != 0;
    showOverlaysInEditor =
        ReadIniInt(SettingsLocation.fileName, SettingsLocation.section, "Show Overlays In Editor", 1) != 0;
}

void CApplication::RunUninstallSwitch() {
    // The uninstaller cannot delete the folder it runs from: its programs go to the temporary folder
    // first, and the copy of DeleteMe.exe removes the game once this process has ended. Nothing holds
    // the folder then: only one no other user can replace is used, by its resolved path.
    MountArchives("Data");
    char temp[256];
    if (GetTempFolderOthersCannotReplace(temp, sizeof temp) && temp[0] != 0) {
        CString removeProgram = temp;
        AppendPathBackslash(&removeProgram, "RemoveSw.exe");
        if (CopyDataFile("RemoveSw.exe", 0, removeProgram, kOpenLiteral)) {
            CopyDataFile("Remove.txt", 0, "Remove.txt", kOpenLiteral);
            CString deleteProgram = temp;
            AppendPathBackslash(&deleteProgram, "DeleteMe.exe");
            CopyDataFile("DeleteMe.exe", 0, deleteProgram, kOpenLiteral);
            // The process ends with 0 whether or not the program could be started.
            (void)StartProgram(deleteProgram, removeProgram, 1, nullptr, nullptr);
        }
    }
    platform::ExitProcess(0);
}

CApplication::~CApplication() {
    // The game's own destructor, which ran first, made its exit save: the rest of the end (the screen
    // and the sound let go) has a time of its own when a display that does not answer holds it.
    platform::NoteExitSaveMade();
    // The windows go while the themes, fonts and frames they use are still loaded.
    DestroyRootWindow();
    // The music player reads archive entries: it goes before the archives are unmounted.
    musicPlayer.reset();
    UnmountArchives();
    // The screen stays the main one while it goes: releasing its surfaces clears and presents it.
    screen.reset();
    SetMainScreen(nullptr);
    CResourceListRegistry::Get().UnloadAll();
    // The pointer's picture was one of the sequences just unloaded.
    (void)CMouse::Get().SetPointerSequence(nullptr);
    // The frames' load options were made for this run's screen depth.
    GetFrameList().ResetLoadOptions();
    GetSoundManager().Shutdown();
    TheApplication = nullptr;
}

void CApplication::RunFrame() {
    double now = static_cast<double>(ReadHighResolutionClock());
    float owed = static_cast<float>((now - lastClock) / static_cast<double>(ReadHighResolutionFrequency())) + owedTime;
    if (owed > maxOwed) {
        owed = maxOwed;
    }
    lastClock = now;
    if (owed < minStep) {
        owedTime = owed;
        messagesPumped = false;
        return;
    }
    do {
        CMouse::Get().BeginUpdate();
        if (owed > step) {
            Update(step);
            gameTime += step;
            owed -= step;
        } else {
            Update(owed);
            gameTime += owed;
            owed = 0.0f;
        }
    } while (drawDivisor == 1 && owed >= minStep);

    if (++g_frameCounter >= static_cast<uint32_t>(drawDivisor)) {
        g_frameCounter = 0;
        Draw();
    }
    owedTime = owed;
    messagesPumped = false;
    // Every frame goes into the gap log, a still one that presents nothing too.
    platform::PresentGapLog::Get().NoteFrame();
}

float CApplication::GetTimeToNextStep() const {
    const double now = static_cast<double>(ReadHighResolutionClock());
    const double since = (now - lastClock) / static_cast<double>(ReadHighResolutionFrequency());
    return static_cast<float>(static_cast<double>(minStep - owedTime) - since);
}

void CApplication::BeginUpdateTiming() {
    if (updateTimingStart < updateCount) {
        updateTimingStart = updateCount;
        Meters().update.MarkStart();
        Meters().processing.MarkStart();
    }
}

void CApplication::BeginDrawTiming() {
    if (drawTimingStart < updateCount) {
        drawTimingStart = updateCount;
        Meters().draw.MarkStart();
    }
}

void CApplication::Update(float dt) {
    BeginUpdateTiming();
    ++updateCount;
    GetSoundManager().AdvanceFrame();
    // Also pumps the window's messages (see UpdateMusic).
    UpdateMusic();
    // The windows take no typed keys until the picture has faded in: a key pressed to skip the
    // loading screen must not press a button the player has not seen yet.
    const bool fadingIn = screen != nullptr && screen->GetFadeState() == CScreenFrame::kFadingIn;
    if (screen != nullptr) {
        screen->UpdateFade(dt);
    }
    if (rootWindow != nullptr) {
        if (fadingIn) {
            CKeyboardState::Get().ClearTypedChars(true);
        }
        rootWindow->Update(dt);
    }
    updateRate = Meters().update.Tick();
}

void CApplication::FrameRateBackground(float processingRate, uint8_t& red, uint8_t& green) {
    red = 0;
    green = 0;
    if (processingRate >= 30.0f) {
        return;
    }
    if (processingRate < 20.0f) {
        g_flashToggle = !g_flashToggle;
        red = 255;
        green = g_flashToggle ? 255 : 0;
        return;
    }
    red = static_cast<uint8_t>(static_cast<int>((30.0f - processingRate) / (30.0f - 20.0f) * 255.0f));
}

void CApplication::DrawFrameRateLine(float processing, float draw, float all) {
    char text[96];
    std::snprintf(text, sizeof text, "U:%3.1f D:%3.1f P:%3.1f A:%3.1f FPS", static_cast<double>(updateRate),
                  static_cast<double>(draw), static_cast<double>(processing), static_cast<double>(all));
    const int lineHeight = appFont->GetGlyphBoxHeight();
    const int y = lineHeight * frameRateLine;
    ++frameRateLine;
    if (screen == nullptr) {
        return;
    }
    uint8_t red = 0;
    uint8_t green = 0;
    FrameRateBackground(processing, red, green);
    // The box keeps the widest line's width, so a shorter number leaves nothing of a longer one
    // beside it: nothing else paints over the line on the screen.
    frameRateHalfWidth =
        std::max(frameRateHalfWidth, static_cast<int>(std::strlen(text)) * appFont->GetCharWidth('X') / 2);
    const int halfWidth = frameRateHalfWidth;
    const int centre = screen->GetWidth() / 2;
    CScreenLock lock(*screen);
    if (!lock.HasPixels()) {
        return;
    }
    screen->FillRect(CRect(centre - halfWidth, y, centre + halfWidth, y + lineHeight), CColor(red, green, 1, 255));
    appFont->DrawText(screen.get(), centre, y, text, Justify::Center, 'X');
}

bool CApplication::Draw() {
    BeginDrawTiming();
    ++drawCount;
    if (appFont != nullptr) {
        const float processing = Meters().processing.Tick();
        const float draw = Meters().draw.Tick();
        const float all = Meters().all.Tick();
        if (showFrameRate && all != 0.0f) {
            DrawFrameRateLine(processing, draw, all);
        } else if (!showFrameRate) {
            frameRateHalfWidth = 0;
        }
    }
    frameRateLine = 0;
    if (windowActive && screen != nullptr) {
        return screen->Present();
    }
    return false;
}

void CApplication::ServiceMusic() { UpdateMusic(); }

void CApplication::ApplyMusicVolume() {
    if (musicPlayer != nullptr) {
        musicPlayer->SetVolume(musicVolume);
    }
    UpdateMusic();
}

void CApplication::QueueTrack(const char* name) {
    if (name == nullptr) {
        queuedTrack[0] = '\0';
        return;
    }
    std::strncpy(queuedTrack, name, kQueuedTrackSize - 1);
    queuedTrack[kQueuedTrackSize - 1] = '\0';
}

void CApplication::UpdateMusic() {
    if (musicPlayer != nullptr) {
        musicPlayer->Service();
        int32_t volume = musicVolume;
        if (musicStarted && volume > kSilentVolume) {
            if (!musicPlayer->IsPlaying()) {
                musicPlayer->SetVolume(volume);
                if (queuedTrack[0] != '\0') {
                    musicPlayer->PlayTrack(queuedTrack);
                    queuedTrack[0] = '\0';
                } else {
                    musicPlayer->PlayTrack(nullptr);
                }
                if (!musicPlayer->IsPlaying()) {
                    musicVolume = kSilentVolume;
                }
            } else if (queuedTrack[0] != '\0') {
                musicPlayer->PlayTrack(queuedTrack);
                queuedTrack[0] = '\0';
            }
            if (musicPlayer->GetVolume() != volume) {
                musicPlayer->SetVolume(volume);
            }
        } else if (musicPlayer->IsPlaying()) {
            musicPlayer->StopAndWait();
        }
    }
    // Pumps the game window's messages: a close handled here destroys the game and ends the process
    // without returning, and any window may be closed (and freed) before this returns. Right after
    // the main loop's own pump there is nothing new to take.
    if (messagesPumped) {
        messagesPumped = false;
    } else {
        PumpMessages();
    }
}

bool CApplication::SetActive(bool on) {
    if (on == activeState) {
        return false;
    }
    CKeyboardState::Get().ClearAll(true);
    if (on) {
        GetSoundManager().SavePrimaryVolume();
        GetSoundManager().ApplyVolume();
        CMouse::Get().AllowDrawnPointer();
    } else {
        GetSoundManager().RestorePrimaryVolume();
        CMouse::Get().ForceSystemCursor();
    }
    activeState = on;
    return true;
}

void CApplication::Load(CSplashPresenter*) {
    BuildPaletteBlendTables("Palettes", "GamePalette");
    CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg");
    if (ReadIniInt(SettingsLocation.fileName, SettingsLocation.section, "Pre-load all sounds", 0) != 0) {
        CSoundList::ReloadAll();
    }
    GetForceFeedback();
}

void CApplication::OnContentChanged() {}

void CApplication::OnScreenResized() {}

bool CApplication::OnKey(TypedKey) { return false; }

void CApplication::SetupUserInterface(CFrameInterface* frame, CResourceList* frameList, CResourceList* textureList,
                                      CFont* windowFont, CFont* font) {
    SetDefaultWindowFont(windowFont);
    SetWindowTextureList(frameList, textureList);
    appFont = font != nullptr ? font : windowFont;
    if (frame != nullptr) {
        rootWindow = CreateScreenWindow(frame, windowFont);
    }
}

bool CApplication::OnMessage(intptr_t) { return false; }

void CApplication::ReportProgrammingError(const char*) {}

void CApplication::DrawUserInterface() {
    if (rootWindow != nullptr) {
        rootWindow->DrawIfShown();
    }
}

std::unique_ptr<CScreenFrame> CApplication::CreateScreenFrame() {
    return std::unique_ptr<CScreenFrame>(
        static_cast<CScreenFrame*>(CScreenFrame::GetStaticClassDescriptor()->CreateInstance(0, 0)));
}

std::unique_ptr<CScreenWindow> CApplication::CreateScreenWindow(CFrameInterface* frame, CFont* font) {
    return std::make_unique<CScreenWindow>(frame, font);
}

CJWindow* CApplication::OpenPopup(std::unique_ptr<CJWindow> window, ::Place placement) {
    if (rootWindow == nullptr || window == nullptr) {
        return nullptr;
    }
    return rootWindow->AddChildFront(std::move(window), placement, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
}

void CApplication::DestroyRootWindow() { rootWindow.reset(); }

bool CApplication::RootWindowHasChildren() const { return rootWindow != nullptr && rootWindow->HasChildren(); }

void CApplication::InvalidateMenu(intptr_t) {}

void CApplication::ClearResourceUsedMarks(intptr_t, intptr_t) { CResourceListRegistry::Get().ClearUsedMarks(); }

CPlayerControls* CApplication::GetPlayerControls(PlayerIndex) { return nullptr; }

void CApplication::ResetFrameRateMeters() {
    Meters().processing.Reset();
    Meters().draw.Reset();
    Meters().all.Reset();
    Meters().update.Reset();
}

void CApplication::SetShowFrameRate(bool on) {
    showFrameRate = on;
    WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, "Show Frame Rate", on ? 1 : 0);
}
