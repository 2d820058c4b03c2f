// Choosing the player who plays next, and creating or editing a player.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/JDialog.h"

class CGameHost;
class CJButton;
class CJEditField;
class CJStaticText;
class CPlayerStats;
class CSprite;
class SpriteWindow;

// Lists the players as buttons; a player leads on to the resume or the new-game dialog, "New Player"
// to the player dialog. The game is handed on to the dialogs that start play.
class CSelectPlayerDialog : public CJDialog {
public:
    // At most this many players, the guest included.
    static constexpr uint32_t kMaxPlayers = 13;

    CSelectPlayerDialog(CJWindow* parent, CGameHost* game);
    ~CSelectPlayerDialog() override;
    void Notify(CJWindow* child, WindowNotice code) override;

    CJButton* GetNewPlayerButton() const { return newPlayerButton; }
    // One per player, in player order.
    const std::vector<CJButton*>& GetPlayerButtons() const { return playerButtons; }

private:
    void ChoosePlayer(uint32_t index);

    CJButton* newPlayerButton = nullptr;
    std::vector<CJButton*> playerButtons;
    CGameHost* game;
};

// The name and ship style of a new player (no record given) or of an existing one. A new player's
// dialog leads back to the select dialog, which it hands the game.
class CNewPlayerDialog : public CJDialog {
public:
    CNewPlayerDialog(CJWindow* parent, CGameHost* game, const char* title, CPlayerStats* record);
    ~CNewPlayerDialog() override;
    void Notify(CJWindow* child, WindowNotice code) override;

    int32_t GetShipStyle() const { return style; }
    CJEditField* GetNameField() const { return nameField; }
    SpriteWindow* GetPreview() const { return preview; }
    CJButton* GetPreviousStyleButton() const { return previousStyleButton; }
    CJButton* GetNextStyleButton() const { return nextStyleButton; }
    CJButton* GetSaveButton() const { return saveButton; }

private:
    // The ship of a style as the preview shows it: banking to and fro without controls.
    static std::unique_ptr<CSprite> MakeShip(int32_t shipStyle);
    void ChangeStyle(int32_t step);
    void Save();
    void Leave();

    SpriteWindow* preview = nullptr;
    CJButton* previousStyleButton = nullptr;
    CJButton* nextStyleButton = nullptr;
    CJStaticText* nameLabel = nullptr;
    CJEditField* nameField = nullptr;
    CJButton* saveButton = nullptr;
    CJButton* cancelButton = nullptr;
    int32_t style = 1;
    // The record shown: the player's own, or the new one below.
    CPlayerStats* record = nullptr;
    // A new player's record, owned here until it is saved (deleted with the dialog otherwise).
    std::unique_ptr<CPlayerStats> newRecord;
    // Done: back to a freshly built select dialog.
    bool returnToSelect = false;
    CGameHost* game;
};
