// The statistics dialog: the pages, their rows and columns, the player commands and closing.
#include "shell/players/StatsDialog.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "engine/core/LocalizedString.h"
#include "engine/core/String.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JCallback.h"
#include "engine/ui/JHeader.h"
#include "engine/ui/JListBox.h"
#include "engine/ui/JMessageWindow.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/JTabControl.h"
#include "game/RoundSet.h"
#include "game/Stats.h"
#include "shell/GameHost.h"
#include "shell/players/PlayerDialogs.h"

namespace {

const CLocalizedString kStatistics("Statistics", "");
const CLocalizedString kClose("Close", "");
const CLocalizedString kPlayers("Players", "");
const CLocalizedString kHighScores("High Scores", "");
const CLocalizedString kPlayer("Player", "");
const CLocalizedString kScore("Score", "");
const CLocalizedString kDifficulty("Difficulty", "");
const CLocalizedString kTime("Time", "");
const CLocalizedString kStart("Start", "");
const CLocalizedString kEnd("End", "");
const CLocalizedString kGames("Games", "");
const CLocalizedString kTotalTime("Total Time", "");
const CLocalizedString kHighestRound("Highest Round", "");
const CLocalizedString kBestScore("Best Score", "");
const CLocalizedString kEditPlayerButton("Edit Player", "");
const CLocalizedString kDeletePlayer("Delete Player", "");
const CLocalizedString kEditPlayerTitle("Edit Player", "");
const CLocalizedString kCancel("Cancel", "");
const CLocalizedString kDeleteConfirmation("Delete Confirmation", "");
const CLocalizedString kDeleteQuestion("Are you sure you want to permanently delete \"%s\" and all associated scores?",
                                       "");

// The list box of every page has no width limit and sorts its rows.
constexpr uint32_t kUnlimitedWidth = 999999;
constexpr int kSorted = 1;
constexpr int kTextSort = 1;
constexpr int kNumberSort = 0;
constexpr int kAscending = 0;
constexpr int kDescending = 1;
// The pages in the tab control: players, all difficulties, then Easy to Insane.
constexpr int kHighScoresTab = 1;
// The high-score columns the compare rule treats apart.
constexpr int kPlayerColumn = 0;
constexpr int kScoreColumn = 1;
constexpr int kDifficultyColumn = 2;
// The dialog's top once it is first drawn.
constexpr int kDialogTop = 32;
// The longest duration shown: whole seconds, so hours, minutes and seconds all fit an int.
constexpr float kLongestSeconds = 2147483520.0f;

struct ColumnSpec {
    const CLocalizedString* title;
    int width;
    Justify alignment;
    int textSort;
    int sortState;
};

constexpr ColumnSpec kPlayerColumns[] = {
    {&kPlayer, 165, Justify::Left, kTextSort, kAscending},
    {&kGames, 65, Justify::Right, kNumberSort, kDescending},
    {&kTotalTime, 95, Justify::Right, kNumberSort, kDescending},
    {&kHighestRound, 135, Justify::Right, kNumberSort, kDescending},
    {&kBestScore, 100, Justify::Right, kNumberSort, kDescending},
};

constexpr ColumnSpec kHighScoreColumns[] = {
    {&kPlayer, 150, Justify::Left, kTextSort, kAscending},      {&kScore, 85, Justify::Right, kNumberSort, kDescending},
    {&kDifficulty, 78, Justify::Center, kTextSort, kAscending}, {&kTime, 80, Justify::Right, kNumberSort, kDescending},
    {&kStart, 47, Justify::Right, kNumberSort, kDescending},    {&kEnd, 47, Justify::Right, kNumberSort, kDescending},
};

template <size_t N>
void AddColumnsTo(CJHeader* header, const ColumnSpec (&columns)[N]) {
    for (const ColumnSpec& column : columns) {
        header->AddColumn(column.title->GetText().GetText(), column.width, nullptr, column.alignment, column.textSort,
                          column.sortState);
    }
}

CString RoundText(uint32_t round) {
    CString text;
    FormatRoundNumber(&text, round);
    return text;
}

int ClampedInt(uint32_t value) { return static_cast<int>(std::min<uint32_t>(value, INT32_MAX)); }

// The index of the player record, or -1 when the statistics no longer hold it.
int IndexOfPlayer(const CStats* stats, const CPlayerStats* player) {
    if (stats == nullptr || player == nullptr) {
        return -1;
    }
    for (uint32_t i = 0; i < stats->GetPlayerCount(); ++i) {
        if (stats->GetPlayer(i) == player) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The nearest dialog above the window: what the player dialog and the confirmation open over.
CJWindow* EnclosingDialog(CJWindow* window) {
    for (CJWindow* w = window; w != nullptr; w = w->GetParent()) {
        if (w->IsDialog()) {
            return w;
        }
    }
    return window;
}

}  // namespace

CString FormatPlayedTime(float seconds) {
    // Also NaN goes to 0.
    const float shown = seconds >= 0.0f ? std::min(seconds, kLongestSeconds) : 0.0f;
    CString text;
    text.FormatDuration(shown);
    return text;
}

CString FormatPoints(uint32_t points) {
    CString text;
    text.FormatThousands(ClampedInt(points));
    return text;
}

int CompareHighScoreCells(int column, const char* a, const char* b, CTreeSource*, TreeItem, TreeItem) {
    switch (column) {
        case kDifficultyColumn:
            // Four names over thousands of rows: most pairs are the same name and need no lookup.
            if (std::strcmp(a, b) == 0) {
                return 0;
            }
            return static_cast<int>(StoredDifficulty(DifficultyFromName(a))) -
                   static_cast<int>(StoredDifficulty(DifficultyFromName(b)));
        case kPlayerColumn: return CompareNoCase(a, b);
        default: {
            const int64_t x = ReadListCellNumber(a);
            const int64_t y = ReadListCellNumber(b);
            return (x > y) - (x < y);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Pages

CStatsPage::CStatsPage(CJWindow* parent, const char* text) : CJPanel(parent, text) {}

CStatsPage::~CStatsPage() {
    // The list box goes with the children, after the rows it shows.
    if (listBox != nullptr) {
        listBox->SetNamedList(nullptr);
    }
}

void CStatsPage::SetUp() {
    auto ownedHeader = std::make_unique<CJHeader>(this);
    header = ownedHeader.get();
    header->SetWidth(kWidth);
    AddChild(std::move(ownedHeader), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    AddColumns();
    FillRows();
    auto ownedListBox = std::make_unique<CJListBox>(this, static_cast<CNamedList*>(nullptr), kUnlimitedWidth, kSorted);
    listBox = ownedListBox.get();
    listBox->AttachHeader(header);
    listBox->SetNamedList(&rows);
    listBox->SetSize(kWidth, kListHeight);
    AddChild(std::move(ownedListBox), Place::Below, header, 0, 1, PlaceFlags::None);
}

void CStatsPage::MakeRoomBelowList(int height) {
    listBox->SetSize(listBox->GetWidth(), std::max(0, listBox->GetHeight() - height - GetSpacing()));
}

int CStatsPage::GetSelectedValue() const {
    const TreeItem item = listBox != nullptr ? listBox->GetSelectedItem() : -1;
    return item >= 0 && item < rows.GetCount() ? rows.GetValue(item) : -1;
}

// ---------------------------------------------------------------------------------------------
// Players

CPlayersPage::CPlayersPage(CJWindow* parent, CGameHost* game) : CStatsPage(parent, kPlayers), game(game) {
    SetUp();
    auto ownedEditButton = std::make_unique<CJButton>(this, kEditPlayerButton.GetText());
    editButton = ownedEditButton.get();
    auto ownedDeleteButton = std::make_unique<CJButton>(this, kDeletePlayer.GetText());
    deleteButton = ownedDeleteButton.get();
    // The buttons take the bottom of the list's place.
    MakeRoomBelowList(editButton->GetHeight());
    AddChild(std::move(ownedEditButton), Place::BelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    AddChild(std::move(ownedDeleteButton), Place::RightOfPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    ActivateChild(listBox);
}

CPlayersPage::~CPlayersPage() {
    // The confirmation calls back into this page: it never outlives it.
    if (CJWindow* open = openDialog.Get()) {
        openDialog.Set(nullptr);
        (void)open->Close();
    }
}

void CPlayersPage::AddColumns() {
    AddColumnsTo(header, kPlayerColumns);
    // The list box draws its rows inside its bevel, a layout unit and a pixel in from either side:
    // the stretched last column ends there, so its right-aligned numbers keep their inset from the
    // list's border as every other column's do from its neighbour.
    header->SetFixedTotalWidth(header->GetWidth() - 2 * (header->GetLayoutUnit() + 1));
    header->LayoutColumns();
    header->SetSortColumn(0);
}

void CPlayersPage::FillRows() {
    const CStats* stats = GetStats();
    if (stats == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < stats->GetPlayerCount(); ++i) {
        const CPlayerStats* player = stats->GetPlayer(i);
        CString text;
        text.Format("%s\t%d\t%s\t%s\t%s", player->name.GetText(), ClampedInt(player->careerTotals.gamesFinished),
                    FormatPlayedTime(player->careerTotals.secondsPlayed).GetText(),
                    RoundText(player->careerBest.endingRoundNumber).GetText(),
                    FormatPoints(player->careerBest.pointsScored).GetText());
        (void)rows.Add(text, static_cast<int32_t>(i));
    }
}

void CPlayersPage::RefreshRows() {
    refresh = false;
    // The selection stays with its player, whose index may have changed.
    const int selected = GetSelectedValue();
    const CStats* stats = GetStats();
    const CPlayerStats* player =
        stats != nullptr && selected >= 0 && static_cast<uint32_t>(selected) < stats->GetPlayerCount()
            ? stats->GetPlayer(static_cast<uint32_t>(selected))
            : nullptr;
    listBox->SelectRow(-1, true);
    rows.Clear();
    FillRows();
    listBox->SetNamedList(&rows);
    // Row-list item i is player i.
    const int index = IndexOfPlayer(stats, player);
    if (index >= 0) {
        listBox->SelectByData(index, true);
    }
}

void CPlayersPage::Update(float seconds) {
    // The player dialog or the confirmation has gone: the rows show what it changed.
    if (refresh && !openDialog) {
        RefreshRows();
    }
    CStatsPage::Update(seconds);
}

void CPlayersPage::SetFocus(bool on) {
    CStatsPage::SetFocus(on);
    if (on && refresh && !openDialog) {
        RefreshRows();
    }
}

CPlayerStats* CPlayersPage::EditablePlayer() const {
    const CStats* stats = GetStats();
    const int value = GetSelectedValue();
    // The guest is the last player; rows older than the statistics are never trusted.
    if (stats == nullptr || value < 0 || static_cast<uint32_t>(value) + 1 >= stats->GetPlayerCount()) {
        return nullptr;
    }
    return stats->GetPlayer(static_cast<uint32_t>(value));
}

void CPlayersPage::EditSelectedPlayer() {
    CPlayerStats* player = EditablePlayer();
    if (player == nullptr || openDialog) {
        return;
    }
    // An edit goes back to this page, never on to play: the dialog needs no game.
    auto ownedDialog = std::make_unique<CNewPlayerDialog>(this, nullptr, kEditPlayerTitle.GetText(), player);
    auto* dialog = ownedDialog.get();
    openDialog.Set(dialog);
    refresh = true;
    EnclosingDialog(this)->OpenModal(std::move(ownedDialog), Place::Centered);
}

bool CPlayersPage::IsGameInProgress() const { return game != nullptr && game->IsPlaying(); }

void CPlayersPage::AskToDeleteSelectedPlayer() {
    CPlayerStats* player = EditablePlayer();
    if (player == nullptr || openDialog) {
        return;
    }
    const CStats* stats = GetStats();
    // The game under the dialog is filed under the current player.
    if (IsGameInProgress() && player == stats->GetCurrentPlayer()) {
        return;
    }
    CString question(kDeleteQuestion.GetText());
    (void)question.ReplaceFirst("%s", player->name);
    CJWindow* over = EnclosingDialog(this);
    auto ownedBox = std::make_unique<CJMessageWindow>(over, CString(kDeleteConfirmation.GetText()), question,
                                                      CString(kCancel.GetText()), nullptr);
    auto* box = ownedBox.get();
    (void)box->AddButton(kDeletePlayer.GetText(),
                         std::make_unique<CJMethodCallback<CPlayersPage>>(this, &CPlayersPage::DeleteConfirmedPlayer));
    playerToDelete = player;
    openDialog.Set(box);
    refresh = true;
    over->OpenModal(std::move(ownedBox), Place::Centered);
}

void CPlayersPage::DeleteConfirmedPlayer() {
    CStats* stats = GetStats();
    const int index = IndexOfPlayer(stats, playerToDelete);
    playerToDelete = nullptr;
    // Never the guest, and never the player of a game in progress.
    if (index < 0 || static_cast<uint32_t>(index) + 1 >= stats->GetPlayerCount() ||
        (IsGameInProgress() && stats->GetPlayer(static_cast<uint32_t>(index)) == stats->GetCurrentPlayer())) {
        return;
    }
    // The selected row named the deleted player: nothing stays selected.
    listBox->SelectRow(-1, true);
    (void)stats->RemovePlayer(static_cast<uint32_t>(index));
    // The rows hold player indexes: they are rebuilt before anything can act on them again.
    RefreshRows();
}

void CPlayersPage::Notify(CJWindow* child, WindowNotice code) {
    if (code == WindowNotice::Invoked && (child == editButton || child == listBox)) {
        EditSelectedPlayer();
    } else if (code == WindowNotice::Invoked && child == deleteButton) {
        AskToDeleteSelectedPlayer();
    } else {
        CStatsPage::Notify(child, code);
    }
}

// ---------------------------------------------------------------------------------------------
// High scores

CHighScoresPage::CHighScoresPage(CJWindow* parent, const char* text, HighScoreFilter filter,
                                 const CGameStats* highlight)
    : CStatsPage(parent, text), highlight(highlight), filter(filter) {
    SetUp();
    // The rows came in sorted by score, which the rule orders as the list's own numeric order does.
    listBox->SetCompareRule(&CompareHighScoreCells);
    if (highlightRow >= 0) {
        listBox->SelectByData(highlightRow, true);
    }
    ActivateChild(listBox);
}

void CHighScoresPage::ShowResult(const char* text) {
    auto ownedResult = std::make_unique<CJStaticText>(this, "");
    auto* result = ownedResult.get();
    result->SetWrapWidth(listBox->GetWidth());
    result->SetText(text);
    result->SetWidth(listBox->GetWidth());
    // The text takes the bottom of the list's place.
    MakeRoomBelowList(result->GetHeight());
    AddChild(std::move(ownedResult), Place::Below, listBox, kDefaultGap, kDefaultGap, PlaceFlags::None);
}

CHighScoresPage::~CHighScoresPage() = default;

void CHighScoresPage::AddColumns() {
    AddColumnsTo(header, kHighScoreColumns);
    header->SetSortColumn(kScoreColumn);
}

void CHighScoresPage::FillRows() {
    const CStats* stats = GetStats();
    if (stats == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < stats->GetPlayerCount(); ++i) {
        const CPlayerStats* player = stats->GetPlayer(i);
        for (uint32_t g = 0; g < player->GetGameCount(); ++g) {
            const CGameStats* game = player->GetGame(g);
            if (game == nullptr || (filter && game->levelOfDifficulty != StoredDifficulty(*filter))) {
                continue;
            }
            CString text;
            text.Format("%s\t%s\t%s\t%s\t%s\t%s", player->name.GetText(), FormatPoints(game->pointsScored).GetText(),
                        GetDifficultyName(DifficultyFromStored(game->levelOfDifficulty)),
                        FormatPlayedTime(game->secondsPlayed).GetText(), RoundText(game->startingRoundNumber).GetText(),
                        RoundText(game->endingRoundNumber).GetText());
            const int row = rows.Add(text, static_cast<int32_t>(i));
            if (game == highlight) {
                highlightRow = row;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog

CStatsDialog::CStatsDialog(CJWindow* parent, CGameHost* game, HighScoreFilter shown, CGameStats* highlight,
                           const char* resultText)
    : CJDialog(parent, kStatistics.GetText()), game(game) {
    if (game != nullptr) {
        game->SetSceneHidden(true);
    }
    AddCloseButton();
    auto ownedTabControl = std::make_unique<CJTabControl>(this);
    tabControl = ownedTabControl.get();

    auto ownedPlayersPage = std::make_unique<CPlayersPage>(tabControl, game);
    playersPage = ownedPlayersPage.get();
    (void)tabControl->AddPage(std::move(ownedPlayersPage));
    for (uint32_t index = 0; index < std::size(highScoresPages); ++index) {
        const HighScoreFilter filter = index == 0 ? kEveryDifficulty : HighScoreFilter(DifficultyFromStored(index - 1));
        const char* title = filter ? GetDifficultyName(*filter) : kHighScores.GetText().GetText();
        const bool finished = filter == shown;
        auto ownedPage = std::make_unique<CHighScoresPage>(tabControl, title, filter, finished ? highlight : nullptr);
        auto* page = ownedPage.get();
        highScoresPages[index] = page;
        if (finished && resultText != nullptr) {
            page->ShowResult(resultText);
        }
        (void)tabControl->AddPage(std::move(ownedPage));
    }
    tabControl->SelectPage(shown ? static_cast<int>(StoredDifficulty(*shown)) + kHighScoresTab + 1 : 0, true);

    AddChild(std::move(ownedTabControl), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    tabControl->FitToPages();
    closeButton = AddChild(std::make_unique<CJButton>(this, kClose.GetText()), Place::CenteredBelowPrevious, nullptr,
                           kDefaultGap, kDefaultGap, PlaceFlags::None);
    SetDefaultButton(closeButton);
    SetCancelButton(closeButton);
    ActivateChild(tabControl);
}

CStatsDialog::~CStatsDialog() {
    if (game != nullptr) {
        game->SetSceneHidden(false);
    }
}

CHighScoresPage* CStatsDialog::GetHighScoresPage(HighScoreFilter filter) const {
    const uint32_t index = filter ? StoredDifficulty(*filter) + 1 : 0;
    return index < std::size(highScoresPages) ? highScoresPages[index] : nullptr;
}

bool CStatsDialog::Close() {
    // A finished game leaves the game idle under the dialog: closing it goes back to the menu.
    if (game != nullptr && game->IsIdle()) {
        game->GoToMainMenu();
    }
    return CJDialog::Close();
}

void CStatsDialog::Notify(CJWindow* child, WindowNotice code) {
    if (code == WindowNotice::FirstDraw) {
        SetY(kDialogTop);
    } else if (code == WindowNotice::Invoked && child == closeButton) {
        (void)Close();
    } else {
        CJDialog::Notify(child, code);
    }
}
