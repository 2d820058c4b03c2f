// The new-game and resume dialogs on a built set, driven by the mouse and keys: a new game at each
// difficulty, the start buttons of the checkpoints with the locked ones dimmed, the remembered
// start, and a suspended game resumed at its round and score.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/ui/JButton.h"
#include "engine/ui/JMessageWindow.h"
#include "engine/ui/JStaticText.h"
#include "game/Playfield.h"
#include "game/RoundSet.h"
#include "game/Stats.h"
#include "shell/menus/NewGameDialog.h"
#include "tests/shell/players/PlayerDialogsDriver.h"

namespace {

class NewGameDialogTest : public PlayerDialogsDriver {
protected:
    // The options of the current player, through the selection.
    CNewGameDialog* OpenOptions() {
        CSelectPlayerDialog* select = OpenSelectPlayer();
        if (select == nullptr) {
            return nullptr;
        }
        Click(select->GetPlayerButtons()[GetStats()->GetCurrentPlayerIndex()]);
        return Front<CNewGameDialog>();
    }

    // After a start: the game plays with no window open, the menu gone and the scene shown.
    void ExpectPlayingAlone() {
        EXPECT_TRUE(game->IsPlaying());
        EXPECT_FALSE(game->GetRootWindow()->HasChildren());
        EXPECT_EQ(GetOpenMainMenu(), nullptr);
        EXPECT_FALSE(game->IsSceneHidden());
    }
};

TEST_F(NewGameDialogTest, ANewGameStartsAtEachDifficulty) {
    struct Case {
        uint32_t lastSelected;  // the player's remembered difficulty
        int clicked;            // the button clicked; -1 for none
        uint32_t played;
    };
    const Case cases[] = {{1, 0, 0}, {0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {3, -1, 3}, {5, -1, 1}};
    Start();
    CPlayerStats* guest = GetStats()->GetCurrentPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "remembered " << c.lastSelected << ", clicked " << c.clicked);
        guest->lastSelectedDifficulty = c.lastSelected;
        CNewGameDialog* options = OpenOptions();
        ASSERT_NE(options, nullptr);
        for (uint32_t d = 0; d < kDifficultyCount; ++d) {
            EXPECT_EQ(options->GetDifficultyButton(DifficultyFromStored(d))->IsChecked(), d == c.lastSelected) << d;
        }
        if (c.clicked >= 0) {
            Click(options->GetDifficultyButton(DifficultyFromStored(static_cast<uint32_t>(c.clicked))));
            for (uint32_t d = 0; d < kDifficultyCount; ++d) {
                EXPECT_EQ(options->GetDifficultyButton(DifficultyFromStored(d))->IsChecked(),
                          static_cast<int>(d) == c.clicked)
                    << d;
            }
        }
        Click(options->GetStartButtons()[0]);
        ExpectPlayingAlone();
        EXPECT_EQ(game->GetPlayfield()->GetDifficulty(), c.played);
        EXPECT_EQ(game->GetPlayfield()->GetRound(), 0u);
        EXPECT_EQ(GetStats()->GetCurrentGame()->levelOfDifficulty, c.played);
        EXPECT_EQ(guest->lastSelectedDifficulty, c.played);
        EXPECT_EQ(guest->lastSelectedRoundSet, 0u);
        EXPECT_EQ(guest->lastSelectedCheckPoint, 0u);
        game->GoToMainMenu();
        Frames(2);
    }
    // The choice reaches "Stats.dat" with the next write.
    ASSERT_TRUE(GetStats()->SaveStats());
    EXPECT_EQ(StoredStats()->GetCurrentPlayer()->lastSelectedDifficulty, 1u);
}

TEST_F(NewGameDialogTest, ANewPlayerCanStartOnlyFromTheFirstCheckpoint) {
    Start();
    CNewGameDialog* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_STREQ(options->GetText(), "New Game Options");
    // First drawn, the dialog stands at y 32.
    EXPECT_EQ(options->GetRect().top, 32);
    const auto& buttons = options->GetStartButtons();
    ASSERT_EQ(buttons.size(), 5u);
    const char* const labels[] = {"1-1", "1-3", "2-1", "2-2", "2-4"};
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_STREQ(buttons[i]->GetLabel().GetText(), labels[i]);
        EXPECT_STREQ(buttons[i]->GetText(), "");
        EXPECT_TRUE(buttons[i]->GetToolTipText().IsEmpty());
        EXPECT_EQ(buttons[i]->IsDimmedLook(), i != 0) << labels[i];
        ASSERT_NE(buttons[i]->GetPicture(), nullptr);
        EXPECT_EQ(buttons[i]->GetPicture()->GetWidth(), 120);
    }
    // One row per set; the second set's first button one place to the right.
    const CRect first = buttons[0]->GetRect();
    EXPECT_EQ(buttons[1]->GetRect().top, first.top);
    EXPECT_EQ(buttons[1]->GetRect().left, first.right + 2);
    EXPECT_GT(buttons[2]->GetRect().top, first.bottom);
    EXPECT_EQ(buttons[2]->GetRect().left, first.left + first.Width() + 2);
    EXPECT_EQ(buttons[3]->GetRect().top, buttons[2]->GetRect().top);
    EXPECT_EQ(options->GetButtonHolder()->GetHeight(), 330);
    EXPECT_STREQ(options->GetButtonHolder()->GetText(), "~StartingLevelButtonHolder");
    // The remembered start (set 0, checkpoint 0) is the default button with the focus.
    EXPECT_EQ(options->GetDefaultButton(), buttons[0]);
    EXPECT_TRUE(buttons[0]->HasFocus());
    // The scene behind is hidden: black around the dialog.
    EXPECT_TRUE(game->IsSceneHidden());
    EXPECT_EQ(PresentedAt(2, 470) & 0xFFFFFFu, 0u);

    // A locked picture is drawn at 40 % over the button: it changes when the lock goes.
    const CRect backdrop = buttons[1]->GetAbsoluteRect();
    const CRect sample(backdrop.left + 10, backdrop.top + 6, backdrop.left + 30, backdrop.top + 9);
    const uint64_t locked = Brightness(sample);
    buttons[1]->SetDimmed(false);
    Frames(2);
    const uint64_t open = Brightness(sample);
    EXPECT_GT(locked, open + open / 4) << open << " " << locked;
    buttons[1]->SetDimmed(true);
    Frames(2);
    EXPECT_EQ(Brightness(sample), locked);

    // A locked start only tells why; Enter closes the message.
    Click(buttons[3]);
    auto* message = Front<CJMessageWindow>();
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->GetText(), "Round not enabled yet");
    EXPECT_FALSE(game->IsPlaying());
    Key(TypedKey::Enter);
    EXPECT_EQ(Front<CNewGameDialog>(), options);
    EXPECT_FALSE(game->IsPlaying());

    // Enter starts from the focused first checkpoint.
    Key(TypedKey::Enter);
    ExpectPlayingAlone();
    EXPECT_EQ(game->GetPlayfield()->GetRound(), 0u);
}

TEST_F(NewGameDialogTest, AReachedCheckpointOfTheSecondSetStartsAtItsRound) {
    Start();
    CPlayerStats* guest = GetStats()->GetCurrentPlayer();
    guest->SetCheckPointReached(1, 1);
    ASSERT_EQ(guest->GetCheckPointsReached(1), 2u);
    guest->lastSelectedRoundSet = 1;
    guest->lastSelectedCheckPoint = 1;
    guest->lastSelectedDifficulty = 2;
    CNewGameDialog* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    const auto& buttons = options->GetStartButtons();
    ASSERT_EQ(buttons.size(), 5u);
    const bool locked[] = {false, true, false, false, true};
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->IsDimmedLook(), locked[i]) << i;
    }
    EXPECT_EQ(options->GetDefaultButton(), buttons[3]);
    EXPECT_TRUE(buttons[3]->HasFocus());

    // 2-4 is still locked; 2-1 starts at the second set's first round.
    Click(buttons[4]);
    ASSERT_NE(Front<CJMessageWindow>(), nullptr);
    Key(TypedKey::Escape);
    ASSERT_EQ(Front<CNewGameDialog>(), options);
    Click(buttons[2]);
    ExpectPlayingAlone();
    EXPECT_EQ(game->GetPlayfield()->GetRound(), GetRoundCountOfSet(0));
    EXPECT_EQ(guest->lastSelectedCheckPoint, 0u);
    game->GoToMainMenu();
    Frames(2);

    // The remembered start is now 2-1; the focus is on it and Enter starts there at Hard.
    guest->lastSelectedCheckPoint = 1;
    options = OpenOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetDefaultButton(), options->GetStartButtons()[3]);
    Key(TypedKey::Enter);
    ExpectPlayingAlone();
    EXPECT_EQ(game->GetPlayfield()->GetRound(), GetFirstRoundOfSet(1, 1));
    EXPECT_EQ(game->GetPlayfield()->GetDifficulty(), 2u);
    EXPECT_EQ(guest->lastSelectedRoundSet, 1u);
    EXPECT_EQ(guest->lastSelectedCheckPoint, 1u);
}

TEST_F(NewGameDialogTest, ASuspendedGameResumesAtItsRoundAndScore) {
    Start();
    CNewGameDialog* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    Click(options->GetDifficultyButton(Difficulty::Hard));
    Click(options->GetStartButtons()[0]);
    ExpectPlayingAlone();
    CPlayfield* field = game->GetPlayfield();
    field->StartRound(2);
    GetStats()->GetCurrentGame()->pointsScored = 1234;
    field->SuspendGame();
    game->GoToMainMenu();
    Frames(2);
    {
        const auto stored = StoredStats();
        const CSuspendedGameStats* suspended = stored->GetCurrentPlayer()->GetSuspendedGame();
        ASSERT_NE(suspended, nullptr);
        EXPECT_EQ(suspended->endingRoundNumber, 2u);
        EXPECT_EQ(suspended->pointsScored, 1234u);
    }

    CSelectPlayerDialog* select = OpenSelectPlayer();
    ASSERT_NE(select, nullptr);
    Key(TypedKey::Enter);
    auto* resume = Front<CResumeGameDialog>();
    ASSERT_NE(resume, nullptr);
    // The text stays within its wrap width; the two buttons share a row below it.
    EXPECT_LE(resume->GetWidth(), 560);
    EXPECT_EQ(resume->GetCancelButton()->GetRect().top, resume->GetResumeButton()->GetRect().top);
    EXPECT_LT(resume->GetCancelButton()->GetRect().right, resume->GetResumeButton()->GetRect().left);
    Key(TypedKey::Enter);
    ExpectPlayingAlone();
    EXPECT_EQ(field->GetRound(), 2u);
    EXPECT_EQ(field->GetScore(), 1234);
    EXPECT_EQ(field->GetDifficulty(), 2u);
    EXPECT_EQ(GetStats()->GetCurrentPlayer()->GetSuspendedGame(), nullptr);
    EXPECT_EQ(StoredStats()->GetCurrentPlayer()->GetSuspendedGame(), nullptr);
}

}  // namespace
