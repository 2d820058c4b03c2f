// The dialog that waits for a connection to the Internet before an online step.
#pragma once
#include <memory>

#include "engine/ui/JDialog.h"

class CJCallback;

class CConnectDialog : public CJDialog {
public:
    // The completion runs once connected; it may be null.
    CConnectDialog(CJWindow* parent, const char* title, const char* message, std::unique_ptr<CJCallback> completion);
    ~CConnectDialog() override;
    // Replaces the completion (the old one is deleted).
    void SetCompletion(std::unique_ptr<CJCallback> newCompletion);

private:
    std::unique_ptr<CJCallback> completion;
};
