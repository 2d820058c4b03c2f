// The version check: which modules are current, which have updates, which can be added.
#pragma once
#include "engine/ui/JCallback.h"
#include "engine/ui/JDialog.h"

class CVersionCheckDialog : public CJDialog {
public:
    // Online starts the download of the module list; offline lists the installed modules only.
    CVersionCheckDialog(CJWindow* parent, bool online);
    ~CVersionCheckDialog() override;
    void Notify(CJWindow* child, int code) override;
    // Reads the download (online) and builds the list.
    void ShowModuleList();
};

// Opens the online version check in place of its host dialog.
class CVersionCheckOpener : public CJCallback {
public:
    explicit CVersionCheckOpener(CJDialog* host) : host(host) {}
    void Invoke() override;

private:
    CJDialog* host;
};
