// The credits dialog.
#include "shell/menus/CreditsDialog.h"

#include "engine/core/LocalizedString.h"
#include "engine/ui/JButton.h"
#include "engine/ui/WindowToolkit.h"
#include "shell/menus/JCreditsControl.h"

namespace {
const CLocalizedString kCreditsTitle("Credits", "the credits dialog's title");
const CLocalizedString kDone(" DONE ", "closes the credits");
// The panel is 8 by 4 of these blocks of 25 layout units.
constexpr int kBlockUnits = 25;
// Layout units between the panel and the button.
constexpr int kButtonGap = 8;
}  // namespace

CCreditsDialog::CCreditsDialog(CJWindow* parent, const char* fileName) : CJDialog(parent, kCreditsTitle.GetText()) {
    AddCloseButton();
    auto ownedCredits = std::make_unique<CJCreditsControl>(this, fileName);
    // The raw pointer is taken before ownership moves into AddChild, so the sizing below can still
    // reach the control.
    credits = ownedCredits.get();
    // The panel's size follows the font. With a layout unit of 4, a block is 100 and the panel is
    // 800 by 400.
    const int block = LayoutUnitOf(credits->GetFont()) * kBlockUnits;
    credits->SetSize(8 * block, 4 * block);
    credits->SetPanel(true);
    AddChild(std::move(ownedCredits), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    doneButton = AddChild(std::make_unique<CJButton>(this, kDone.GetText()), Place::CenteredBelowPrevious, nullptr,
                          kDefaultGap, kButtonGap, PlaceFlags::None);
    // The Done button starts active and answers both the default and the cancel action.
    ActivateChild(doneButton);
    SetDefaultButton(doneButton);
    SetCancelButton(doneButton);
    SetKeyboardNavigation(false);
}

CCreditsDialog::~CCreditsDialog() = default;

void CCreditsDialog::Notify(CJWindow* child, WindowNotice code) {
    // Only Done's invocation closes the dialog; every other notice goes to the base dialog.
    if (child == doneButton && code == WindowNotice::Invoked) {
        (void)Close();
        return;
    }
    CJDialog::Notify(child, code);
}
