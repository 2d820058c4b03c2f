// Starting play once a player is chosen: the new-game dialog (difficulty and the checkpoint to start
// from, one picture button per checkpoint of every round set) and the resume dialog for a player
// with a suspended game.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/String.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JDialog.h"
#include "game/Difficulty.h"

class CGameHost;
class CJCheckButton;
class CJStaticText;

// One starting point: the checkpoint's picture with its label in the bottom right corner, on a plate
// that keeps it readable over any picture. A locked one looks dimmed and still takes clicks.
class CStartRoundButton : public CJButton {
public:
    CStartRoundButton(CJWindow* parent, const char* label);
    ~CStartRoundButton() override;

    void Draw(CFrameInterface* surface) override;

    const CString& GetLabel() const { return label; }
    // Where the label's plate lies in the button: around the label in the bottom right corner.
    CRect GetLabelPlate() const;

private:
    CString label;
};

class CNewGameDialog : public CJDialog {
public:
    // The game's scene is hidden while the dialog is open; a start button starts play in it.
    CNewGameDialog(CJWindow* parent, CGameHost* game);
    ~CNewGameDialog() override;
    void Notify(CJWindow* child, WindowNotice code) override;

    CJCheckButton* GetDifficultyButton(Difficulty difficulty) const {
        return difficultyButtons[StoredDifficulty(difficulty)];
    }
    // Round set by round set, checkpoint by checkpoint.
    const std::vector<CStartRoundButton*>& GetStartButtons() const { return startButtons; }
    CJWindow* GetButtonHolder() const { return holder; }
    uint32_t GetChosenRoundSet() const { return chosenRoundSet; }
    uint32_t GetChosenCheckPoint() const { return chosenCheckPoint; }

private:
    // Fills the holder; answers the player's remembered start button, or null.
    CStartRoundButton* AddStartButtons(CJWindow* buttonHolder);
    // The round set and checkpoint of a start button; false for any other window.
    bool FindStartButton(const CJWindow* button, uint32_t* roundSet, uint32_t* checkPoint) const;
    // Normal when no button is checked.
    Difficulty GetCheckedDifficulty() const;
    // Closes this dialog and what it replaced, then starts play.
    void StartGame(uint32_t roundSet, uint32_t checkPoint);

    CJStaticText* difficultyLabel = nullptr;
    CJCheckButton* difficultyButtons[kDifficultyCount] = {};
    std::vector<CStartRoundButton*> startButtons;
    // The number of start buttons of each round set, in set order.
    std::vector<uint32_t> checkPointCounts;
    CJStaticText* instruction = nullptr;
    CJWindow* holder = nullptr;
    uint32_t chosenRoundSet = 0;
    uint32_t chosenCheckPoint = 0;
    CGameHost* game;
};

class CResumeGameDialog : public CJDialog {
public:
    CResumeGameDialog(CJWindow* parent, CGameHost* game);
    ~CResumeGameDialog() override;
    void Notify(CJWindow* child, WindowNotice code) override;

    CJButton* GetResumeButton() const { return resumeButton; }

private:
    CJButton* cancelButton = nullptr;
    CJButton* resumeButton = nullptr;
    CGameHost* game;
};
