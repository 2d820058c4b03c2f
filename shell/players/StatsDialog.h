// The statistics dialog: a tabbed window with a page of players, which can be edited and deleted,
// and five high-score pages (all difficulties, then each one), with a finished game's record
// selected and its result text under the list.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/NamedList.h"
#include "engine/core/ValueNameList.h"
#include "engine/ui/JDialog.h"
#include "engine/ui/JPanel.h"
#include "game/Difficulty.h"

class CGameHost;
class CGameStats;
class CJButton;
class CJHeader;
class CJListBox;
class CJTabControl;
class CPlayerStats;

// A page: a column header, a list box tied to it and the rows the list shows (each a text of
// tab-separated cells and a value).
class CStatsPage : public CJPanel {
public:
    static constexpr int kWidth = 570;
    static constexpr int kListHeight = 300;

    CStatsPage(CJWindow* parent, const char* text);
    ~CStatsPage() override;

    virtual void AddColumns() = 0;
    virtual void FillRows() = 0;

    CJHeader* GetHeader() const { return header; }
    CJListBox* GetListBox() const { return listBox; }
    const CNamedValueList& GetRows() const { return rows; }
    // The value of the selected row; -1 when none is selected.
    int GetSelectedValue() const;

protected:
    // Builds the header, its columns, the rows and the list box; the derived constructor calls it.
    void SetUp();
    // Makes the list box lower by the height of what goes below it, so the page keeps its height.
    void MakeRoomBelowList(int height);

    CJHeader* header = nullptr;
    CJListBox* listBox = nullptr;
    CNamedValueList rows;
};

// One row per player; edits and deletes players, except the player of the game in progress.
class CPlayersPage : public CStatsPage {
public:
    CPlayersPage(CJWindow* parent, CGameHost* game);
    ~CPlayersPage() override;

    void Update(float seconds) override;
    void SetFocus(bool on) override;
    void Notify(CJWindow* child, WindowNotice code) override;
    void AddColumns() override;
    void FillRows() override;

    // Empties the rows and fills them again from the statistics.
    void RefreshRows();
    CJButton* GetEditButton() const { return editButton; }
    CJButton* GetDeleteButton() const { return deleteButton; }

private:
    // The player of the selected row when it may be edited or deleted: in range, not the guest.
    CPlayerStats* EditablePlayer() const;
    void EditSelectedPlayer();
    void AskToDeleteSelectedPlayer();
    // The confirmation's "Delete Player".
    void DeleteConfirmedPlayer();
    // A game may be going on under the dialog when the pause dialog opened it.
    bool IsGameInProgress() const;

    CJButton* editButton = nullptr;
    CJButton* deleteButton = nullptr;
    bool refresh = false;
    // The open player dialog or confirmation; the rows are rebuilt when it has gone.
    CJWindowWatch openDialog;
    // The player the open confirmation names.
    CPlayerStats* playerToDelete = nullptr;
    CGameHost* game;
};

// Which games a high-score list shows: those played at one difficulty, or every game.
using HighScoreFilter = std::optional<Difficulty>;
inline constexpr HighScoreFilter kEveryDifficulty{};

// The games of the high-score lists at one difficulty, or at all.
class CHighScoresPage : public CStatsPage {
public:
    CHighScoresPage(CJWindow* parent, const char* text, HighScoreFilter filter, const CGameStats* highlight);
    ~CHighScoresPage() override;

    void AddColumns() override;
    void FillRows() override;

    // A static text under the list, which makes room for it.
    void ShowResult(const char* text);
    HighScoreFilter GetFilter() const { return filter; }
    // The row-list index of the highlighted record, -1 when it is not on this page.
    int GetHighlightRow() const { return highlightRow; }

private:
    const CGameStats* highlight;
    int32_t highlightRow = -1;
    HighScoreFilter filter;
};

// The high-score pages' order of two cells: the difficulty column by difficulty (Easy, Normal,
// Hard, Insane; other texts as Normal), the player column by text without case, the others by the
// number the list box reads in the cell (separators are no digits: "1,234" is 1234).
int CompareHighScoreCells(int column, const char* a, const char* b, CTreeSource* source, TreeItem itemA,
                          TreeItem itemB);

class CStatsDialog : public CJDialog {
public:
    // Opens on the high scores the filter shows; the record is highlighted when given; the text is
    // the finished game's message, or null. The game's scene is hidden while the dialog is open.
    CStatsDialog(CJWindow* parent, CGameHost* game, HighScoreFilter shown, CGameStats* highlight,
                 const char* resultText);
    ~CStatsDialog() override;

    bool Close() override;
    void Notify(CJWindow* child, WindowNotice code) override;

    CJTabControl* GetTabControl() const { return tabControl; }
    CJButton* GetCloseCommandButton() const { return closeButton; }
    CPlayersPage* GetPlayersPage() const { return playersPage; }
    CHighScoresPage* GetHighScoresPage(HighScoreFilter filter) const;

private:
    CJTabControl* tabControl = nullptr;
    CJButton* closeButton = nullptr;
    CPlayersPage* playersPage = nullptr;
    // Every game first, then one page a difficulty.
    CHighScoresPage* highScoresPages[kDifficultyCount + 1] = {};
    CGameHost* game;
};

// The texts the statistics show for a duration and a number of points. A damaged file can hold
// values no int holds: the seconds go into 0 .. 2^31 - 128, the points up to 2^31 - 1.
CString FormatPlayedTime(float seconds);
CString FormatPoints(uint32_t points);
