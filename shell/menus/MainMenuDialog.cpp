// The main menu dialog: four arm buttons sliding in one after another, the credits area and the
// reminder to check for updates.
#include "shell/menus/MainMenuDialog.h"

#include <memory>

#include "engine/app/ScreenSize.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/MessageBoxes.h"
#include "engine/ui/JAnimator.h"
#include "engine/ui/JMessageWindow.h"
#include "game/Stats.h"
#include "shell/WatchedCommand.h"
#include "shell/menus/CreditsDialog.h"
#include "shell/menus/MenuButtons.h"
#include "shell/online/UpdateCheck.h"
#include "shell/options/OptionsDialog.h"
#include "shell/players/PlayerDialogs.h"
#include "shell/players/StatsDialog.h"

namespace {

// The menu most recently constructed; a destructor clears it only while it still points at that
// dialog, so destroying an older menu leaves a newer one registered.
CMainMenuDialog* g_openMainMenu = nullptr;

const CLocalizedString kPlayGame("&Play Game", "main menu");
const CLocalizedString kStatistics("&Statistics", "main menu");
const CLocalizedString kOptions("&Options", "main menu");
const CLocalizedString kExitGame("E&xit Game", "main menu");
const CLocalizedString kReminderTitle("Check for updates reminder", "update reminder title");
const CLocalizedString kReminderText(
    "Would you like to check the Caromble web site for updates and add-ons?  You can also check at any time "
    "with \"Check Web For Updates\" in the options.",
    "update reminder text");
const CLocalizedString kMaybeLater("Maybe Later", "update reminder button");
const CLocalizedString kCheckForUpdates("Check for Updates", "update reminder button");

// How far right of its place each button starts: the buttons arrive one after another.
constexpr int kSlideDistances[] = {240, 340, 440, 640};

}  // namespace

CMainMenuDialog::CMainMenuDialog(CJWindow* parent, CGameHost* game) : CJDialog(parent, ""), game(game) {
    g_openMainMenu = this;
    SetRect(CRect{0, 0, kScreenWidth, kScreenHeight});
    SetMovable(false);
    // Play Game sits at pixel offsets 357, 27, and the other three arms stack below it in the
    // order Statistics, Options, Exit.
    playButton = AddChild(std::make_unique<CMenuArmButton>(this, kPlayGame), Place::TopLeftSpaced, nullptr, 357, 27,
                          PlaceFlags::PixelOffsets);
    statisticsButton = AddChild(std::make_unique<CMenuArmButton>(this, kStatistics), Place::BelowPrevious, nullptr, 0,
                                1, PlaceFlags::None);
    optionsButton = AddChild(std::make_unique<CMenuArmButton>(this, kOptions), Place::BelowPrevious, nullptr, 0, 1,
                             PlaceFlags::None);
    exitButton = AddChild(std::make_unique<CMenuArmButton>(this, kExitGame), Place::BelowPrevious, nullptr, 0, 1,
                          PlaceFlags::None);
    // Each arm gets an animator child that starts it the matching distance to the right, from 240
    // pixels for Play up to 640 for Exit, so the further ones arrive later. CMenuArmButton::Update
    // waits for that child to be gone before it flips its panel in.
    CMenuArmButton* buttons[] = {playButton, statisticsButton, optionsButton, exitButton};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        auto* animator = buttons[i]->AddChild(std::make_unique<CJAnimator>(), Place::Keep, nullptr, kDefaultGap,
                                              kDefaultGap, PlaceFlags::KeepParentSize);
        animator->StartSlide(kSlideDistances[i], 0);
    }
    // EqualizeWidths is given the first and the last arm.
    EqualizeWidths(playButton, exitButton);
    // The pointer is kept before ownership moves into AddChild, so Notify can still compare
    // children against the credits area.
    auto ownedCreditsArea = std::make_unique<CMenuButton>(this);
    creditsArea = ownedCreditsArea.get();
    // An invisible 325 by 85 click target at pixel offsets 305, 348 over the picture; clicking it
    // opens the credits dialog.
    creditsArea->SetSize(325, 85);
    AddChild(std::move(ownedCreditsArea), Place::TopLeftSpaced, nullptr, 305, 348, PlaceFlags::PixelOffsets);
    // Play Game is both the active child and the default button, so Enter starts play from the
    // first frame.
    ActivateChild(playButton);
    SetDefaultButton(playButton);
}

CMainMenuDialog::~CMainMenuDialog() {
    if (g_openMainMenu == this) {
        g_openMainMenu = nullptr;
    }
}

void CMainMenuDialog::Draw(CFrameInterface* surface) { CJWindow::Draw(surface); }

void CMainMenuDialog::Update(float seconds) {
    CStats* stats = GetStats();
    // The reminder opens once the launch counter has run down to zero while the menu is focused
    // and shown. The counter is reset first, so the next update doesn't open a second box.
    if (HasFocus() && IsShown() && stats != nullptr && stats->programLaunchesSinceVersionCheck == 0) {
        stats->programLaunchesSinceVersionCheck = kLaunchesBetweenUpdateReminders;
        ShowUpdateReminder();
    }
    CJDialog::Update(seconds);
}

void CMainMenuDialog::OnShowChanged(bool shown) {
    if (shown && playButton != nullptr) {
        ActivateChild(playButton);
    }
}

void CMainMenuDialog::ShowUpdateReminder() {
    // "Maybe Later" is the box's own button. The added button runs CheckForUpdates on this dialog
    // through a watched command, and the box is opened modal over the menu.
    auto ownedBox = std::make_unique<CJMessageWindow>(this, kReminderTitle.GetText(), kReminderText.GetText(),
                                                      kMaybeLater.GetText(), nullptr);
    auto* box = ownedBox.get();
    (void)box->AddButton(kCheckForUpdates,
                         std::make_unique<CWatchedCommand<CMainMenuDialog>>(this, &CMainMenuDialog::CheckForUpdates));
    OpenModal(std::move(ownedBox), Place::Centered);
}

void CMainMenuDialog::CheckForUpdates() { OpenUpdateCheck(this); }

void CMainMenuDialog::Notify(CJWindow* child, WindowNotice code) {
    // Only Invoked notices are handled here; every other notice, and any child not matched below,
    // goes to the dialog's base handling.
    if (code != WindowNotice::Invoked) {
        CJDialog::Notify(child, code);
        return;
    }
    if (child == playButton) {
        // Each sub dialog is made with a null parent and handed to OpenSubDialog centred, with the
        // game pointer passed on to it.
        OpenSubDialog(std::make_unique<CSelectPlayerDialog>(nullptr, game), Place::Centered);
    } else if (child == statisticsButton) {
        OpenSubDialog(std::make_unique<CStatsDialog>(nullptr, game, kEveryDifficulty, nullptr, nullptr),
                      Place::Centered);
    } else if (child == optionsButton) {
        OpenSubDialog(std::make_unique<COptionsDialog>(nullptr, game), Place::Centered);
    } else if (child == creditsArea) {
        // The credits file name is fixed here and read by the credits dialog.
        OpenSubDialog(std::make_unique<CCreditsDialog>(nullptr, "Credits.txt"), Place::Centered);
    } else if (child == exitButton) {
        // Gone after the close: only the message is posted from here.
        (void)Close();
        PostCloseMessage();
    } else {
        CJDialog::Notify(child, code);
    }
}

// Null when no menu is open or the registered one has been destroyed.
CMainMenuDialog* GetOpenMainMenu() { return g_openMainMenu; }

void CloseMainMenu() {
    // Does nothing when no menu is registered.
    if (g_openMainMenu != nullptr) {
        (void)g_openMainMenu->Close();
    }
}
