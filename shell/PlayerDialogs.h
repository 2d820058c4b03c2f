// Choosing the player who plays next, and creating or editing a player.
#pragma once
#include "engine/ui/JDialog.h"

class CJButton;
class CJEditField;
class CPlayerStats;

class CSelectPlayerDialog : public CJDialog {
public:
    explicit CSelectPlayerDialog(CJWindow* parent);
    ~CSelectPlayerDialog() override;
    void Notify(CJWindow* child, int code) override;
};

// Enters the name of a new player (no record given: the dialog owns a new one until "Save" hands it
// to the statistics) or edits an existing player's.
class CNewPlayerDialog : public CJDialog {
public:
    CNewPlayerDialog(CJWindow* parent, const char* title, CPlayerStats* record);
    ~CNewPlayerDialog() override;
    void Notify(CJWindow* child, int code) override;

    CJEditField* GetNameField() const { return nameField; }
    CJButton* GetSaveButton() const { return saveButton; }
    CJButton* GetCancelButton() const { return cancelButton; }

private:
    CJEditField* nameField = nullptr;
    CJButton* saveButton = nullptr;
    CJButton* cancelButton = nullptr;
    CPlayerStats* record = nullptr;
    bool newRecord = false;
};
