// The player selection and player dialogs on a built set, driven by the mouse and keys: the guest
// alone, players created (name typed, style by the arrows), cancelled and edited, thirteen players,
// and the dialogs each choice leads to.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graphics/Sequence.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JEditField.h"
#include "engine/ui/WindowToolkit.h"
#include "game/CompositeSprite.h"
#include "game/PlayerShipAI.h"
#include "game/Playfield.h"
#include "game/SpriteWindow.h"
#include "game/Stats.h"
#include "shell/menus/NewGameDialog.h"
#include "tests/shell/players/PlayerDialogsDriver.h"

namespace {

class PlayerDialogsTest : public PlayerDialogsDriver {
protected:
    // The player dialog for a new player, from a fresh selection.
    CNewPlayerDialog* OpenNewPlayer() {
        CSelectPlayerDialog* select = OpenSelectPlayer();
        if (select == nullptr) {
            return nullptr;
        }
        Click(select->GetNewPlayerButton());
        return Front<CNewPlayerDialog>();
    }
    // The player dialog over an existing record, as the statistics open it.
    CNewPlayerDialog* OpenEditor(CPlayerStats* record) {
        auto* editor = game->GetRootWindow()->AddChildFront(
            std::make_unique<CNewPlayerDialog>(nullptr, nullptr, "Edit Player", record), Place::Centered, nullptr,
            kDefaultGap, kDefaultGap, PlaceFlags::None);
        Frames(2);
        return editor;
    }
};

std::unique_ptr<CPlayerStats> NewPlayer(const char* name) {
    auto player = std::make_unique<CPlayerStats>();
    player->ResetProperties();
    player->name = name;
    return player;
}

TEST_F(PlayerDialogsTest, TheGuestAloneHasOneButtonWithTheFocusAndLeadsToANewGame) {
    Start();
    CSelectPlayerDialog* select = OpenSelectPlayer();
    ASSERT_NE(select, nullptr);
    EXPECT_STREQ(select->GetText(), "Select Player");
    ASSERT_EQ(select->GetPlayerButtons().size(), 1u);
    CJButton* guest = select->GetPlayerButtons()[0];
    EXPECT_STREQ(guest->GetText(), "Anonymous Guest");
    EXPECT_EQ(guest->GetWidth(), 230);
    EXPECT_TRUE(select->GetNewPlayerButton()->IsEnabled());
    EXPECT_EQ(select->GetDefaultButton(), guest);
    EXPECT_TRUE(guest->HasFocus());
    EXPECT_TRUE(IsKeyboardNavigation());
    EXPECT_EQ(select->GetCancelButton(), select->GetCloseButton());
    // The menu is kept, hidden, behind the selection.
    EXPECT_EQ(select->GetReplacedWindow(), GetOpenMainMenu());

    Click(guest);
    auto* options = Front<CNewGameDialog>();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(game->IsSceneHidden());
    // Closing the options brings the selection back and shows the scene again.
    Click(options->GetCloseButton());
    EXPECT_FALSE(game->IsSceneHidden());
    select = Front<CSelectPlayerDialog>();
    ASSERT_NE(select, nullptr);
    // Escape closes the selection and the menu comes back.
    Key(TypedKey::Escape);
    EXPECT_NE(Front<CMainMenuDialog>(), nullptr);
    EXPECT_EQ(game->GetRootWindow()->CountChildren(), 1);
}

// The "Sequences" entry of a ship style's hull.
CSequence* HullOf(int style) {
    CSequenceResourceList& sequences = GetSequenceList();
    return sequences.GetSequence(sequences.FindOrFail("TX Ship", -1) + style);
}

// The hull a ship sprite shows.
CSequence* HullShown(CSprite* sprite) {
    auto* ship = dynamic_cast<CCompositeSprite*>(sprite);
    return ship != nullptr ? ship->GetPart(CPlayerShipAI::kHull)->sequencePosition.GetSequence() : nullptr;
}

CSequence* PreviewHull(const CNewPlayerDialog* dialog) { return HullShown(dialog->GetPreview()->GetSprite()); }

TEST_F(PlayerDialogsTest, ANewPlayerIsNamedStyledAndSavedBeforeTheGuest) {
    Start();
    CNewPlayerDialog* entry = OpenNewPlayer();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetText(), "New Player");
    EXPECT_STREQ(entry->GetNameField()->GetText(), "New Player");
    EXPECT_TRUE(entry->GetNameField()->HasFocus());
    EXPECT_EQ(entry->GetShipStyle(), 1);
    EXPECT_EQ(PreviewHull(entry), HullOf(1));
    EXPECT_STREQ(entry->GetDefaultButton()->GetText(), "Save");
    EXPECT_STREQ(entry->GetCancelButton()->GetText(), "Cancel");
    // The arrows stand beside the preview, their bottoms on its bottom.
    const CRect preview = entry->GetPreview()->GetAbsoluteRect();
    EXPECT_EQ(entry->GetNextStyleButton()->GetAbsoluteRect().bottom, preview.bottom);
    EXPECT_EQ(entry->GetPreviousStyleButton()->GetAbsoluteRect().bottom, preview.bottom);
    EXPECT_GT(preview.Width(), 0);
    const uint64_t before = Brightness(preview);

    Key(TypedKey::SelectAll);
    Type("Ada");
    EXPECT_STREQ(entry->GetNameField()->GetText(), "Ada");
    for (int i = 0; i < 3; ++i) {
        Click(entry->GetNextStyleButton());
    }
    EXPECT_EQ(entry->GetShipStyle(), 4);
    EXPECT_EQ(PreviewHull(entry), HullOf(4));
    EXPECT_NE(Brightness(entry->GetPreview()->GetAbsoluteRect()), before);

    Click(entry->GetDefaultButton());
    CSelectPlayerDialog* select = Front<CSelectPlayerDialog>();
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->GetPlayerButtons().size(), 2u);
    EXPECT_STREQ(select->GetPlayerButtons()[0]->GetText(), "Ada");
    EXPECT_STREQ(select->GetPlayerButtons()[1]->GetText(), "Anonymous Guest");
    EXPECT_EQ(select->GetDefaultButton(), select->GetPlayerButtons()[0]);
    EXPECT_TRUE(select->GetPlayerButtons()[0]->HasFocus());
    EXPECT_EQ(GetStats()->GetCurrentPlayerIndex(), 0u);
    // The menu is still kept behind the fresh selection.
    EXPECT_NE(GetOpenMainMenu(), nullptr);
    EXPECT_EQ(select->GetReplacedWindow(), GetOpenMainMenu());

    const auto stored = StoredStats();
    ASSERT_EQ(stored->GetPlayerCount(), 2u);
    EXPECT_STREQ(stored->GetPlayer(0)->name.GetText(), "Ada");
    EXPECT_EQ(stored->GetPlayer(0)->shipStyle, 4u);
    EXPECT_EQ(stored->GetCurrentPlayerIndex(), 0u);

    // Enter on the focused player goes on to the options; the game's ship then has the style.
    Key(TypedKey::Enter);
    auto* options = Front<CNewGameDialog>();
    ASSERT_NE(options, nullptr);
    Click(options->GetDifficultyButton(Difficulty::Hard));
    Click(options->GetStartButtons()[0]);
    ASSERT_TRUE(game->IsPlaying());
    EXPECT_EQ(game->GetPlayfield()->GetDifficulty(), 2u);
    EXPECT_EQ(HullShown(game->GetPlayfield()->ship.GetHead()), HullOf(4));
}

TEST_F(PlayerDialogsTest, TheArrowsWrapAndCancelLeavesThePlayersAsTheyWere) {
    Start();
    CNewPlayerDialog* entry = OpenNewPlayer();
    ASSERT_NE(entry, nullptr);
    for (int i = 0; i < 6; ++i) {
        Click(entry->GetNextStyleButton());
    }
    EXPECT_EQ(entry->GetShipStyle(), 1);
    Click(entry->GetPreviousStyleButton());
    EXPECT_EQ(entry->GetShipStyle(), 0);
    Click(entry->GetPreviousStyleButton());
    EXPECT_EQ(entry->GetShipStyle(), 5);
    EXPECT_EQ(PreviewHull(entry), HullOf(5));
    Type("Zed");

    // Escape is the cancel button: back to a selection with the same players, nothing saved.
    Key(TypedKey::Escape);
    CSelectPlayerDialog* select = Front<CSelectPlayerDialog>();
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->GetPlayerButtons().size(), 1u);
    EXPECT_EQ(GetStats()->GetPlayerCount(), 1u);
    EXPECT_EQ(StoredStats()->GetPlayerCount(), 1u);
    // The "Cancel" button does the same.
    Click(select->GetNewPlayerButton());
    entry = Front<CNewPlayerDialog>();
    ASSERT_NE(entry, nullptr);
    Click(entry->GetCancelButton());
    ASSERT_NE(Front<CSelectPlayerDialog>(), nullptr);
    EXPECT_EQ(GetStats()->GetPlayerCount(), 1u);
}

TEST_F(PlayerDialogsTest, EditingAPlayerRenamesItKeepsTheRecordAndReturnsToNoSelection) {
    Start();
    CStats* stats = GetStats();
    stats->AddPlayer(NewPlayer("Ada"));
    // A style no ship has, as a damaged file could hold before it was read.
    stats->GetPlayer(0)->shipStyle = 9;
    CPlayerStats* ada = stats->GetPlayer(0);
    CNewPlayerDialog* edit = OpenEditor(ada);
    EXPECT_STREQ(edit->GetText(), "Edit Player");
    EXPECT_STREQ(edit->GetNameField()->GetText(), "Ada");
    EXPECT_EQ(edit->GetShipStyle(), 5);
    EXPECT_EQ(PreviewHull(edit), HullOf(5));
    Click(edit->GetNextStyleButton());
    EXPECT_EQ(edit->GetShipStyle(), 0);
    // The arrow took the focus: the name field is clicked before typing.
    Click(edit->GetNameField());
    Key(TypedKey::SelectAll);
    Type("Bea");
    Key(TypedKey::Enter);
    // Closed, with no selection in its place; the same record renamed and written.
    EXPECT_EQ(Front<CNewPlayerDialog>(), nullptr);
    EXPECT_EQ(Front<CSelectPlayerDialog>(), nullptr);
    EXPECT_NE(Front<CMainMenuDialog>(), nullptr);
    ASSERT_EQ(stats->GetPlayerCount(), 2u);
    EXPECT_EQ(stats->GetPlayer(0), ada);
    EXPECT_STREQ(ada->name.GetText(), "Bea");
    EXPECT_EQ(ada->shipStyle, 0u);
    const auto stored = StoredStats();
    ASSERT_EQ(stored->GetPlayerCount(), 2u);
    EXPECT_STREQ(stored->GetPlayer(0)->name.GetText(), "Bea");

    // Cancelled, the record is kept as it was; saved, an empty name is taken as typed.
    for (TypedKey leave : {TypedKey::Escape, TypedKey::Enter}) {
        ASSERT_NE(OpenEditor(ada), nullptr);
        Key(TypedKey::SelectAll);
        Key(TypedKey::Backspace);
        Key(leave);
        EXPECT_EQ(Front<CNewPlayerDialog>(), nullptr);
        EXPECT_EQ(stats->GetPlayer(0), ada);
    }
    EXPECT_STREQ(ada->name.GetText(), "");
    EXPECT_STREQ(StoredStats()->GetPlayer(0)->name.GetText(), "");
}

TEST_F(PlayerDialogsTest, ThirteenPlayersDisableNewPlayer) {
    Start();
    CStats* stats = GetStats();
    for (int i = 0; i < 11; ++i) {
        stats->AddPlayer(NewPlayer(("P" + std::to_string(i)).c_str()));
    }
    CSelectPlayerDialog* select = OpenSelectPlayer();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->GetPlayerButtons().size(), 12u);
    EXPECT_TRUE(select->GetNewPlayerButton()->IsEnabled());
    // The last added is current: its button has the focus, and the buttons stand in player order.
    EXPECT_EQ(select->GetDefaultButton(), select->GetPlayerButtons()[10]);
    for (size_t i = 1; i < select->GetPlayerButtons().size(); ++i) {
        EXPECT_GT(select->GetPlayerButtons()[i]->GetRect().top, select->GetPlayerButtons()[i - 1]->GetRect().top);
    }
    Key(TypedKey::Escape);

    stats->AddPlayer(NewPlayer("P11"));
    select = OpenSelectPlayer();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->GetPlayerButtons().size(), 13u);
    EXPECT_FALSE(select->GetNewPlayerButton()->IsEnabled());
    Click(select->GetNewPlayerButton());
    EXPECT_EQ(Front<CSelectPlayerDialog>(), select);
    EXPECT_EQ(stats->GetPlayerCount(), 13u);
}

TEST_F(PlayerDialogsTest, APlayerWithASuspendedGameGetsTheResumeDialogAndItsCancelComesBack) {
    Start();
    CStats* stats = GetStats();
    stats->AddPlayer(NewPlayer("Ada"));
    stats->SetCurrentPlayer(1);
    stats->GetCurrentGame()->pointsScored = 77;
    stats->SuspendCurrentGame(1, 2);
    stats->SetCurrentPlayer(0);
    CSelectPlayerDialog* select = OpenSelectPlayer();
    ASSERT_NE(select, nullptr);
    // Ada has no suspended game: the options.
    Click(select->GetPlayerButtons()[0]);
    auto* options = Front<CNewGameDialog>();
    ASSERT_NE(options, nullptr);
    Key(TypedKey::Escape);
    select = Front<CSelectPlayerDialog>();
    ASSERT_NE(select, nullptr);
    // The guest has one: the resume dialog, and its "&Cancel" brings the selection back.
    Click(select->GetPlayerButtons()[1]);
    EXPECT_EQ(stats->GetCurrentPlayerIndex(), 1u);
    auto* resume = Front<CResumeGameDialog>();
    ASSERT_NE(resume, nullptr);
    EXPECT_STREQ(resume->GetText(), "Resume Game");
    EXPECT_EQ(resume->GetDefaultButton(), resume->GetResumeButton());
    EXPECT_TRUE(resume->GetResumeButton()->HasFocus());
    Click(resume->GetCancelButton());
    EXPECT_EQ(Front<CSelectPlayerDialog>(), select);
    EXPECT_TRUE(select->IsShown());
    EXPECT_NE(stats->GetPlayer(1)->GetSuspendedGame(), nullptr);
    EXPECT_FALSE(game->IsPlaying());
}

}  // namespace
