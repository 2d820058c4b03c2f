// The options menu.
#include "shell/options/OptionsDialog.h"

#include <cstring>
#include <memory>

#include "engine/core/LocalizedString.h"
#include "engine/core/Processes.h"
#include "engine/core/SystemHelpers.h"
#include "engine/input/PlayerControls.h"
#include "engine/ui/JButton.h"
#include "shell/GameHost.h"
#include "shell/menus/CreditsDialog.h"
#include "shell/online/UpdateCheck.h"
#include "shell/online/VersionCheck.h"
#include "shell/options/ControlsDialog.h"
#include "shell/options/SoundOptions.h"
#include "shell/options/VideoOptions.h"

namespace {

const CLocalizedString kTitle("Options", "options dialog title");
const CLocalizedString kConfigureSound("Configure &Sound", "options");
const CLocalizedString kConfigureVideo("Configure &Video", "options");
const CLocalizedString kConfigureControls("Configure &Controls", "options");
const CLocalizedString kHelp("&Help", "options");
const CLocalizedString kShowDemo("Sho&w Demo", "options");
const CLocalizedString kCheckWeb("Check Web For &Updates", "options");
const CLocalizedString kCredits("&Credits", "options");
const CLocalizedString kAbout("&About", "options: followed by the product name");
const CLocalizedString kDone("&Done", "options");

}  // namespace

COptionsDialog::COptionsDialog(CJWindow* parent, CGameHost* game) : CJDialog(parent, kTitle.GetText()), game(game) {
    // Each call places one button below the previously added one, so the order of the calls is the
    // order of the menu, top to bottom.
    const auto add = [this](const char* text) {
        auto* button = AddChild(std::make_unique<CJButton>(this, text), Place::BelowPrevious, nullptr, kDefaultGap,
                                kDefaultGap, PlaceFlags::None);
        return button;
    };
    soundButton = add(kConfigureSound);
    videoButton = add(kConfigureVideo);
    controlsButton = add(kConfigureControls);
    helpButton = add(kHelp);
    // A demo never starts from a paused game.
    if (game == nullptr || !game->IsPlaying()) {
        // Left null otherwise; GetButton skips it, and Notify's null-child check keeps a null
        // child from matching it.
        demoButton = add(kShowDemo);
    }
    updatesButton = add(kCheckWeb);
    creditsButton = add(kCredits);
    CString product;
    GetProductName(&product);
    CString about;
    // The button text is the localized About text, a space and the product name, so GetButton must
    // be given that full text to find this button.
    about.Format("%s %s", kAbout.GetText().GetText(), product.GetText());
    aboutButton = add(about.GetText());
    // Runs once the whole column is added and before Done.
    EqualizeWidths(soundButton, aboutButton);
    doneButton = AddChild(std::make_unique<CJButton>(this, kDone), Place::CenteredBelowPrevious, nullptr, 6,
                          kDefaultGap, PlaceFlags::None);
    // Done starts focused and also stands for the default and the cancel action.
    ActivateChild(doneButton);
    SetDefaultButton(doneButton);
    SetCancelButton(doneButton);
}

COptionsDialog::~COptionsDialog() = default;

// Compares whole texts exactly, access-key ampersands included; returns the first match, or null
// when nothing matches or the demo button was never built.
CJButton* COptionsDialog::GetButton(const char* text) const {
    for (CJButton* button : {soundButton, videoButton, controlsButton, helpButton, demoButton, updatesButton,
                             creditsButton, aboutButton, doneButton}) {
        if (button != nullptr && std::strcmp(button->GetText(), text) == 0) {
            return button;
        }
    }
    return nullptr;
}

void COptionsDialog::Notify(CJWindow* child, WindowNotice code) {
    // Notices other than Invoked go to the base dialog; so does a null child, which would
    // otherwise compare equal to a missing demo button.
    if (code != WindowNotice::Invoked || child == nullptr) {
        CJDialog::Notify(child, code);
        return;
    }
    if (child == soundButton) {
        OpenSubDialog(std::make_unique<CSoundOptionsDialog>(nullptr), Place::Centered);
    } else if (child == videoButton) {
        OpenSubDialog(std::make_unique<CGameVideoOptionsDialog>(nullptr, game), Place::Centered);
    } else if (child == controlsButton) {
        // Without a game the controls dialog is built with null controls; with one it edits player
        // 1's set.
        OpenSubDialog(std::make_unique<CControlsDialog>(
                          nullptr, game != nullptr ? game->GetPlayerControls(PlayerIndex::First) : nullptr),
                      Place::Centered);
    } else if (child == helpButton) {
        // Nothing is reported when the file cannot be opened.
        (void)OpenWithShell("readme.htm");
    } else if (child == demoButton) {
        // Closing deletes this dialog at once; the demo starts from the menu it hands back.
        CGameHost* host = game;
        (void)Close();
        // With no game there is nothing to start a demo from; the dialog is closed either way.
        if (host != nullptr) {
            host->ShowDemo();
        }
    } else if (child == updatesButton) {
        // This dialog is passed in rather than a new dialog being opened here.
        OpenUpdateCheck(this);
    } else if (child == creditsButton) {
        // The credits dialog is given the file name Credits.txt.
        OpenSubDialog(std::make_unique<CCreditsDialog>(nullptr, "Credits.txt"), Place::Centered);
    } else if (child == aboutButton) {
        OpenSubDialog(std::make_unique<CVersionCheckDialog>(nullptr, false), Place::Centered);
    } else if (child == doneButton) {
        (void)Close();
    } else {
        // Any other invoked child goes to the base dialog.
        CJDialog::Notify(child, code);
    }
}
