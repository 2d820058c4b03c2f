// The player dialogs.
#include "shell/PlayerDialogs.h"

#include "engine/core/LocalizedString.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JEditField.h"
#include "engine/ui/JStaticText.h"
#include "game/Stats.h"

namespace {
// Default name put into a record the dialog creates, so the edit field starts with it.
const CLocalizedString kNewPlayerName("New Player", "");
const CLocalizedString kName("Name:", "");
const CLocalizedString kSave("Save", "");
const CLocalizedString kCancel("Cancel", "");
// Fixed width of the name edit field.
constexpr int kNameWidth = 200;
}  // namespace

CSelectPlayerDialog::CSelectPlayerDialog(CJWindow* parent) : CJDialog(parent, "Select Player") {
    SetRect(CRect{0, 0, 400, 300});
    AddCloseButton();
}

CSelectPlayerDialog::~CSelectPlayerDialog() = default;

void CSelectPlayerDialog::Notify(CJWindow* child, int code) { CJDialog::Notify(child, code); }

CNewPlayerDialog::CNewPlayerDialog(CJWindow* parent, const char* title, CPlayerStats* player)
    : CJDialog(parent, title), record(player) {
    // With no record given, the dialog makes its own, resets it to property defaults and names it.
    // newRecord marks that the destructor must delete it unless Save hands it to the statistics
    // first.
    if (record == nullptr) {
        record = new CPlayerStats();
        record->ResetProperties();
        record->name = kNewPlayerName.GetText();
        newRecord = true;
    }
    AddChild(new CJStaticText(this, kName.GetText()), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap,
             PlaceFlags::None);
    // The field starts with the record's current name, so editing an existing player shows that
    // player's name.
    nameField = new CJEditField(this, record->name.GetText());
    nameField->SetWidth(kNameWidth);
    AddChild(nameField, Place::RightOfPreviousCentered, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    saveButton = new CJButton(this, kSave.GetText());
    AddChild(saveButton, Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    cancelButton = new CJButton(this, kCancel.GetText());
    AddChild(cancelButton, Place::RightOfPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    // Lines up Save and Cancel as one row after both are placed.
    ArrangeButtonRow(saveButton, cancelButton, 0);
    ActivateChild(nameField);
    SetDefaultButton(saveButton);
    SetCancelButton(cancelButton);
}

// A record that was passed in, or one already handed to the statistics, is not deleted here.
CNewPlayerDialog::~CNewPlayerDialog() {
    if (newRecord) {
        delete record;
    }
}

void CNewPlayerDialog::Notify(CJWindow* child, int code) {
    // Only command notifications from Save or Cancel are handled here; everything else goes to the
    // base dialog.
    if (code != kNotifyCommand || (child != saveButton && child != cancelButton)) {
        CJDialog::Notify(child, code);
        return;
    }
    if (child == saveButton) {
        // The record's name is set before saving. An existing record is renamed in place even when
        // there are no statistics.
        record->name = nameField->GetText();
        if (CStats* stats = GetStats()) {
            // A new record is added once. Clearing newRecord passes ownership to the statistics,
            // so the destructor does not delete it. If GetStats gives null, the record stays with
            // the dialog and is deleted with it.
            if (newRecord) {
                stats->AddPlayer(record);
                newRecord = false;
            }
            (void)stats->SaveStats();
        }
    }
    (void)Close();
}
