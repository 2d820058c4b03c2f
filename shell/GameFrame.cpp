// The game's frame: one fixed update, one drawn frame, the music intensity, the redraw region and
// the score board with its scrolling round title.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/app/ScreenSize.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/SystemHelpers.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/DirtyRectFrame.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/ProxyFrame.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/PlayerControls.h"
#include "engine/sound/MusicMixer.h"
#include "engine/sound/SoundList.h"
#include "engine/ui/MessageBanner.h"
#include "engine/ui/MessageDisplay.h"
#include "engine/ui/ScreenWindow.h"
#include "game/BrickLayout.h"
#include "game/DemoRecorder.h"
#include "game/PlayerAction.h"
#include "game/PlayerShipAI.h"
#include "game/Playfield.h"
#include "game/ScoreDisplay.h"
#include "game/SpriteList.h"
#include "shell/AdvertisementPanel.h"
#include "shell/Commercial.h"
#include "shell/Game.h"
#include "shell/menus/GameMenuBalls.h"
#include "shell/menus/GameMenuDialog.h"

namespace {

constexpr float kSpeedScale = 0.24509804f;

// The score board's places, in screen pixels. Each header and the number under it end at the right
// edge (the round time a little right of it); the average ball speed starts on the left of the
// last speed's row; the round title scrolls leftward from its start inside its clip.
constexpr int kRightEdge = 624;
constexpr CPoint kTimeHeader{kRightEdge, 177};
constexpr CPoint kRoundTime{626, 187};
constexpr CPoint kScoreHeader{kRightEdge, 208};
constexpr CPoint kScoreNumber{kRightEdge, 218};
constexpr CPoint kSpeedHeader{kRightEdge, 240};
constexpr CPoint kLastBallSpeed{kRightEdge, 250};
constexpr CPoint kAverageBallSpeed{531, 250};
constexpr CPoint kIonSpheresHeader{kRightEdge, 271};
constexpr CPoint kIonSpheresNumber{kRightEdge, 281};
// The left end of the ion sphere count's row, which is repainted when the count changes.
constexpr int kIonSpheresRowLeft = 524;
constexpr CPoint kRoundTitleStart{531, 166};
const CRect kTitleClip{528, 146, 627, 206};

const CLocalizedString kTime("Time", "");
const CLocalizedString kScore("Score", "");
const CLocalizedString kSpeed("Speed", "");
const CLocalizedString kIonSpheres("Ion Spheres", "");
const CLocalizedString kRound("Round", "Means level or stage as in Round 5");
const CLocalizedString kRoundWithNoName("Round with no name", "");

// A missing control set counts as no action active.
bool IsActionActive(const CPlayerControls* controls, PlayerAction action) {
    return controls != nullptr && controls->IsActive(action);
}

}  // namespace

int ShownBallSpeed(float speed) {
    // The bound 2147483520 is the largest float below 2^31, so every value that passes the check
    // converts to int without overflow. Example: a speed of 200 gives 49.02, shown as 49, since
    // the cast truncates toward zero.
    const float shown = speed * kSpeedScale;
    // A value the score board cannot hold shows as 0 rather than as an undefined conversion.
    if (!std::isfinite(shown) || std::fabs(shown) >= 2147483520.0f) {
        return 0;
    }
    return static_cast<int>(shown);
}

// The choice goes by precedence. An open window gives Ambient. Otherwise a gun, more than one ball
// or a shown speed over 120 gives FullMix. Otherwise a nonzero speed below 70 gives Ambient, and
// anything else gives MediumMix. Example: one ball at 50 gives Ambient, at 0 or 100 gives
// MediumMix, and at 130 gives FullMix.
MusicIntensity ChooseMusicIntensity(bool windowOpen, bool armed, int ballsInPlay, int shownSpeed) {
    if (windowOpen) {
        return MusicIntensity::Ambient;
    }
    if (armed || ballsInPlay > 1 || shownSpeed > 120) {
        return MusicIntensity::FullMix;
    }
    return shownSpeed != 0 && shownSpeed < 70 ? MusicIntensity::Ambient : MusicIntensity::MediumMix;
}

// This is true only while a commercial is set and the demo recorder plays. A commercial that is
// set but not playing counts as not playing.
bool CGame::IsPlayingCommercial() const { return currentCommercial != nullptr && GetDemoRecorder().IsPlaying(); }

void CGame::Update(float dt) {
    BeginUpdateTiming();
    // A commercial ended earlier is torn down first, before anything advances it.
    if (commercialEndPending) {
        EndCommercial();
    }
    CMouse::Get().AnimatePointer(dt);
    if (currentCommercial != nullptr) {
        currentCommercial->Advance(dt, banner.get());
    }
    // The window state is read once, so the control sets, the force effects and the playfield all
    // see the same state for this update.
    const bool windowOpen = RootWindowHasChildren();
    for (auto& set : controls) {
        if (set != nullptr) {
            set->Update(windowOpen);
        }
    }
    // Playfield force effects run only in play with no window open. Otherwise every ambient effect
    // is switched off.
    SetAmbientForceEffects(state == kPlaying && !windowOpen ? ambientEffectFlags | kPlayfieldEffect : 0);
    if (state == kPlaying) {
        advertisementPanel->Update(dt);
        banner->Update(dt);
        UpdateMusicIntensity();
        ScrollRoundTitle();
        // An open window freezes the playfield, while the panel, the banner, the music and the
        // title scrolling still advance.
        if (!windowOpen) {
            playfield->Update(dt);
        }
        CPlayerControls* player = controls[0].get();
        // Player 1's Timeout or Shoot stops a playing commercial and clears the keyboard state.
        if (IsPlayingCommercial() &&
            (IsActionActive(player, PlayerAction::Timeout) || IsActionActive(player, PlayerAction::Shoot))) {
            CKeyboardState::Get().ClearAll(false);
            GetDemoRecorder().Stop();
        }
        messageDisplay->Update(dt);
        // OpenPauseDialog checks CanPause itself, so this may run on every update while Timeout is
        // active.
        if (IsActionActive(player, PlayerAction::Timeout)) {
            OpenPauseDialog();
        }
    } else if (state == kMainMenu) {
        (void)musicMixer->SetSong(MusicIntensity::Ambient, themeTrack);
        // In the menu the intensity is forced to Ambient on every update, and the result of
        // SetSong is ignored.
        musicMixer->SetIntensity(MusicIntensity::Ambient);
        // Under a window that hides the scene the balls are neither seen nor heard: they wait where
        // they stand and go on from there when the scene shows again.
        if (!sceneHidden) {
            GetMenuBallToy().Update(dt);
        }
    }
    // The mixer and the base application update in every state.
    musicMixer->Update(dt);
    CApplication::Update(dt);
}

bool CGame::CanPause() {
    // One pause dialog at most, none over another window (the statistics of a finished game among
    // them), and none once the game is lost: a lost game suspended would resume and never be filed.
    return state == kPlaying && !IsPlayingCommercial() && !RootWindowHasChildren() && !playfield->IsGameOver();
}

void CGame::OpenPauseDialog() {
    if (!CanPause()) {
        return;
    }
    (void)CSoundList::PlaySound("Timeout.wav");
    OpenPopup(std::make_unique<CGameMenuDialog>(nullptr, this), Place::Centered);
}

void CGame::ScrollRoundTitle() {
    // The title advances one pixel per update. Past roundTitleWidth it wraps back by that width;
    // example: with a width of 150, an offset of 151 becomes 1. The second check catches a width
    // of 0, where the offset then stays at 0 or 1.
    roundTitleOffset += 1;
    if (roundTitleOffset > roundTitleWidth) {
        roundTitleOffset -= roundTitleWidth;
        if (roundTitleOffset > roundTitleWidth) {
            roundTitleOffset = 0;
        }
    }
}

void CGame::UpdateMusicIntensity() {
    // A playing commercial leaves the mixer's intensity as it is.
    if (IsPlayingCommercial()) {
        return;
    }
    const int speed = ShownBallSpeed(playfield->GetLastBallSpeed());
    CSprite* ship = playfield->ship.GetHead();
    CPlayerShipAI* shipAI = ship != nullptr ? CPlayerShipAI::Of(ship) : nullptr;
    const MusicIntensity intensity = ChooseMusicIntensity(
        RootWindowHasChildren(), shipAI != nullptr && shipAI->HasGun(), playfield->balls.GetCount(), speed);
    musicMixer->SetIntensity(intensity);
}

void CGame::MarkDirtyWhileFading() {
    // The whole back buffer is marked dirty while the screen fades, and for one more frame once
    // the fade level reaches 1, because fadeWasComplete still holds the previous frame's state. A
    // missing screen counts as fully faded in.
    CScreenFrame* screen = GetScreen();
    const bool complete = screen == nullptr || screen->GetFadeLevel() == 1.0f;
    if (!complete || !fadeWasComplete) {
        backBuffer->MarkAllDirty();
    }
    fadeWasComplete = complete;
}

bool CGame::IsFrameStill() {
    // Any source of change makes the frame not still. These are a requested frame, the frame rate
    // line, a non-empty redraw region, a fade in progress or just ended, play, a commercial or
    // demo, visible menu balls, an invalidated root window, or a pointer look that changed since
    // it was last drawn.
    if (IsFrameRequested() || showFrameRate || redrawRegion.left != redrawRegion.right) {
        return false;
    }
    CScreenFrame* screen = GetScreen();
    const bool fadeComplete = screen == nullptr || screen->GetFadeLevel() == 1.0f;
    if (!fadeComplete || !fadeWasComplete) {
        return false;
    }
    if (state == kPlaying || currentCommercial != nullptr || commercialEndPending || GetDemoRecorder().IsPlaying()) {
        return false;
    }
    // The menu balls move all the time.
    if (state == kMainMenu && !sceneHidden) {
        return false;
    }
    const CScreenWindow* root = GetRootWindow();
    if (root != nullptr && root->IsInvalidated()) {
        return false;
    }
    return CMouse::Get().GetPointerLook() == drawnPointer;
}

bool CGame::Draw() {
    // Before the back buffer exists, only the base application draws.
    if (!backBufferCreated) {
        return CApplication::Draw();
    }
    const bool windowOpen = RootWindowHasChildren();
    (void)CMouse::Get().SetPointerVisible(windowOpen);
    // Nothing is drawn, copied or presented while the picture stays as it is.
    if (IsFrameStill()) {
        return false;
    }
    // The request is cleared before drawing, so a request made later in this frame survives to the
    // next one.
    ClearFrameRequest();
    MarkDirtyWhileFading();
    RepaintRedrawRegion();
    backBuffer->Clear();
    BeginDrawTiming();
    CDemoRecorder& recorder = GetDemoRecorder();
    // drawing is set only around the recorder's PlayFrame call.
    drawing = true;
    recorder.PlayFrame();
    drawing = false;
    // A playing demo adds only its messages and the banner over what PlayFrame drew. Otherwise the
    // scene is drawn unless it is hidden or a commercial is ending.
    if (recorder.IsPlaying()) {
        messageDisplay->Draw(backBuffer.get());
        banner->Draw(backBuffer.get());
    } else if (!sceneHidden && !commercialEndPending) {
        if (state == kPlaying) {
            playfield->Draw(backBuffer.get());
            DrawScoreBoard(backBuffer.get());
            // The brick layer is drawn after the score board, so it lies above it.
            playfield->DrawBrickLayer(backBuffer.get());
            banner->Draw(backBuffer.get());
        } else if (state == kMainMenu) {
            GetMenuBallToy().Draw(backBuffer.get());
        }
    }
    DrawUserInterface();
    // The look is recorded before the pointer is drawn, so IsFrameStill can see a later change of
    // look.
    drawnPointer = CMouse::Get().GetPointerLook();
    CMouse::Get().DrawPointer(backBuffer.get());
    if (CScreenFrame* screen = GetScreen()) {
        screen->Lock();
        // Only the dirty parts of the back buffer are copied, between Lock and Unlock.
        backBuffer->CopyDirtyToScreen(screen, &GetDefaultBlit());
        (void)screen->Unlock();
    }
    const bool presented = CApplication::Draw();
    // The back buffer moves to its next buffer only after a presented frame. A frame that was not
    // presented requests another, so IsFrameStill cannot skip it.
    if (presented) {
        backBuffer->NextBuffer();
    } else {
        // Shown by the next frame.
        RequestFrame();
    }
    return presented;
}

void CGame::RepaintRedrawRegion() {
    // A region with equal left and right counts as empty and repaints nothing. After a repaint the
    // region is reset to that empty rectangle.
    if (redrawRegion.left == redrawRegion.right) {
        return;
    }
    const CColor black(0, 0, 0, 255);
    // Under a hidden scene the whole background frame becomes black and is detached from the back
    // buffer, which then clears to black. When the scene shows again, the background is reattached
    // before the region is repainted.
    if (sceneHidden) {
        backgroundFrame->Fill(black);
        if (backBuffer->GetBackground() == backgroundFrame.get()) {
            backBuffer->SetBackground(nullptr);
            backBuffer->SetClearColor(0, 0, 0, 255);
        }
    } else {
        if (backBuffer->GetBackground() == nullptr) {
            backBuffer->SetBackground(backgroundFrame.get());
        }
        // Drawing goes through a proxy clipped to the region, so the black fill and the redrawn
        // layers touch only that region.
        CClippedProxyFrame region(backgroundFrame.get());
        region.SetClipRect(redrawRegion);
        region.FillRect(redrawRegion, black);
        if (state == kPlaying) {
            playfield->DrawBackground(&region);
            DrawScoreBoardBackground(&region);
        } else if (state == kMainMenu) {
            CFrameResourceList& frames = GetFrameList();
            (void)region.BlitAt(frames.GetFrame(frames.FindOrFail("Main Menu Vollux", -1)), 0, 0,
                                GetBlitTypes().transparentMask);
            CString version;
            GetVersionBuildText(&version);
            // The version text is right-aligned at the screen's right edge, and its glyph box ends
            // at y 468.
            versionFont->DrawString(&region, kScreenWidth, 468 - versionFont->GetGlyphBoxHeight(), version,
                                    Justify::Right);
        }
    }
    backBuffer->MarkDirty(redrawRegion);
    redrawRegion = CRect{0, 0, 0, 0};
}

// This draws the score board's fixed parts into the background: the advertisement panel, the frame
// picture, the headers and the ion sphere count. Because the count lives in the background, a
// change in it needs InvalidateScoreNumbers.
void CGame::DrawScoreBoardBackground(CFrameInterface* surface) {
    if (advertisementPanel != nullptr) {
        advertisementPanel->Draw(surface);
    }
    CFrameResourceList& frames = GetFrameList();
    (void)surface->BlitAt(frames.GetFrame(frames.FindOrFail("Score Board Frame", -1)), 0, 0,
                          GetBlitTypes().transparentMask);
    headerFont->DrawText(surface, kTimeHeader.x, kTimeHeader.y, kTime, Justify::Right);
    headerFont->DrawText(surface, kScoreHeader.x, kScoreHeader.y, kScore, Justify::Right);
    headerFont->DrawText(surface, kSpeedHeader.x, kSpeedHeader.y, kSpeed, Justify::Right);
    headerFont->DrawText(surface, kIonSpheresHeader.x, kIonSpheresHeader.y, kIonSpheres, Justify::Right);
    numbersFont->DrawNumber(surface, kIonSpheresNumber.x, kIonSpheresNumber.y, playfield->GetBallsLeft(),
                            Justify::Right);
}

void CGame::DrawScoreBoard(CFrameInterface* surface) {
    CClippedProxyFrame title(surface);
    title.SetClipRect(kTitleClip);
    // The title is drawn roundTitleOffset pixels left of its start and is clipped to kTitleClip.
    headerFont->DrawString(&title, kRoundTitleStart.x - roundTitleOffset, kRoundTitleStart.y, roundTitle,
                           Justify::Left);
    CString text;
    // The value is computed in 64 bits and clamped to the int range. Example: a score of
    // 50,000,000 times 57 is 2,850,000,000, which is shown as 2,147,483,647.
    const int64_t shown = static_cast<int64_t>(playfield->GetScore()) * DisplayMultiplier;
    text.FormatThousands(static_cast<int>(std::clamp<int64_t>(shown, INT32_MIN, INT32_MAX)));
    numbersFont->DrawString(surface, kScoreNumber.x, kScoreNumber.y, text, Justify::Right);
    numbersFont->DrawNumber(surface, kLastBallSpeed.x, kLastBallSpeed.y, ShownBallSpeed(playfield->GetLastBallSpeed()),
                            Justify::Right);
    // The average speed appears to the left of the last speed only while ShowBallSpeed is on.
    if (ShowBallSpeed) {
        numbersFont->DrawNumber(surface, kAverageBallSpeed.x, kAverageBallSpeed.y,
                                ShownBallSpeed(playfield->GetAverageBallSpeed()), Justify::Left);
    }
    text.FormatMinutesSeconds("%d:%02d:%02d", playfield->GetRoundTime());
    numbersFont->DrawString(surface, kRoundTime.x, kRoundTime.y, text, Justify::Right);
    messageDisplay->Draw(surface);
}

void CGame::SetRoundTitle(const char* /*title*/) {
    // The argument is unused; the title comes from the brick layout and the round numbers, counted
    // from 1. Example: round set 0 and round in set 2 give "Round 1-3: name   ".
    CBrickLayout* layout = playfield->GetBrickLayout();
    const char* name = layout != nullptr ? layout->GetDisplayName() : "";
    CString one;
    one.Format("%s %d-%d: %s   ", kRound.GetText().GetText(), static_cast<int>(playfield->GetRoundSet() + 1),
               static_cast<int>(playfield->GetRoundInSet() + 1),
               name != nullptr && name[0] != '\0' ? name : kRoundWithNoName.GetText().GetText());
    roundTitleWidth = headerFont != nullptr ? headerFont->GetTextWidth(one.GetText()) : 0;
    // An offset of -99 puts the title's start at x 630, right of the clip's right edge at 627, so
    // the title scrolls in from the right.
    roundTitleOffset = -99;
    // The text is stored twice in a row while roundTitleWidth is the width of one copy, so
    // wrapping by that width keeps the scrolled picture continuous.
    roundTitle.Format("%s%s", one.GetText(), one.GetText());
}

void CGame::InvalidateScoreNumbers() {
    // The invalidated area runs from kIonSpheresRowLeft to the right edge and is one glyph box
    // high. Without a numbers font its height is 0.
    const int height = numbersFont != nullptr ? numbersFont->GetGlyphBoxHeight() : 0;
    InvalidateRect(CRect{kIonSpheresRowLeft, kIonSpheresNumber.y, kIonSpheresNumber.x, kIonSpheresNumber.y + height});
}
