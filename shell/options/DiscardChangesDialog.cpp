// The discard question: " &Yes " puts the bindings back and closes the controls dialog.
#include "shell/options/DiscardChangesDialog.h"

#include "engine/core/LocalizedString.h"
#include "engine/input/PlayerControls.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JStaticText.h"

namespace {
const CLocalizedString kQuestion("Do you really want to lose your changes?", "");
const CLocalizedString kYes(" &Yes ", "");
const CLocalizedString kNo(" &No ", "");
}  // namespace

CDiscardChangesDialog::CDiscardChangesDialog(CJWindow* parent, CJWindow* controlsDialog, CPlayerControls* controls)
    : CJDialog(parent, ""), owner(controlsDialog), controls(controls) {
    AddChild(std::make_unique<CJStaticText>(this, kQuestion.GetText()), Place::TopLeft, nullptr, kDefaultGap,
             kDefaultGap, PlaceFlags::None);
    yesButton = AddChild(std::make_unique<CJButton>(this, kYes.GetText()), Place::CenteredBelowPrevious, nullptr,
                         kDefaultGap, kDefaultGap, PlaceFlags::None);
    yesButton->SetX(yesButton->GetRect().left - yesButton->GetWidth() / 2 + 2 * GetLayoutUnit());
    noButton = AddChild(std::make_unique<CJButton>(this, kNo.GetText()), Place::RightOfPrevious, nullptr, kDefaultGap,
                        kDefaultGap, PlaceFlags::None);
    ActivateChild(noButton);
    SetDefaultButton(noButton);
    SetCancelButton(noButton);
}

CDiscardChangesDialog::~CDiscardChangesDialog() = default;

void CDiscardChangesDialog::Notify(CJWindow* child, WindowNotice code) {
    if (code != WindowNotice::Invoked) {
        return;
    }
    if (child == noButton) {
        (void)Close();
    } else if (child == yesButton) {
        // The box is gone after its close: what the answer needs is taken first, and the controls
        // dialog is reached only through the watch.
        CJWindowWatch dialog(owner.Get());
        CPlayerControls* changed = dialog ? controls : nullptr;
        (void)Close();
        if (changed != nullptr) {
            changed->RevertToSnapshot();
        }
        if (dialog) {
            dialog.Get()->DeleteSelf();
        }
    }
}
