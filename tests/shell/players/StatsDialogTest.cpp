// The statistics dialog on a built set, driven by injected pointer and keys on the driven clock:
// a finished game shown on its difficulty's page, sorting by header clicks, renaming and deleting
// players from the Players page, and the values a damaged file can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/TypedCodes.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JEditField.h"
#include "engine/ui/JHeader.h"
#include "engine/ui/JListBox.h"
#include "engine/ui/JMessageWindow.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/JTabControl.h"
#include "engine/ui/ScreenWindow.h"
#include "game/Playfield.h"
#include "game/RoundSet.h"
#include "game/Stats.h"
#include "platform/Display.h"
#include "shell/Game.h"
#include "shell/menus/MainMenuDialog.h"
#include "shell/players/PlayerDialogs.h"
#include "shell/players/StatsDialog.h"
#include "tests/shell/BuiltSetGameTest.h"

namespace {

constexpr HighScoreFilter kEveryFilter[] = {kEveryDifficulty, Difficulty::Easy, Difficulty::Normal, Difficulty::Hard,
                                            Difficulty::Insane};
constexpr float kStep = 1.0f / 60.0f;
constexpr uint32_t kEscape = 27;

TEST(StatsTextTest, DurationsAndPointsNoIntHoldsAreCapped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        float seconds;
        const char* shown;
    };
    for (const Case& c : {Case{0.0f, "00:00:00"}, Case{3661.5f, "01:01:01"}, Case{-5.0f, "00:00:00"},
                          Case{nan, "00:00:00"}, Case{1e30f, "596523:12:48"}, Case{infinity, "596523:12:48"}}) {
        EXPECT_STREQ(FormatPlayedTime(c.seconds).GetText(), c.shown) << c.seconds;
    }
    struct PointsCase {
        uint32_t points;
        const char* shown;
    };
    for (const PointsCase& c : {PointsCase{0, "0"}, PointsCase{1234, "1,234"}, PointsCase{2147483647u, "2,147,483,647"},
                                PointsCase{2147483648u, "2,147,483,647"}, PointsCase{4294967295u, "2,147,483,647"}}) {
        EXPECT_STREQ(FormatPoints(c.points).GetText(), c.shown) << c.points;
    }
}

TEST(StatsTextTest, HighScoreCellsCompareByDifficultyNameAndNumber) {
    struct Case {
        int column;
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {2, "Easy", "Normal", -1}, {2, "Insane", "Hard", 1}, {2, "Hard", "Normal", 1},
        {2, "easy", "Normal", 0},  // other texts count as Normal
        {0, "alice", "Bob", -1},   {0, "BOB", "bob", 0},     {1, "1234", "950", 1},
        {1, "01234", "1234", 0},   {3, "10203", "5959", 1},  {4, "99999999999", "2147483648", 1},
        {5, "", "0", 0},
    };
    for (const Case& c : cases) {
        const int result = CompareHighScoreCells(c.column, c.a, c.b, nullptr, 0, 1);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.column << " " << c.a << " " << c.b;
    }
}

class StatsDialogTest : public BuiltSetGameTest {
protected:
    void SetUp() override {
        BuiltSetGameTest::SetUp();
        CScreenWindow::ResetButtonMask();
    }
    void TearDown() override {
        app.reset();
        BuiltSetGameTest::TearDown();
    }

    // The game loaded and the main menu faded in.
    CGame* Start() {
        app = CreateGameOnRunningClock();
        game = RunningGame();
        game->SetWindowActive(true);
        CMouse::Get().OnMove(2, 470);
        Steps(40);
        return game;
    }

    // One update as the frame driver runs it, then a draw.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            CMouse::Get().BeginUpdate();
            game->Update(kStep);
            (void)game->Draw();
        }
    }

    void ClickAt(int x, int y) {
        CMouse::Get().OnMove(x, y);
        Steps(1);
        CMouse::Get().OnButtonDown(platform::MouseButton::Left);
        Steps(1);
        CMouse::Get().OnButtonUp(platform::MouseButton::Left);
        Steps(1);
    }
    void Click(const CJWindow* window) {
        const CRect r = window->GetAbsoluteRect();
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void ClickTab(CStatsDialog* dialog, int index) {
        const CJTabControl* tabs = dialog->GetTabControl();
        const CRect tab = tabs->GetTabRect(index);
        const CRect at = tabs->GetAbsoluteRect();
        ClickAt(at.left + (tab.left + tab.right) / 2, at.top + (tab.top + tab.bottom) / 2);
    }
    void ClickColumn(const CJHeader* header, int column) {
        const CJHeaderColumn* c = header->GetColumn(column);
        const CRect at = header->GetAbsoluteRect();
        ClickAt(at.left + c->left + c->width / 2, (at.top + at.bottom) / 2);
    }
    void ClickRow(const CJListBox* list, int row) {
        const int rowHeight = list->GetRowHeight();
        const CRect at = list->GetAbsoluteRect();
        ClickAt(at.left + 20, at.top + list->GetLayoutUnit() + row * rowHeight + rowHeight / 2);
    }
    void Type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            CKeyboardState::Get().PutTypedChar(static_cast<uint8_t>(*c));
        }
        Steps(1);
    }

    CJWindow* Front() const { return game->GetRootWindow()->GetFrontChild(); }
    CStatsDialog* OpenDialog() const { return dynamic_cast<CStatsDialog*>(Front()); }

    // Opens the statistics from the main menu, as its button does.
    CStatsDialog* OpenFromMenu() {
        CMainMenuDialog* menu = GetOpenMainMenu();
        EXPECT_NE(menu, nullptr);
        menu->OpenSubDialog(std::make_unique<CStatsDialog>(nullptr, game, kEveryDifficulty, nullptr, nullptr),
                            Place::Centered);
        Steps(2);
        return OpenDialog();
    }

    // A player inserted before the guest, with the games given as (difficulty, points).
    CPlayerStats* AddPlayer(const char* name, const std::vector<std::pair<uint32_t, uint32_t>>& games = {}) {
        auto owned = std::make_unique<CPlayerStats>();
        CPlayerStats* player = owned.get();
        player->ResetProperties();
        player->name = name;
        for (auto [difficulty, points] : games) {
            auto* record = new CGameStats();
            record->ResetProperties();
            record->levelOfDifficulty = difficulty;
            record->pointsScored = points;
            record->gamesFinished = 1;
            player->AppendGame(record);
            player->careerTotals.AddToTotals(*record);
            player->careerBest.KeepBest(*record);
        }
        GetStats()->AddPlayer(std::move(owned));
        return player;
    }

    // The row texts of a list box in the order shown.
    static std::vector<std::string> Rows(const CJListBox* list) {
        std::vector<std::string> texts;
        for (int r = 0; r < list->GetRowCount(); ++r) {
            texts.emplace_back(list->GetRowText(r));
        }
        return texts;
    }
    // Cell c of every row in the order shown.
    static std::vector<std::string> Column(const CJListBox* list, int c) {
        std::vector<std::string> cells;
        for (const std::string& text : Rows(list)) {
            size_t start = 0;
            for (int i = 0; i < c; ++i) {
                start = text.find('\t', start) + 1;
            }
            cells.push_back(text.substr(start, text.find('\t', start) - start));
        }
        return cells;
    }
    static std::vector<std::string> PlayerNames() {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < GetStats()->GetPlayerCount(); ++i) {
            names.emplace_back(GetStats()->GetPlayer(i)->name.GetText());
        }
        return names;
    }
    // The names in "Stats.dat" as a fresh load reads them.
    static std::vector<std::string> NamesInFile() {
        CStats stored;
        stored.LoadStats();
        std::vector<std::string> names;
        for (uint32_t i = 0; i < stored.GetPlayerCount(); ++i) {
            names.emplace_back(stored.GetPlayer(i)->name.GetText());
        }
        return names;
    }

    std::unique_ptr<CApplication> app;
    CGame* game = nullptr;
};

std::string RoundText(uint32_t round) {
    CString text;
    FormatRoundNumber(&text, round);
    return text.GetText();
}

// What the screen shows now, as 0xRRGGBB.
std::vector<uint32_t> Picture() {
    const platform::PresentedPicture shown = platform::Display::Current()->ReadPresentedPixels();
    std::vector<uint32_t> pixels(shown.pixels.begin(), shown.pixels.end());
    for (uint32_t& p : pixels) {
        p &= 0xFFFFFFu;
    }
    return pixels;
}

// Black, or as near it as a 16-bit picture widened to 8 bits a channel leaves it.
bool IsDark(uint32_t rgb) { return ((rgb >> 16) & 0xFF) <= 8 && ((rgb >> 8) & 0xFF) <= 8 && (rgb & 0xFF) <= 8; }

int CountDifferent(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const CRect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            n += a[static_cast<size_t>(y * 640 + x)] != b[static_cast<size_t>(y * 640 + x)] ? 1 : 0;
        }
    }
    return n;
}

TEST_F(StatsDialogTest, AFinishedGameShowsItsDifficultysPageWithTheRowAndTheText) {
    Start();
    const char* names[] = {"Easy", "Normal", "Hard", "Insane"};
    for (uint32_t difficulty = 0; difficulty < 4; ++difficulty) {
        SCOPED_TRACE(names[difficulty]);
        ASSERT_TRUE(game->IsInMainMenu());
        CloseMainMenu();
        game->StartNewGame(DifficultyFromStored(difficulty), 0);
        Steps(2);
        CPlayfield* field = game->GetPlayfield();
        field->AddScore(static_cast<int32_t>(1000 * (difficulty + 1) + 234) - field->GetScore());
        field->EndGame(0);
        for (int i = 0; i < 10 && !game->IsIdle(); ++i) {
            Steps(1);
        }
        ASSERT_TRUE(game->IsIdle());
        CStatsDialog* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(dialog->GetText(), "Statistics");
        EXPECT_TRUE(game->IsSceneHidden());
        CJTabControl* tabs = dialog->GetTabControl();
        ASSERT_EQ(tabs->GetPageCount(), 6);
        EXPECT_EQ(tabs->GetSelectedPage(), static_cast<int>(difficulty) + 2);
        EXPECT_STREQ(tabs->GetPage(static_cast<int>(difficulty) + 2)->GetText(), names[difficulty]);

        // The new game's row is selected, and the result text stands under the list.
        CHighScoresPage* page = dialog->GetHighScoresPage(DifficultyFromStored(difficulty));
        CJListBox* list = page->GetListBox();
        ASSERT_EQ(list->GetRowCount(), 1);
        EXPECT_EQ(list->GetSelectedRow(), 0);
        CString score;
        score.FormatThousands(static_cast<int>(1000 * (difficulty + 1) + 234));
        const std::string row = list->GetSelectedText();
        EXPECT_EQ(row.substr(0, row.find('\t', row.find('\t') + 1)),
                  std::string("Anonymous Guest\t") + score.GetText());
        EXPECT_NE(row.find(std::string("\t") + names[difficulty] + "\t"), std::string::npos);
        const auto* result = dynamic_cast<const CJStaticText*>(page->GetBackChild());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(std::string(result->GetText()), std::string("Your score of ") + score.GetText() +
                                                      " ranks number 1 in the high scores list and is "
                                                      "your personal best.");
        EXPECT_GE(result->GetRect().top, list->GetRect().bottom);
        EXPECT_LE(result->GetRect().bottom, page->GetHeight());
        // Every other page carries no text; the page of all difficulties lists the game too.
        for (HighScoreFilter filter : kEveryFilter) {
            if (filter != DifficultyFromStored(difficulty)) {
                EXPECT_EQ(dynamic_cast<const CJStaticText*>(dialog->GetHighScoresPage(filter)->GetBackChild()),
                          nullptr);
            }
        }
        EXPECT_EQ(dialog->GetHighScoresPage(kEveryDifficulty)->GetListBox()->GetRowCount(),
                  static_cast<int>(difficulty) + 1);

        // The picture: the scene is black around the dialog, the dialog sits at y = 32, and the
        // selected row and the text are drawn.
        CMouse::Get().OnMove(2, 470);
        Steps(2);
        const CRect place = dialog->GetAbsoluteRect();
        EXPECT_EQ(place.top, 32);
        const std::vector<uint32_t> shown = Picture();
        int lit = 0;
        for (int y = 0; y < 480; y += 2) {
            for (int x = 0; x < 640; x += 2) {
                const bool inside = x >= place.left && x < place.right && y >= place.top && y < place.bottom;
                const bool pointer = x < 40 && y > 440;
                lit += !inside && !pointer && !IsDark(shown[static_cast<size_t>(y * 640 + x)]) ? 1 : 0;
            }
        }
        EXPECT_EQ(lit, 0);
        list->SelectRow(-1, true);
        Steps(2);
        const std::vector<uint32_t> unselected = Picture();
        const CRect rows = list->GetAbsoluteRect();
        const int rowHeight = list->GetRowHeight();
        const int top = rows.top + list->GetLayoutUnit();
        // The selection band is a row and its bottom line high.
        EXPECT_GT(CountDifferent(shown, unselected, CRect(rows.left + 2, top, rows.right - 2, top + rowHeight)), 100);
        EXPECT_EQ(
            CountDifferent(shown, unselected, CRect(rows.left + 2, top + rowHeight + 1, rows.right - 2, rows.bottom)),
            0);
        const CRect text = result->GetAbsoluteRect();
        int textPixels = 0;
        for (int y = text.top; y < text.bottom; ++y) {
            for (int x = text.left; x < text.right; ++x) {
                textPixels += shown[static_cast<size_t>(y * 640 + x)] != shown[static_cast<size_t>(text.top * 640)];
            }
        }
        EXPECT_GT(textPixels, 200);

        // Escape is "Close": back to the menu, the scene shown again.
        CKeyboardState::Get().PutTypedChar(kEscape);
        Steps(2);
        EXPECT_EQ(OpenDialog(), nullptr);
        EXPECT_TRUE(game->IsInMainMenu());
        EXPECT_FALSE(game->IsSceneHidden());
        EXPECT_NE(GetOpenMainMenu(), nullptr);
    }
}

TEST_F(StatsDialogTest, FromTheMenuThePlayersPageShowsAndCloseGoesBackToTheMenu) {
    Start();
    AddPlayer("Zed", {{1, 5000}});
    CStatsDialog* dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTabControl()->GetSelectedPage(), 0);
    for (HighScoreFilter filter : kEveryFilter) {
        EXPECT_EQ(dynamic_cast<const CJStaticText*>(dialog->GetHighScoresPage(filter)->GetBackChild()), nullptr);
    }
    EXPECT_EQ(Rows(dialog->GetPlayersPage()->GetListBox()),
              (std::vector<std::string>{"Anonymous Guest\t0\t00:00:00\t1-01\t0", "Zed\t1\t00:00:00\t1-01\t5,000"}));
    // The main menu is hidden under the dialog and comes back with "Close".
    EXPECT_EQ(GetOpenMainMenu()->GetParent(), nullptr);
    Click(dialog->GetCloseCommandButton());
    EXPECT_EQ(OpenDialog(), nullptr);
    ASSERT_NE(GetOpenMainMenu(), nullptr);
    EXPECT_EQ(Front(), GetOpenMainMenu());
    EXPECT_TRUE(game->IsInMainMenu());
    EXPECT_FALSE(game->IsSceneHidden());
}

// The list box draws its rows a layout unit and a pixel inside its bevel: every page's columns end
// inside the bevel on the right too, the players page's stretched last column right at it, so a
// right-aligned number keeps the header's text inset from the border.
TEST_F(StatsDialogTest, EveryColumnEndsInsideTheListsBorder) {
    Start();
    AddPlayer("Zed", {{1, 5000}});
    CStatsDialog* dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    std::vector<CStatsPage*> pages = {dialog->GetPlayersPage()};
    for (HighScoreFilter filter : kEveryFilter) {
        pages.push_back(dialog->GetHighScoresPage(filter));
    }
    for (CStatsPage* page : pages) {
        ASSERT_NE(page, nullptr);
        SCOPED_TRACE(page->GetText());
        const CJHeader* header = page->GetHeader();
        const CJListBox* list = page->GetListBox();
        const int edge = list->GetLayoutUnit() + 1;
        const int last = header->GetColumnCount() - 1;
        const int end = edge + header->GetColumn(last)->left + header->GetColumnWidth(last);
        EXPECT_LE(end, list->GetWidth() - edge);
        if (page == dialog->GetPlayersPage()) {
            EXPECT_EQ(end, list->GetWidth() - edge);
            EXPECT_EQ(header->GetColumnWidth(last), 110 - 2 * edge) << "stretched to the inside of the list";
        }
    }
}

TEST_F(StatsDialogTest, HeaderClicksSortEveryColumn) {
    Start();
    AddPlayer("bob", {{2, 1234}, {0, 950}});
    AddPlayer("Alice", {{3, 12345678}, {1, 1200}});
    AddPlayer("carol", {{1, 99}});
    CPlayerStats* alice = GetStats()->GetPlayer(1);
    alice->GetGame(0)->secondsPlayed = 3725.0f;  // 1:02:05
    alice->GetGame(0)->startingRoundNumber = 3;
    alice->GetGame(0)->endingRoundNumber = 9;
    GetStats()->GetPlayer(0)->GetGame(1)->secondsPlayed = 59.0f;
    CStatsDialog* dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    ClickTab(dialog, 1);
    ASSERT_EQ(dialog->GetTabControl()->GetSelectedPage(), 1);
    const CHighScoresPage* page = dialog->GetHighScoresPage(kEveryDifficulty);
    const CJListBox* list = page->GetListBox();
    // Opened sorted by score, highest first.
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"12,345,678", "1,234", "1,200", "950", "99"}));

    struct Case {
        int column;
        std::vector<std::string> cells;  // after the click
    };
    const std::string first = RoundText(0);
    const std::vector<Case> cases = {
        {2, {"Easy", "Normal", "Normal", "Hard", "Insane"}},
        {2, {"Insane", "Hard", "Normal", "Normal", "Easy"}},
        {0, {"Alice", "Alice", "bob", "bob", "carol"}},
        {0, {"carol", "bob", "bob", "Alice", "Alice"}},
        {1, {"12,345,678", "1,234", "1,200", "950", "99"}},
        {1, {"99", "950", "1,200", "1,234", "12,345,678"}},
        {3, {"01:02:05", "00:00:59", "00:00:00", "00:00:00", "00:00:00"}},
        {4, {RoundText(3), first, first, first, first}},
        {5, {RoundText(9), first, first, first, first}},
        {5, {first, first, first, first, RoundText(9)}},
    };
    for (const Case& c : cases) {
        ClickColumn(page->GetHeader(), c.column);
        EXPECT_EQ(page->GetHeader()->GetSortColumn(), c.column);
        EXPECT_EQ(Column(list, c.column), c.cells) << "column " << c.column;
    }
    // The Players page: names without case, numbers by value.
    ClickTab(dialog, 0);
    const CPlayersPage* players = dialog->GetPlayersPage();
    EXPECT_EQ(Column(players->GetListBox(), 0), (std::vector<std::string>{"Alice", "Anonymous Guest", "bob", "carol"}));
    ClickColumn(players->GetHeader(), 4);
    EXPECT_EQ(Column(players->GetListBox(), 4), (std::vector<std::string>{"12,345,678", "1,234", "99", "0"}));
}

TEST_F(StatsDialogTest, ARenameFromThePlayersPageIsShownAndSaved) {
    Start();
    AddPlayer("Mira");
    CStatsDialog* dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    CPlayersPage* page = dialog->GetPlayersPage();
    ClickRow(page->GetListBox(), 1);
    ASSERT_STREQ(page->GetListBox()->GetSelectedText(), "Mira\t0\t00:00:00\t1-01\t0");
    Click(page->GetEditButton());
    auto* editor = dynamic_cast<CNewPlayerDialog*>(Front());
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->GetText(), "Edit Player");
    EXPECT_STREQ(editor->GetNameField()->GetText(), "Mira");
    // Select the name by the keyboard and type over it.
    CKeyboardState::Get().PutTypedChar(CodeOf(TypedKey::SelectAll));
    Type("Miranda");
    EXPECT_STREQ(editor->GetNameField()->GetText(), "Miranda");
    Click(editor->GetSaveButton());
    EXPECT_EQ(OpenDialog(), dialog);
    EXPECT_EQ(Rows(page->GetListBox()),
              (std::vector<std::string>{"Anonymous Guest\t0\t00:00:00\t1-01\t0", "Miranda\t0\t00:00:00\t1-01\t0"}));
    EXPECT_EQ(NamesInFile(), (std::vector<std::string>{"Miranda", "Anonymous Guest"}));
    // The row stays selected; a double-click on it edits it as well, and "Cancel" changes nothing.
    EXPECT_STREQ(page->GetListBox()->GetSelectedText(), "Miranda\t0\t00:00:00\t1-01\t0");
    ClickRow(page->GetListBox(), 1);
    CMouse::Get().OnDoubleClick(platform::MouseButton::Left);
    CMouse::Get().OnButtonUp(platform::MouseButton::Left);
    Steps(2);
    editor = dynamic_cast<CNewPlayerDialog*>(Front());
    ASSERT_NE(editor, nullptr);
    Click(editor->GetCancelButton());
    EXPECT_EQ(OpenDialog(), dialog);
    EXPECT_EQ(PlayerNames(), (std::vector<std::string>{"Miranda", "Anonymous Guest"}));
}

TEST_F(StatsDialogTest, DeletingAsksFirstAndTheGuestRowDoesNothing) {
    Start();
    AddPlayer("Ada", {{1, 700}});
    AddPlayer("Bea", {{1, 800}});
    ASSERT_TRUE(GetStats()->SaveStats());
    CStatsDialog* dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    CPlayersPage* page = dialog->GetPlayersPage();
    CJListBox* list = page->GetListBox();
    ASSERT_EQ(Column(list, 0), (std::vector<std::string>{"Ada", "Anonymous Guest", "Bea"}));

    // The guest's row: neither button opens anything.
    ClickRow(list, 1);
    Click(page->GetEditButton());
    EXPECT_EQ(Front(), dialog);
    Click(page->GetDeleteButton());
    EXPECT_EQ(Front(), dialog);

    // "Cancel" keeps everything.
    ClickRow(list, 0);
    Click(page->GetDeleteButton());
    auto* box = dynamic_cast<CJMessageWindow*>(Front());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetText(), "Delete Confirmation");
    const CJStaticText* question = nullptr;
    for (CJWindow* w = box->GetFrontChild(); w != nullptr; w = w->GetNext()) {
        question = question != nullptr ? question : dynamic_cast<const CJStaticText*>(w);
    }
    ASSERT_NE(question, nullptr);
    EXPECT_STREQ(question->GetText(), "Are you sure you want to permanently delete \"Ada\" and all associated scores?");
    Click(box->GetFirstButton());
    EXPECT_EQ(Front(), dialog);
    EXPECT_EQ(PlayerNames(), (std::vector<std::string>{"Ada", "Bea", "Anonymous Guest"}));
    EXPECT_EQ(list->GetRowCount(), 3);

    // "Delete Player" removes the player with the games, and the rows at once.
    Click(page->GetDeleteButton());
    box = dynamic_cast<CJMessageWindow*>(Front());
    ASSERT_NE(box, nullptr);
    Click(box->FindChild("Delete Player"));
    EXPECT_EQ(Front(), dialog);
    EXPECT_EQ(PlayerNames(), (std::vector<std::string>{"Bea", "Anonymous Guest"}));
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"Anonymous Guest", "Bea"}));
    EXPECT_EQ(list->GetSelectedRow(), -1);
    // Not written until the next save; the high-score pages keep their rows while the dialog is open.
    EXPECT_EQ(NamesInFile(), (std::vector<std::string>{"Ada", "Bea", "Anonymous Guest"}));
    EXPECT_EQ(dialog->GetHighScoresPage(Difficulty::Normal)->GetListBox()->GetRowCount(), 2);
    Click(dialog->GetCloseCommandButton());
    dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Column(dialog->GetHighScoresPage(Difficulty::Normal)->GetListBox(), 0),
              (std::vector<std::string>{"Bea"}));

    // A confirmation still open goes with the dialog whose page it would call back.
    page = dialog->GetPlayersPage();
    ClickRow(page->GetListBox(), 1);
    Click(page->GetDeleteButton());
    ASSERT_NE(dynamic_cast<CJMessageWindow*>(Front()), nullptr);
    EXPECT_TRUE(dialog->Close());
    EXPECT_EQ(Front(), GetOpenMainMenu());
    Steps(2);
    EXPECT_EQ(PlayerNames(), (std::vector<std::string>{"Bea", "Anonymous Guest"}));
}

// Before, the rows kept the player indexes of the time they were built until the page next took
// the focus: after a deletion a row could name one player and act on another, or on an index past
// the last one.
TEST_F(StatsDialogTest, AfterADeletionEveryRowActsOnItsOwnPlayer) {
    Start();
    AddPlayer("Ann");
    AddPlayer("Ben");
    AddPlayer("Cid");
    CStatsDialog* dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    CPlayersPage* page = dialog->GetPlayersPage();
    CJListBox* list = page->GetListBox();
    ASSERT_EQ(Column(list, 0), (std::vector<std::string>{"Ann", "Anonymous Guest", "Ben", "Cid"}));
    ClickRow(list, 0);
    Click(page->GetDeleteButton());
    auto* box = dynamic_cast<CJMessageWindow*>(Front());
    ASSERT_NE(box, nullptr);
    Click(box->FindChild("Delete Player"));
    ASSERT_EQ(PlayerNames(), (std::vector<std::string>{"Ben", "Cid", "Anonymous Guest"}));

    // Each row now edits the player it names; the guest's row stays inert.
    for (const char* name : {"Ben", "Cid", "Anonymous Guest"}) {
        int row = -1;
        for (int r = 0; r < list->GetRowCount(); ++r) {
            if (Column(list, 0)[static_cast<size_t>(r)] == name) {
                row = r;
            }
        }
        ASSERT_GE(row, 0) << name;
        ClickRow(list, row);
        Click(page->GetEditButton());
        auto* editor = dynamic_cast<CNewPlayerDialog*>(Front());
        if (std::string(name) == "Anonymous Guest") {
            EXPECT_EQ(editor, nullptr);
            continue;
        }
        ASSERT_NE(editor, nullptr) << name;
        EXPECT_STREQ(editor->GetNameField()->GetText(), name);
        CKeyboardState::Get().PutTypedChar(kEscape);
        Steps(2);
        EXPECT_EQ(Front(), dialog);
    }
    // Deleting the last named player of the old rows removes that one, not the guest.
    ClickRow(list, 2);
    ASSERT_STREQ(list->GetSelectedText(), "Cid\t0\t00:00:00\t1-01\t0");
    Click(page->GetDeleteButton());
    box = dynamic_cast<CJMessageWindow*>(Front());
    ASSERT_NE(box, nullptr);
    Click(box->FindChild("Delete Player"));
    EXPECT_EQ(PlayerNames(), (std::vector<std::string>{"Ben", "Anonymous Guest"}));
}

// Before, the statistics opened over a paused game could delete its player: the game was then
// filed under another.
TEST_F(StatsDialogTest, ThePlayerOfAGameInProgressCannotBeDeleted) {
    Start();
    AddPlayer("Other");
    AddPlayer("Playing");
    ASSERT_STREQ(GetStats()->GetCurrentPlayer()->name.GetText(), "Playing");
    CloseMainMenu();
    game->StartNewGame(Difficulty::Normal, 0);
    Steps(2);
    ASSERT_TRUE(game->IsPlaying());
    // As the pause dialog opens it.
    (void)game->OpenPopup(std::make_unique<CStatsDialog>(nullptr, game, kEveryDifficulty, nullptr, nullptr),
                          Place::Centered);
    Steps(2);
    CStatsDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    CPlayersPage* page = dialog->GetPlayersPage();
    CJListBox* list = page->GetListBox();
    ASSERT_EQ(Column(list, 0), (std::vector<std::string>{"Anonymous Guest", "Other", "Playing"}));
    ClickRow(list, 2);
    Click(page->GetDeleteButton());
    EXPECT_EQ(Front(), dialog);
    // Another player can go; the current index follows the playing one.
    ClickRow(list, 1);
    Click(page->GetDeleteButton());
    auto* box = dynamic_cast<CJMessageWindow*>(Front());
    ASSERT_NE(box, nullptr);
    Click(box->FindChild("Delete Player"));
    EXPECT_EQ(PlayerNames(), (std::vector<std::string>{"Playing", "Anonymous Guest"}));
    EXPECT_STREQ(GetStats()->GetCurrentPlayer()->name.GetText(), "Playing");
    // Closing over a game in progress leaves it playing.
    CKeyboardState::Get().PutTypedChar(kEscape);
    Steps(2);
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_TRUE(game->IsPlaying());
}

TEST_F(StatsDialogTest, ADamagedFileShowsCappedTimesAndScores) {
    Start();
    CPlayerStats* player = AddPlayer("Odd", {{2, 4000000000u}});
    player->careerTotals.secondsPlayed = std::numeric_limits<float>::quiet_NaN();
    player->GetGame(0)->secondsPlayed = 1e30f;
    player->GetGame(0)->levelOfDifficulty = 9;  // shown as Normal, only among all difficulties
    CStatsDialog* dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Rows(dialog->GetPlayersPage()->GetListBox())[1], "Odd\t1\t00:00:00\t1-01\t2,147,483,647");
    EXPECT_EQ(Rows(dialog->GetHighScoresPage(kEveryDifficulty)->GetListBox()),
              (std::vector<std::string>{"Odd\t2,147,483,647\tNormal\t596523:12:48\t1-01\t1-01"}));
    EXPECT_EQ(dialog->GetHighScoresPage(Difficulty::Normal)->GetListBox()->GetRowCount(), 0);
}

}  // namespace
