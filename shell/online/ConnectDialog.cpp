// The connect dialog and its watcher.
#include "shell/online/ConnectDialog.h"

#include <algorithm>

#include "engine/core/LocalizedString.h"
#include "engine/core/Settings.h"
#include "engine/graphics/Font.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JCallback.h"
#include "engine/ui/JMessageWindow.h"
#include "engine/ui/JStaticText.h"
#include "platform/NetworkState.h"
#include "platform/Window.h"
#include "shell/online/InternetClient.h"
#include "shell/online/WinInetClient.h"

namespace {

const CLocalizedString kConnectTitle("Connect to the Internet", nullptr);
const CLocalizedString kAlreadyConnected("I'm &Already Connected", nullptr);
const CLocalizedString kHelpMeConnect("&Help Me Connect", nullptr);
const CLocalizedString kBack("&Back", nullptr);
const CLocalizedString kDial("&Dial My Internet Service", nullptr);
const CLocalizedString kConnected("I'm Connected", nullptr);
const CLocalizedString kAlwaysConnected("I'm Always Connected (Don't Ask Again)", nullptr);
const CLocalizedString kNotSupported("Operation Not Supported", nullptr);
const CLocalizedString kNeedsBrowser(
    "This feature requires Microsoft Internet Explorer 4 or greater be installed on your computer.  Internet "
    "Explorer does NOT need to be your default browser.  Please install a current version of Internet Explorer "
    "and try again.",
    nullptr);
const CLocalizedString kMinimize("Minimize %s", nullptr);
const CLocalizedString kHelpText(
    "Pressing the Dial button below will attempt to connect to the Internet.  After you are connected to the "
    "Internet, press the \"I'm Connected\" button.\n\nIf the Dial button does not successfully start your Internet "
    "connection:\n\n 1) Minimize Caromble by clicking the button in the upper right corner of the screen\n 2) "
    "Connect to the Internet as you normally would\n 3) Return to Caromble by switching to its window\n 4) Press "
    "the \"I'm Connected\" button to continue.\n\n",
    nullptr);
// What the dial button says where the system has no dial-up connection of its own to start.
const CLocalizedString kNoDialTitle("Dial My Internet Service", nullptr);
const CLocalizedString kNoDialText(
    "This computer connects to the Internet through the system's own network settings.  Connect there, then "
    "press the \"I'm Connected\" button.",
    nullptr);

constexpr const char* kAlwaysConnectedKey = "Always Connected";
constexpr const char* kProductName = "Caromble";
constexpr int kWrapWidth = 500;

// Only the first watcher of the run seeds the shared connected flag from the "Always Connected"
// setting; later watchers leave the flag as transfers or the player last set it.
bool g_connectedFromSettings = false;

int ReadAlwaysConnected() {
    return ReadIniInt(SettingsLocation.fileName, SettingsLocation.section, kAlwaysConnectedKey, 0);
}

// The text as shown: word-wrapped to 500 pixels when wider.
CString Wrapped(CFont* font, const char* text) {
    if (font != nullptr && font->GetTextWidth(text) > kWrapWidth) {
        return font->WrapText(text, kWrapWidth);
    }
    return CString(text);
}

// The minimise button sends the game's window to the task bar.
class CMinimiseCallback : public CJCallback {
public:
    void Invoke() override { platform::MinimiseWindow(); }
};

}  // namespace

void CConnectWatcher::ResetForTests() { g_connectedFromSettings = false; }

CConnectWatcher::CConnectWatcher(CJWindow* parent, const char* message, std::unique_ptr<CJCallback> completion,
                                 bool minimiseButtonMade)
    : CJWindow(parent, kConnectTitle.GetText()),
      completion(std::move(completion)),
      minimiseButtonMade(minimiseButtonMade) {
    if (!g_connectedFromSettings) {
        g_connectedFromSettings = true;
        SetInternetConnected(ReadAlwaysConnected() != 0);
    }
    CFont* font = GetFont();
    // A null message is shown as empty text.
    this->message = Wrapped(font, message != nullptr ? message : "");

    auto ownedMessageText = std::make_unique<CJStaticText>(this, this->message);
    messageText = ownedMessageText.get();
    messageText->SetAlignment(Justify::Center);
    auto ownedAlwaysConnected = std::make_unique<CJChoiceButton>(this, kAlwaysConnected.GetText());
    alwaysConnected = ownedAlwaysConnected.get();
    alwaysConnected->SetChecked(ReadAlwaysConnected() != 0);
    auto ownedConnectedButton = std::make_unique<CJButton>(this, kAlreadyConnected.GetText());
    connectedButton = ownedConnectedButton.get();
    auto ownedHelpButton = std::make_unique<CJButton>(this, kHelpMeConnect.GetText());
    helpButton = ownedHelpButton.get();
    auto ownedBackButton = std::make_unique<CJButton>(this, kBack.GetText());
    backButton = ownedBackButton.get();
    auto ownedDialButton = std::make_unique<CJButton>(this, kDial.GetText());
    dialButton = ownedDialButton.get();

    // Room for the help text too, so the window keeps its size between the two views.
    if (font != nullptr) {
        const CString help = Wrapped(font, kHelpText.GetText());
        // Integer division: a line height of 16 gives (16 / 5) * 2 = 6 between lines.
        const int gap = (font->GetLineHeight() / 5) * 2;
        // With a margin of 4 this adds 2 * 4 + 2 = 10 to each dimension of the help text.
        const int extra = 2 * messageText->GetMargin() + 2;
        // Each size grows to fit the wrapped help text and never shrinks below what the main
        // message needs.
        messageText->SetHeight(std::max(messageText->GetHeight(), font->GetTextHeight(help.GetText(), gap) + extra));
        messageText->SetWidth(std::max(messageText->GetWidth(), font->GetMultiLineTextWidth(help.GetText()) + extra));
    }

    AddChild(std::move(ownedMessageText), ::Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    AddChild(std::move(ownedAlwaysConnected), ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap,
             PlaceFlags::None);
    AddChild(std::move(ownedDialButton), ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap,
             PlaceFlags::None);
    // The dial button belongs to the help view only; ShowMainView hides it again and the help
    // button shows it.
    dialButton->SetEnabled(false);
    dialButton->Show(false, false);
    AddChild(std::move(ownedConnectedButton), ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap,
             PlaceFlags::None);
    AddChild(std::move(ownedHelpButton), ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap,
             PlaceFlags::None);
    AddChild(std::move(ownedBackButton), ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap,
             PlaceFlags::None);

    // Without a usable client a modal error window covers the dialog, and locked disables every
    // button but Back; Update closes the dialog once that error window is gone.
    if (GetWinInetClient().IsAvailable()) {
        MatchConnectedButton();
    } else {
        auto ownedErrorWindow = std::make_unique<CJMessageWindow>(this, CString(kNotSupported.GetText()),
                                                                  CString(kNeedsBrowser.GetText()), CString(), nullptr);
        errorWindow = ownedErrorWindow.get();
        errorWindow->SetModal(true);
        AddChildFront(std::move(ownedErrorWindow), ::Place::Centered, nullptr, kDefaultGap, kDefaultGap,
                      PlaceFlags::None);
        locked = true;
        connectedButton->SetEnabled(false);
        helpButton->SetEnabled(false);
    }
}

CConnectWatcher::~CConnectWatcher() = default;

void CConnectWatcher::SetCompletion(std::unique_ptr<CJCallback> newCompletion) {
    completion = std::move(newCompletion);
}

void CConnectWatcher::MatchConnectedButton() {
    // Enabled only with a completion that either keeps no enabled state or reports itself enabled,
    // so a null completion always leaves the button disabled.
    connectedButton->SetEnabled(completion != nullptr && (!completion->HasEnabledState() || completion->IsEnabled()));
}

// The help button is hidden exactly while the help text is shown, so its visibility marks the
// view.
bool CConnectWatcher::IsHelpView() const { return !helpButton->IsShown(); }

void CConnectWatcher::ShowMainView() {
    messageText->SetText(message.GetText());
    messageText->SetAlignment(Justify::Center);
    connectedButton->SetText(kAlreadyConnected.GetText());
    helpButton->SetEnabled(true);
    helpButton->Show(true, false);
    dialButton->SetEnabled(false);
    dialButton->Show(false, false);
}

// The connection is taken as made: the completion runs (it usually replaces the dialog, so nothing
// of this watcher is touched after it).
void CConnectWatcher::TakeAsConnected() {
    // Locking comes first, so Update and Notify take no further steps while the completion runs.
    locked = true;
    if (IsHelpView()) {
        ShowMainView();
    }
    connectedButton->SetEnabled(false);
    helpButton->SetEnabled(false);
    if (completion != nullptr) {
        completion->Invoke();
    }
}

void CConnectWatcher::Update(float seconds) {
    // The minimise button is added to the parent once, on the first update that finds a parent; a
    // watcher made with true never adds one.
    if (!minimiseButtonMade && GetParent() != nullptr) {
        minimiseButtonMade = true;
        auto* minimise = GetParent()->AddChild(std::make_unique<CJButton>(GetParent(), "_"), ::Place::TopRightOverFrame,
                                               nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
        // The button is shifted 20 units left of where the placement put it.
        minimise->MoveTo(minimise->GetRect().left - 20, minimise->GetRect().top);
        CString tip;
        // With the product name this reads "Minimize Caromble" in English.
        tip.Format(kMinimize.GetText().GetText(), kProductName);
        minimise->SetToolTip(tip.GetText());
        minimise->SetCallback(std::make_unique<CMinimiseCallback>());
    }
    // A lost connection unlocks the watcher and enables its buttons again, so the player can
    // confirm once more; the lost flag is cleared so this happens once per loss.
    if (IsInternetConnectionLost()) {
        SetInternetConnectionLost(false);
        locked = false;
        connectedButton->SetEnabled(true);
        helpButton->SetEnabled(true);
    }
    // The completion runs as soon as the shared flag says connected, for example after the setting
    // seeded it, and the early return keeps the rest of this update from touching the watcher.
    if (IsInternetConnected() && !locked) {
        TakeAsConnected();
        return;
    }
    if (errorWindow != nullptr) {
        bool stillChild = false;
        // The error window counts as open while it is still among the children; once it has been
        // removed, the pointer is cleared and the whole dialog closes.
        for (CJWindow* child = GetFrontChild(); child != nullptr; child = child->GetNext()) {
            stillChild = stillChild || child == errorWindow;
        }
        if (stillChild) {
            ActivateChild(errorWindow);
        } else {
            errorWindow = nullptr;
            if (GetParent() != nullptr) {
                (void)GetParent()->Close();
            }
            return;
        }
    }
    // Checked every frame because the completion's enabled state can change while the dialog is
    // open.
    if (GetWinInetClient().IsAvailable() && !locked) {
        MatchConnectedButton();
    }
    CJWindow::Update(seconds);
}

void CConnectWatcher::Notify(CJWindow* child, WindowNotice code) {
    // The setting is written before the lock check, so the box is saved as 1 or 0 even while the
    // watcher is locked.
    if (child == alwaysConnected && (code == WindowNotice::Invoked || code == WindowNotice::Changed)) {
        WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, kAlwaysConnectedKey,
                    alwaysConnected->IsChecked() ? 1 : 0);
    }
    // While locked only Back reaches the handling below; every other notice is dropped, not passed
    // to the base class.
    if (locked && child != backButton) {
        return;
    }
    // With the error window open, or for any notice other than a button press, the base class
    // handles it.
    if (errorWindow != nullptr || code != WindowNotice::Invoked) {
        CJWindow::Notify(child, code);
        return;
    }
    if (child == connectedButton) {
        // The player's confirmation also sets the shared flag, so later watchers and Update treat
        // the connection as made.
        SetInternetConnected(true);
        TakeAsConnected();
    } else if (child == backButton) {
        // Back in the main view closes the dialog; in the help view it only returns to the main
        // view.
        if (!IsHelpView()) {
            if (GetParent() != nullptr) {
                (void)GetParent()->Close();
            }
            return;
        }
        ShowMainView();
    } else if (child == helpButton) {
        // The help view left-aligns the wrapped help text, renames the connected button and swaps
        // the help button for the dial button.
        messageText->SetText(Wrapped(GetFont(), kHelpText.GetText()).GetText());
        messageText->SetAlignment(Justify::Left);
        connectedButton->SetText(kConnected.GetText());
        helpButton->SetEnabled(false);
        helpButton->Show(false, false);
        dialButton->SetEnabled(true);
        dialButton->Show(true, false);
    } else if (child == dialButton) {
        // Without a dial-up connection of the system's own to start, the player is told where to connect.
        if (!platform::CanAutodial()) {
            // The message box is shown on the parent when there is one, else on the watcher
            // itself.
            CJWindow* owner = GetParent() != nullptr ? GetParent() : this;
            owner->ShowMessageBox(kNoDialTitle.GetText().GetText(), kNoDialText.GetText().GetText());
            return;
        }
        (void)GetWinInetClient().Autodial();
    } else {
        CJWindow::Notify(child, code);
    }
}

CConnectDialog::CConnectDialog(CJWindow* parent, const char* title, const char* message,
                               std::unique_ptr<CJCallback> completion)
    : CJDialog(parent, title) {
    // The watcher is made with false, so its first update adds the minimise button to this dialog.
    watcher = AddChild(std::make_unique<CConnectWatcher>(this, message, std::move(completion), false), ::Place::TopLeft,
                       nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    ActivateChild(watcher);
    // The connected button acts as the dialog's default button and Back as its cancel button.
    SetDefaultButton(watcher->GetConnectedButton());
    SetCancelButton(watcher->GetBackButton());
}

CConnectDialog::~CConnectDialog() = default;

void CConnectDialog::SetCompletion(std::unique_ptr<CJCallback> newCompletion) {
    // The watcher is set in the constructor, so it is never null here.
    watcher->SetCompletion(std::move(newCompletion));
}
