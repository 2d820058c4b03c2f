// The version check: which modules are current, which have updates, which can be added.
#pragma once
#include <memory>
#include <vector>

#include "engine/ui/JCallback.h"
#include "engine/ui/JDialog.h"

class CDownloadableModuleList;
class CFileStream;
class CJButton;
class CModuleInfo;

class CVersionCheckDialog : public CJDialog {
public:
    // Online starts the download of the module list; offline lists the installed modules only.
    CVersionCheckDialog(CJWindow* parent, bool online);
    ~CVersionCheckDialog() override;
    void Update(float seconds) override;
    void Notify(CJWindow* child, WindowNotice code) override;
    // Reads the download (online) and builds the list.
    void ShowModuleList();

    // The list's container, the row buttons (null for a row without one) and the row modules.
    CJWindow* GetListWindow() const { return listWindow; }
    const std::vector<CJButton*>& GetRowButtons() const { return rowButtons; }
    const std::vector<CModuleInfo*>& GetRowModules() const { return rowModules; }
    CJButton* GetCloseButtonOfList() const { return closeButton; }

private:
    std::unique_ptr<CFileStream> download;
    std::unique_ptr<CDownloadableModuleList> list;
    CJButton* closeButton = nullptr;
    std::vector<CModuleInfo*> rowModules;
    std::vector<CJButton*> rowButtons;
    CJWindow* listWindow = nullptr;
    CJWindowWatch waitDialog;
    bool online = false;
    bool listShown = false;
};

// The built-in address of the module list, which "Local.txt" can replace.
const char* GetVersionCheckUrl();

// Opens the online version check in place of its host dialog.
class CVersionCheckOpener : public CJCallback {
public:
    explicit CVersionCheckOpener(CJDialog* host) : host(host) {}
    void Invoke() override;

private:
    CJDialog* host;
};
