// The pause dialog.
#include "shell/menus/GameMenuDialog.h"

#include <memory>

#include "engine/core/LocalizedString.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JMessageWindow.h"
#include "engine/ui/MessageDisplay.h"
#include "engine/ui/ScreenWindow.h"
#include "game/Stats.h"
#include "shell/GameHost.h"
#include "shell/WatchedCommand.h"
#include "shell/options/OptionsDialog.h"
#include "shell/players/StatsDialog.h"

namespace {

const CLocalizedString kTitle("Pause", "pause dialog title");
const CLocalizedString kTimeout("Timeout", "shown while paused");
const CLocalizedString kClickToContinue("Click to continue", "shown while paused");
const CLocalizedString kOptions("&Options", "pause dialog");
const CLocalizedString kStatistics("&Statistics", "pause dialog");
const CLocalizedString kAbortGame("&Abort Game", "pause dialog");
const CLocalizedString kSuspendGame("  &Suspend Game  ", "pause dialog");
const CLocalizedString kContinue("&Continue", "pause dialog");
const CLocalizedString kEndTitle("End Game Confirmation", "end confirmation");
const CLocalizedString kEndText("Do you really want to end the game in progress?", "end confirmation");
const CLocalizedString kContinuePlaying("&Continue Playing", "end and suspend confirmations");
const CLocalizedString kEndGame("&End Game", "end confirmation");
const CLocalizedString kSuspendTitle("Suspend Game Confirmation", "suspend confirmation");
const CLocalizedString kSuspendText(
    "This option will stop the game in progress and allow you to continue playing it at a later time.  When you "
    "continue later, you will have to re-start from the beginning of this round but your score and Ion Spheres will "
    "be preserved.",
    "suspend confirmation");
const CLocalizedString kSuspendConfirm("&Suspend Game", "suspend confirmation");
const CLocalizedString kSuspendedTitle("Game Suspended", "after suspending");
const CLocalizedString kSuspendedText(
    "Your game has been suspended.  Use the \"Play Game\" option to resume it at any time.", "after suspending");

}  // namespace

CGameMenuDialog::CGameMenuDialog(CJWindow* parent, CGameHost* game) : CJDialog(parent, kTitle.GetText()), game(game) {
    AddCloseButton();
    // Opening the dialog shows the timeout text on the message display, which the destructor
    // clears again.
    if (CMessageDisplay* display = GetMessageDisplay()) {
        display->Show(kTimeout, 1, 0.0f, true);
        display->AddText(kClickToContinue, 0);
    }
    optionsButton = AddChild(std::make_unique<CJButton>(this, kOptions), Place::TopLeft, nullptr, kDefaultGap,
                             kDefaultGap, PlaceFlags::None);
    statisticsButton = AddChild(std::make_unique<CJButton>(this, kStatistics), Place::BelowPrevious, nullptr,
                                kDefaultGap, kDefaultGap, PlaceFlags::None);
    abortButton = AddChild(std::make_unique<CJButton>(this, kAbortGame), Place::BelowPrevious, nullptr, kDefaultGap,
                           kDefaultGap, PlaceFlags::None);
    suspendButton = AddChild(std::make_unique<CJButton>(this, kSuspendGame), Place::BelowPrevious, nullptr, kDefaultGap,
                             kDefaultGap, PlaceFlags::None);
    // The four stacked buttons, from Options to Suspend Game, are given one width.
    EqualizeWidths(optionsButton, suspendButton);
    continueButton = AddChild(std::make_unique<CJButton>(this, kContinue), Place::CenteredBelowPrevious, nullptr,
                              kDefaultGap, 6, PlaceFlags::None);
    // Continue starts active and is both the default and the cancel button, so either action
    // closes the dialog.
    ActivateChild(continueButton);
    SetDefaultButton(continueButton);
    SetCancelButton(continueButton);
}

CGameMenuDialog::~CGameMenuDialog() {
    if (CMessageDisplay* display = GetMessageDisplay()) {
        display->Clear();
    }
}

// Opens a modal box with the given title and text. Its Continue Playing button gets no command,
// and the confirm button runs the given method on this dialog through a watched command, which
// does nothing if the dialog has closed meanwhile.
void CGameMenuDialog::Confirm(const char* title, const char* text, const char* confirmText,
                              void (CGameMenuDialog::*confirmed)()) {
    auto ownedBox =
        std::make_unique<CJMessageWindow>(this, CString(title), CString(text), kContinuePlaying.GetText(), nullptr);
    auto* box = ownedBox.get();
    (void)box->AddButton(confirmText, std::make_unique<CWatchedCommand<CGameMenuDialog>>(this, confirmed));
    OpenModal(std::move(ownedBox), Place::Centered);
}

void CGameMenuDialog::EndGame() {
    // Gone after the close: only locals are touched from here.
    CGameHost* host = game;
    (void)Close();
    // With no host, ending only closes the dialog.
    if (host != nullptr) {
        host->EndGame();
    }
}

void CGameMenuDialog::SuspendGame() {
    // The host and the screen are both read while the dialog still exists, because Close comes
    // before they are used.
    CGameHost* host = game;
    // The screen the dialog is open on, which tells of the suspension once the menu is back.
    CScreenWindow* screen = GetScreenWindow();
    if (host == nullptr) {
        (void)Close();
        return;
    }
    // The order is: suspend through the host, close, return to the main menu, then report the
    // suspension on the screen.
    host->SuspendGame();
    (void)Close();
    host->GoToMainMenu();
    if (screen != nullptr) {
        screen->ShowMessage(screen, kSuspendedTitle.GetText(), kSuspendedText.GetText());
    }
}

void CGameMenuDialog::Notify(CJWindow* child, WindowNotice code) {
    // Only invocations by a child are handled here; other notices go to the base dialog.
    if (code != WindowNotice::Invoked || child == nullptr) {
        CJDialog::Notify(child, code);
        return;
    }
    if (child == optionsButton) {
        // Options opens under this dialog's parent, with the game host.
        OpenSubDialog(std::make_unique<COptionsDialog>(GetParent(), game), Place::Centered);
    } else if (child == statisticsButton) {
        // Statistics opens with no parent, covering every difficulty.
        OpenSubDialog(std::make_unique<CStatsDialog>(nullptr, game, kEveryDifficulty, nullptr, nullptr),
                      Place::Centered);
    } else if (child == abortButton) {
        CStats* stats = GetStats();
        // A game without a point scored ends at once; any points, or no stats at all, ask for
        // confirmation first.
        if (stats != nullptr && stats->GetCurrentGame()->pointsScored == 0) {
            EndGame();
        } else {
            Confirm(kEndTitle, kEndText, kEndGame, &CGameMenuDialog::EndGame);
        }
    } else if (child == suspendButton) {
        // Suspending always asks for confirmation first.
        Confirm(kSuspendTitle, kSuspendText, kSuspendConfirm, &CGameMenuDialog::SuspendGame);
    } else if (child == continueButton) {
        (void)Close();
    } else {
        CJDialog::Notify(child, code);
    }
}
