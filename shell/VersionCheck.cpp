// The version check dialog.
#include "shell/VersionCheck.h"

#include <algorithm>
#include <string>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/Processes.h"
#include "engine/graphics/Sequence.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/SequenceWindow.h"
#include "shell/AffiliateInfo.h"
#include "shell/ModuleInfo.h"
#include "shell/WebWaitDialog.h"
#include "shell/WinInetClient.h"

namespace {

// Address of the server's module list, read through GetVersionCheckUrl.
const CLocalizedString kVersionCheckUrl("https://updates.caromble.example/modules/versions.txt", "Version Check Url");
const CLocalizedString kTitle("Version Check", nullptr);
const CLocalizedString kClose("Close", nullptr);
const CLocalizedString kName("Name", nullptr);
const CLocalizedString kVersion("Version", nullptr);
const CLocalizedString kStatus("Status", nullptr);
const CLocalizedString kAddOnAvailable("Add On Available", nullptr);
const CLocalizedString kUpdateAvailable("Update Available", nullptr);
const CLocalizedString kCurrent("Current", nullptr);
const CLocalizedString kPreInitialRelease("Pre-Initial Release", nullptr);
const CLocalizedString kGettingVersionInfo("Getting Version Info From Server", nullptr);
const CLocalizedString kPleaseWait(
    "Please Wait...\nDownloading Caromble module version information from Quillon's web server.", nullptr);
const CLocalizedString kUnableToObtain(
    "Unable to obtain version information from Quillon's Server.  Please try again later.", nullptr);

// Largest size of the list area; a bigger list scrolls inside these bounds.
constexpr int kMaxListWidth = 500;
constexpr int kMaxListHeight = 300;
// Room added beside or below the list for a scroll bar.
constexpr int kScrollBarSize = 15;

// The row's windows are held here until they are measured and added to the list.
struct Row {
    // Every row has a name and version text. Its last column is either a status text or a button,
    // and only one of them is placed.
    std::unique_ptr<CJStaticText> name;
    std::unique_ptr<CJStaticText> version;
    std::unique_ptr<CJStaticText> status;
    std::unique_ptr<CJButton> button;
    // The description the row shows: the server's one for a row offering a download, the installed
    // one otherwise, and null for the header row.
    CModuleInfo* module = nullptr;
};

// The installed module whose entry's file-name part is the name's own, loaded; null when none is
// installed or its file does not load.
CModuleInfo* FindInstalled(const char* name) {
    CResourceFolderList<CModuleInfo>& installed = GetModuleInfoList();
    // Matching compares only file-name parts and ignores case. A null name becomes the empty
    // string.
    const char* wanted = GetFileNamePart(name != nullptr ? name : "");
    for (int i = 0; i < installed.GetCount(); ++i) {
        if (CompareNoCase(GetFileNamePart(installed.GetName(i)), wanted) == 0) {
            return installed.GetItem(i);
        }
    }
    return nullptr;
}

}  // namespace

const char* GetVersionCheckUrl() { return kVersionCheckUrl.GetText().GetText(); }

CVersionCheckDialog::CVersionCheckDialog(CJWindow* parent, bool online)
    : CJDialog(parent, kTitle.GetText()), download(std::make_unique<CFileStream>()), online(online) {
    // The close button is present from the start, so the dialog can be closed while waiting.
    // ShowModuleList later moves it below the list.
    closeButton = AddChild(std::make_unique<CJButton>(this, kClose.GetText()), ::Place::TopLeft, nullptr, kDefaultGap,
                           kDefaultGap, PlaceFlags::None);
    SetDefaultButton(closeButton);
    SetCancelButton(closeButton);
    // Offline, only the installed modules are listed, at once and without a transfer.
    if (!online) {
        ShowModuleList();
        return;
    }
    (void)download->Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    // The transfer is capped at the same byte limit the module list reader applies.
    GetWinInetClient().GetAsync(GetVersionCheckUrl(), download.get(), false, nullptr, kModuleListReplyLimit);
    // The wait dialog calls ShowModuleList when the transfer ends, or shows the failure text
    // otherwise.
    auto wait = std::make_unique<CWebWaitDialog>(
        kGettingVersionInfo.GetText(), kPleaseWait.GetText(), this,
        std::make_unique<CJMethodCallback<CVersionCheckDialog>>(this, &CVersionCheckDialog::ShowModuleList),
        kUnableToObtain.GetText());
    // With no parent yet, the wait dialog opens inside this dialog; Update moves it once a parent
    // exists.
    CJWindow* host = GetParent() != nullptr ? GetParent() : this;
    waitDialog.Set(host->OpenModal(std::move(wait), ::Place::Centered));
}

// A transfer still writing to the download stream is ended before the stream goes, and a wait
// dialog standing over the parent goes with this dialog, whose list it would show.
CVersionCheckDialog::~CVersionCheckDialog() {
    if (waitDialog) {
        (void)waitDialog.Get()->Close();
    }
    // If Poll reports the transfer unfinished, it is cancelled before the stream it writes into is
    // destroyed.
    if (online && !listShown) {
        CWinInetClient& client = GetWinInetClient();
        if (!client.Poll()) {
            client.Cancel();
        }
    }
    download.reset();
    list.reset();
}

void CVersionCheckDialog::Update(float seconds) {
    // Made before it had a place (as the opener makes it), this dialog opened the wait dialog inside
    // itself, where it is cut to this dialog's small frame: it goes over the parent once there is one.
    if (waitDialog && waitDialog.Get()->GetParent() == this && GetParent() != nullptr) {
        // The wait dialog is taken out of this dialog's children and reopened modally. Its parent
        // then differs from this dialog, so the move happens only once.
        OpenModal(RemoveChild(waitDialog.Get()), ::Place::Centered);
    }
    // The wait dialog has gone, and so has its failure box, which stands in front until closed.
    if (online && !listShown && !waitDialog && GetWinInetClient().Poll() && GetParent() != nullptr &&
        GetParent()->GetFrontChild() == this) {
        (void)Close();
        return;
    }
    CJDialog::Update(seconds);
}

void CVersionCheckDialog::Notify(CJWindow* child, int code) {
    // Code 0 is taken as a button press.
    if (code == 0 && child != nullptr) {
        if (child == closeButton) {
            (void)Close();
            return;
        }
        // rowButtons holds one entry per module row, null where the row has no button. Server rows
        // come first and in list order, so entry i belongs to list module i. With two server
        // modules and one installed-only module there are three entries, and pressing entry 1
        // opens module 1's download address.
        const auto found = std::find(rowButtons.begin(), rowButtons.end(), child);
        if (found != rowButtons.end() && list != nullptr) {
            const auto index = static_cast<uint32_t>(found - rowButtons.begin());
            if (index < list->GetCount()) {
                const char* url = list->GetModule(index).downloadUrl;
                (void)OpenWithShell(GetWinInetClient().MakeRedirectUrl(url != nullptr ? url : "").GetText());
            }
            return;
        }
    }
    CJFrameWindow::Notify(child, code);
}

void CVersionCheckDialog::ShowModuleList() {
    // Set first, so the destructor and Update treat the transfer as over.
    listShown = true;
    if (online) {
        list = std::make_unique<CDownloadableModuleList>();
        // A negative stream size counts as 0. An empty or rejected reply leaves the list reset and
        // empty, and a partly read list is still shown.
        std::string bytes(static_cast<size_t>(std::max(0, download->GetSize())), '\0');
        (void)download->Seek(0);
        if (!bytes.empty()) {
            (void)download->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        (void)ReadDownloadableModuleList(bytes.data(), bytes.size(), list.get());
        // The reply's stream is no longer needed once the list is read.
        download.reset();
    }
    // The close button is held here and added back under the list, the credit text and the logo.
    std::unique_ptr<CJWindow> keptCloseButton = RemoveChild(closeButton);

    // Holds the table of rows and gets scroll bars when the table is too large.
    auto ownedContainer = std::make_unique<CJWindow>(this, "");
    CJWindow* container = ownedContainer.get();
    const auto text = [container](const CString& shown) { return std::make_unique<CJStaticText>(container, shown); };
    std::vector<Row> rows;
    Row header;
    header.name = text(kName.GetText());
    header.version = text(kVersion.GetText());
    // Offline there is no status, so the header's status column is blank.
    header.status = text(online ? kStatus.GetText().GetText() : "");
    rows.push_back(std::move(header));

    if (online) {
        for (uint32_t i = 0; i < list->GetCount(); ++i) {
            CModuleVersionInfo& server = list->GetModule(i);
            CModuleInfo* installed = FindInstalled(server.moduleName);
            Row row;
            // A download is offered when the module is not installed, or when the installed build
            // is lower than the server's. Installed build 3 against server build 5 gives "Update
            // Available"; an equal or higher build gives "Current". An add-on not yet installed
            // shows an empty version.
            if (installed == nullptr || installed->buildNumber < server.moduleInfo.buildNumber) {
                row.module = &server.moduleInfo;
                row.name = text(server.moduleInfo.displayName);
                row.version = text(installed != nullptr ? installed->displayVersion : CString());
                row.button = std::make_unique<CJButton>(
                    container, installed != nullptr ? kUpdateAvailable.GetText() : kAddOnAvailable.GetText());
            } else {
                row.module = installed;
                row.name = text(installed->displayName);
                row.version = text(installed->displayVersion);
                row.status = text(kCurrent.GetText());
            }
            rows.push_back(std::move(row));
        }
    }
    // Installed modules the server does not name are added after the server's rows. Offline, every
    // loadable installed module is listed.
    CResourceFolderList<CModuleInfo>& installedList = GetModuleInfoList();
    for (int i = 0; i < installedList.GetCount(); ++i) {
        const char* name = GetFileNamePart(installedList.GetName(i));
        bool listed = false;
        // The inner loop runs only online, where the list exists.
        for (uint32_t j = 0; online && j < list->GetCount() && !listed; ++j) {
            const char* serverName = list->GetModule(j).moduleName;
            listed = CompareNoCase(GetFileNamePart(serverName != nullptr ? serverName : ""), name) == 0;
        }
        CModuleInfo* module = listed ? nullptr : installedList.GetItem(i);
        if (module == nullptr) {
            continue;  // listed already, or its file does not load
        }
        Row row;
        row.module = module;
        row.name = text(module->displayName);
        row.version = text(module->displayVersion);
        row.status = text(online ? kPreInitialRelease.GetText().GetText() : "");
        rows.push_back(std::move(row));
    }

    // Each column takes the widest entry over all rows, header included, so the columns line up.
    int nameWidth = 0;
    int versionWidth = 0;
    int statusWidth = 0;
    for (const Row& row : rows) {
        nameWidth = std::max(nameWidth, row.name->GetWidth());
        versionWidth = std::max(versionWidth, row.version->GetWidth());
        CJWindow* last = row.button != nullptr ? static_cast<CJWindow*>(row.button.get()) : row.status.get();
        statusWidth = std::max(statusWidth, last != nullptr ? last->GetWidth() : 0);
    }
    CJButton* firstButton = nullptr;
    CJWindow* previousName = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        row.name->SetWidth(nameWidth);
        row.version->SetWidth(versionWidth);
        CJButton* button = row.button.get();
        std::unique_ptr<CJWindow> last;
        if (row.button != nullptr) {
            last = std::move(row.button);
        } else {
            last = std::move(row.status);
        }
        if (last != nullptr && last->GetWidth() < statusWidth) {
            last->SetWidth(statusWidth);
        }
        // The first name goes top left and each later name below the previous one. Version and
        // last column follow to the right, forming rows.
        if (i == 0) {
            previousName = container->AddChild(std::move(row.name), ::Place::TopLeft, nullptr, kDefaultGap, kDefaultGap,
                                               PlaceFlags::None);
        } else {
            previousName = container->AddChild(std::move(row.name), ::Place::Below, previousName, kDefaultGap,
                                               kDefaultGap, PlaceFlags::None);
        }
        container->AddChild(std::move(row.version), ::Place::RightOfPrevious, nullptr, kDefaultGap, kDefaultGap,
                            PlaceFlags::None);
        if (last != nullptr) {
            container->AddChild(std::move(last), ::Place::RightOfPrevious, nullptr, kDefaultGap, kDefaultGap,
                                PlaceFlags::None);
        }
        // The header is skipped, so entry 0 belongs to the first module row. Null buttons are kept
        // to hold the index alignment Notify relies on.
        if (i > 0) {
            rowModules.push_back(row.module);
            rowButtons.push_back(button);
            if (firstButton == nullptr) {
                firstButton = button;
            }
        }
    }

    container->EnableScrollBars(true);
    int width = container->GetWidth();
    int height = container->GetHeight();
    // A 600 by 250 table becomes 500 by 265. A 400 by 350 table becomes 415 by 300. A 600 by 400
    // table becomes 500 by 300. The scroll extent keeps the full size.
    if (width > kMaxListWidth || height > kMaxListHeight) {
        container->SetScrollExtent(width, height);
        if (width > kMaxListWidth) {
            height += kScrollBarSize;
        }
        if (height > kMaxListHeight) {
            width += kScrollBarSize;
            height = kMaxListHeight;
        }
        if (width > kMaxListWidth) {
            width = kMaxListWidth;
        }
        container->SetSize(width, height);
    }
    listWindow = container;
    AddChild(std::move(ownedContainer), ::Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);

    auto* distributedBy = AddChild(std::make_unique<CJStaticText>(this, GetDistributedByText()),
                                   ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    // Centering under a wide list can put the credit text left of the margin, so it is moved right
    // to the margin.
    if (distributedBy->GetRect().left < GetMargin()) {
        distributedBy->MoveTo(GetMargin(), distributedBy->GetRect().top);
    }
    CSequenceResourceList& sequences = GetSequenceList();
    // The logo is shown only when an "Affiliate Logo" sequence exists.
    const int logo = sequences.Find("Affiliate Logo", -1);
    if (logo >= 0) {
        AddChild(std::make_unique<CSequenceWindow>(this, sequences.GetSequence(logo), ""),
                 ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    }
    AddChild(std::move(keptCloseButton), ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap,
             PlaceFlags::None);

    // The first download button gets focus and becomes the default button; with none, the close
    // button does.
    CJWindow* active = firstButton != nullptr ? static_cast<CJWindow*>(firstButton) : closeButton;
    active->GetParent()->ActivateChild(active);
    SetDefaultButton(active);
    // The dialog is centred only after all its children set its final size.
    CentreInFrontOfParent(this);
}

// The host is replaced by an online check.
void CVersionCheckOpener::Invoke() { host->ReplaceWith(std::make_unique<CVersionCheckDialog>(host, true), true); }
