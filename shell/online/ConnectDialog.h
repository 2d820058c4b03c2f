// The dialog that waits for a connection to the Internet before an online step, and its content,
// the watcher, which also follows the client's connection state every frame.
#pragma once
#include <memory>

#include "engine/core/String.h"
#include "engine/ui/JDialog.h"

class CJButton;
class CJCallback;
class CJChoiceButton;
class CJMessageWindow;
class CJStaticText;

class CConnectWatcher : public CJWindow {
public:
    // The completion runs once the connection is taken as made; it may be null. Without the
    // minimise button made, the first update adds one to the parent.
    CConnectWatcher(CJWindow* parent, const char* message, std::unique_ptr<CJCallback> completion,
                    bool minimiseButtonMade);
    ~CConnectWatcher() override;
    void Update(float seconds) override;
    void Notify(CJWindow* child, WindowNotice code) override;

    void SetCompletion(std::unique_ptr<CJCallback> newCompletion);

    CJButton* GetConnectedButton() const { return connectedButton; }
    CJButton* GetHelpButton() const { return helpButton; }
    CJButton* GetBackButton() const { return backButton; }
    CJButton* GetDialButton() const { return dialButton; }
    CJChoiceButton* GetAlwaysConnectedBox() const { return alwaysConnected; }
    CJStaticText* GetMessageText() const { return messageText; }
    bool IsLocked() const { return locked; }

    // The connected state is taken from the settings again by the next watcher (for tests).
    static void ResetForTests();

private:
    bool IsHelpView() const;
    void ShowMainView();
    void TakeAsConnected();
    void MatchConnectedButton();

    std::unique_ptr<CJCallback> completion;
    CString message;
    CJMessageWindow* errorWindow = nullptr;
    CJStaticText* messageText = nullptr;
    CJChoiceButton* alwaysConnected = nullptr;
    CJButton* connectedButton = nullptr;
    CJButton* helpButton = nullptr;
    CJButton* backButton = nullptr;
    CJButton* dialButton = nullptr;
    bool locked = false;
    bool minimiseButtonMade = false;
};

class CConnectDialog : public CJDialog {
public:
    // The completion runs once connected; it may be null.
    CConnectDialog(CJWindow* parent, const char* title, const char* message, std::unique_ptr<CJCallback> completion);
    ~CConnectDialog() override;
    // Replaces the completion (the old one is deleted).
    void SetCompletion(std::unique_ptr<CJCallback> newCompletion);

    CConnectWatcher* GetWatcher() const { return watcher; }

private:
    CConnectWatcher* watcher = nullptr;
};
