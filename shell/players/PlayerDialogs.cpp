// The player dialogs.
#include "shell/players/PlayerDialogs.h"

#include <memory>

#include "engine/core/LocalizedString.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JEditField.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/WindowToolkit.h"
#include "game/CompositeSprite.h"
#include "game/PlayerShipAI.h"
#include "game/SpriteWindow.h"
#include "game/Stats.h"
#include "shell/menus/NewGameDialog.h"

namespace {

const CLocalizedString kNewPlayer("New Player", "");
const CLocalizedString kName("Name:", "");
const CLocalizedString kSave("Save", "");
const CLocalizedString kCancel("Cancel", "");
const CLocalizedString kSelectPlayer("Select Player", "");

constexpr int kNameWidth = 200;
constexpr int kPlayerButtonWidth = 230;
// Layout units between the preview and the row of "Save" and "Cancel", and above "New Player".
constexpr int kButtonRowGap = 6;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The select dialog

CSelectPlayerDialog::CSelectPlayerDialog(CJWindow* parent, CGameHost* game)
    : CJDialog(parent, kSelectPlayer.GetText()), game(game) {
    AddCloseButton();
    // No stats gives no player buttons, only "New Player".
    CStats* stats = GetStats();
    const uint32_t count = stats != nullptr ? stats->GetPlayerCount() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Buttons are added in player order, so a button's index in playerButtons is the player
        // index used by ChoosePlayer.
        auto ownedButton = std::make_unique<CJButton>(this, stats->GetPlayer(i)->name);
        auto* button = ownedButton.get();
        button->SetWidth(kPlayerButtonWidth);
        // First button at the top left, each later one below the one before.
        AddChild(std::move(ownedButton), i == 0 ? Place::TopLeft : Place::BelowPrevious, nullptr, kDefaultGap,
                 kDefaultGap, PlaceFlags::None);
        playerButtons.push_back(button);
    }
    newPlayerButton = AddChild(std::make_unique<CJButton>(this, kNewPlayer.GetText()), Place::CenteredBelowPrevious,
                               nullptr, 0, kButtonRowGap, PlaceFlags::None);
    // At kMaxPlayers players "New Player" is disabled.
    newPlayerButton->SetEnabled(count < kMaxPlayers);
    if (count > 0) {
        const uint32_t current = stats->GetCurrentPlayerIndex();
        // Current index out of range falls back to the last player: with 3 players and a current
        // index of 5, the third button is chosen.
        CJButton* chosen = playerButtons[current < count ? current : count - 1];
        SetDefaultButton(chosen);
        ActivateChild(chosen);
    }
    // Escape acts as the close button.
    SetCancelButton(GetCloseButton());
    // The focused player shows its focus rectangle at once.
    SetKeyboardNavigation(true);
}

CSelectPlayerDialog::~CSelectPlayerDialog() = default;

void CSelectPlayerDialog::Notify(CJWindow* child, WindowNotice code) {
    if (code == WindowNotice::Invoked && child != nullptr) {
        // No record is given, so the new dialog makes its own and returns here through a new
        // select dialog.
        if (child == newPlayerButton) {
            // This dialog is gone after the switch: nothing of it is touched from here.
            SwitchTo(std::make_unique<CNewPlayerDialog>(this, game, kNewPlayer.GetText(), nullptr), Place::Centered);
            return;
        }
        // Linear search over the buttons; a child that is no player button falls to the base
        // Notify.
        for (size_t i = 0; i < playerButtons.size(); ++i) {
            if (child == playerButtons[i]) {
                ChoosePlayer(static_cast<uint32_t>(i));
                return;
            }
        }
    }
    CJDialog::Notify(child, code);
}

void CSelectPlayerDialog::ChoosePlayer(uint32_t index) {
    CStats* stats = GetStats();
    // Index is checked again because the players may have changed since the buttons were built.
    if (stats == nullptr || index >= stats->GetPlayerCount()) {
        return;
    }
    stats->SetCurrentPlayer(index);
    // Player with a suspended game goes to the resume dialog, any other to the new-game dialog.
    if (stats->GetPlayer(index)->GetSuspendedGame() != nullptr) {
        OpenSubDialog(std::make_unique<CResumeGameDialog>(this, game), Place::Centered);
    } else {
        OpenSubDialog(std::make_unique<CNewGameDialog>(this, game), Place::Centered);
    }
}

// ---------------------------------------------------------------------------------------------
// The player dialog

CNewPlayerDialog::CNewPlayerDialog(CJWindow* parent, CGameHost* game, const char* title, CPlayerStats* edited)
    : CJDialog(parent, title), record(edited), game(game) {
    // New player: the record is made, reset, named "New Player" and owned by newRecord until
    // saved.
    if (record == nullptr) {
        newRecord = std::make_unique<CPlayerStats>();
        record = newRecord.get();
        record->ResetProperties();
        record->name = kNewPlayer.GetText();
        returnToSelect = true;
    }
    // Stored style is held in range before it is used for the preview and the arrows.
    style = static_cast<int32_t>(CPlayerStats::ShipStyleInRange(record->shipStyle));

    nameLabel = AddChild(std::make_unique<CJStaticText>(this, kName.GetText()), Place::TopLeft, nullptr, kDefaultGap,
                         kDefaultGap, PlaceFlags::None);
    auto ownedNameField = std::make_unique<CJEditField>(this, record->name.GetText());
    nameField = ownedNameField.get();
    nameField->SetWidth(kNameWidth);
    AddChild(std::move(ownedNameField), Place::RightOfPreviousCentered, nullptr, kDefaultGap, kDefaultGap,
             PlaceFlags::None);

    preview = AddChild(std::make_unique<SpriteWindow>(this, MakeShip(style)), Place::CenteredBelowPrevious, nullptr,
                       kDefaultGap, kDefaultGap, PlaceFlags::None);
    // Rectangle is taken after placement so both arrows can be bottom-aligned with the preview.
    const CRect shown = preview->GetRect();
    nextStyleButton = AddChild(std::make_unique<CJButton>(this, ">"), Place::RightOf, preview, kDefaultGap, kDefaultGap,
                               PlaceFlags::None);
    nextStyleButton->SetY(shown.bottom - nextStyleButton->GetHeight());
    previousStyleButton = AddChild(std::make_unique<CJButton>(this, "<"), Place::LeftOf, preview, kDefaultGap,
                                   kDefaultGap, PlaceFlags::None);
    previousStyleButton->SetY(shown.bottom - previousStyleButton->GetHeight());

    // Save goes under the preview, Cancel to its right, then both are arranged as one row.
    saveButton = AddChild(std::make_unique<CJButton>(this, kSave.GetText()), Place::Below, preview, 0, kButtonRowGap,
                          PlaceFlags::None);
    cancelButton = AddChild(std::make_unique<CJButton>(this, kCancel.GetText()), Place::RightOfPrevious, nullptr,
                            kDefaultGap, kDefaultGap, PlaceFlags::None);
    ArrangeButtonRow(saveButton, cancelButton, 0);

    // Name field has the focus, with Enter saving and Escape cancelling.
    ActivateChild(nameField);
    SetDefaultButton(saveButton);
    SetCancelButton(cancelButton);
}

CNewPlayerDialog::~CNewPlayerDialog() = default;

std::unique_ptr<CSprite> CNewPlayerDialog::MakeShip(int32_t shipStyle) {
    auto ship = std::make_unique<CCompositeSprite>();
    (void)ship->AddAI(std::make_unique<CPlayerShipAI>(ship.get(), nullptr, static_cast<uint32_t>(shipStyle)));
    return ship;
}

void CNewPlayerDialog::ChangeStyle(int32_t step) {
    style += step;
    // Style wraps both ways: stepping past the last style gives 0, stepping below 0 gives
    // kShipStyleCount - 1.
    if (style >= CPlayerStats::kShipStyleCount) {
        style = 0;
    } else if (style < 0) {
        style = CPlayerStats::kShipStyleCount - 1;
    }
    std::unique_ptr<CSprite> ship = MakeShip(style);
    // New ship's AI runs once with 0 seconds before the preview takes the sprite.
    ship->GetAI()->Update(ship.get(), 0);
    preview->SetSprite(std::move(ship));
}

void CNewPlayerDialog::Save() {
    // Name and style reach the record before the stats check, so an existing player's record
    // changes even when no stats exist to save it.
    record->name = nameField->GetText();
    record->shipStyle = static_cast<uint32_t>(style);
    CStats* stats = GetStats();
    if (stats == nullptr) {
        return;
    }
    if (newRecord != nullptr) {
        // Ownership passes to the stats; record is cleared because newRecord is now empty.
        stats->AddPlayer(std::move(newRecord));
        record = nullptr;
    }
    (void)stats->SaveStatsInBackground();
}

void CNewPlayerDialog::Leave() {
    // New player returns to a freshly built select dialog, whose buttons then include the player
    // just added.
    if (returnToSelect) {
        // This dialog is deleted by the switch.
        SwitchTo(std::make_unique<CSelectPlayerDialog>(this, game), Place::Centered);
        return;
    }
    (void)Close();
}

void CNewPlayerDialog::Notify(CJWindow* child, WindowNotice code) {
    if (code == WindowNotice::Invoked && child != nullptr) {
        if (child == nextStyleButton || child == previousStyleButton) {
            ChangeStyle(child == nextStyleButton ? 1 : -1);
            return;
        }
        // Save runs before Leave because Leave closes or replaces this dialog.
        if (child == saveButton) {
            Save();
            Leave();
            return;
        }
        // Cancel leaves the same way as Save but writes nothing; an unsaved new record is deleted
        // with the dialog.
        if (child == cancelButton) {
            Leave();
            return;
        }
    }
    CJDialog::Notify(child, code);
}
