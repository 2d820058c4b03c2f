// The version check dialog.
#include "shell/online/VersionCheck.h"

#include <algorithm>
#include <string>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/Processes.h"
#include "engine/graphics/Sequence.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/SequenceWindow.h"
#include "shell/online/AffiliateInfo.h"
#include "shell/online/ModuleInfo.h"
#include "shell/online/ModuleRows.h"
#include "shell/online/WebWaitDialog.h"
#include "shell/online/WinInetClient.h"

namespace {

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

// These are the list's bounds in the container's own units; FitScrollArea makes the list scroll
// beyond them. The last value is the room that one scroll bar takes.
constexpr int kMaxListWidth = 500;
constexpr int kMaxListHeight = 300;
constexpr int kScrollBarSize = 15;

// The row's windows are held here until they are measured and added to the list.
struct Row {
    std::unique_ptr<CJStaticText> name;
    std::unique_ptr<CJStaticText> version;
    std::unique_ptr<CJWindow> last;  // the state's text or button
    // This aliases last when the state is a button. It stays valid after last is moved into the
    // container, because moving the unique_ptr does not move the window.
    CJButton* button = nullptr;
    // Null for the header row; otherwise it points into the downloaded list or the installed list.
    CModuleInfo* module = nullptr;
};

const CString& StateText(ModuleState state) {
    // A function-local static, so the reference returned for None stays valid after the call.
    static const CString none;
    switch (state) {
        case ModuleState::Current: return kCurrent.GetText();
        case ModuleState::UpdateAvailable: return kUpdateAvailable.GetText();
        case ModuleState::AddOnAvailable: return kAddOnAvailable.GetText();
        case ModuleState::PreInitialRelease: return kPreInitialRelease.GetText();
        case ModuleState::None: break;
    }
    return none;
}

// The header and a row of windows per module row, in the container.
std::vector<Row> MakeRows(CJWindow* container, const std::vector<ModuleRow>& modules, bool online) {
    // Each text is made with the container as its parent, but it stays owned by its Row until
    // PlaceRows adds it.
    const auto text = [container](const CString& shown) { return std::make_unique<CJStaticText>(container, shown); };
    std::vector<Row> rows;
    // Offline the status heading is empty text, which matches the empty state text that
    // ModuleState::None gives every offline row.
    rows.push_back({text(kName.GetText()), text(kVersion.GetText()), text(online ? kStatus.GetText() : CString()),
                    nullptr, nullptr});
    for (const ModuleRow& module : modules) {
        // An add-on row has no installed module, so its version cell is empty text.
        Row row{text(module.module->displayName),
                text(module.installed != nullptr ? module.installed->displayVersion : CString()), nullptr, nullptr,
                module.module};
        // Only the two fetchable states get a button. Notify later maps the button's position
        // among the rows to the module of the same index in the downloaded list.
        if (module.state == ModuleState::UpdateAvailable || module.state == ModuleState::AddOnAvailable) {
            auto button = std::make_unique<CJButton>(container, StateText(module.state));
            row.button = button.get();
            row.last = std::move(button);
        } else {
            row.last = text(StateText(module.state));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Every name and version cell takes its column's width; a state narrower than its column widens.
void SizeColumns(std::vector<Row>& rows) {
    int nameWidth = 0;
    int versionWidth = 0;
    int stateWidth = 0;
    for (const Row& row : rows) {
        nameWidth = std::max(nameWidth, row.name->GetWidth());
        versionWidth = std::max(versionWidth, row.version->GetWidth());
        // row.last is never null, because MakeRows gives every row, the header included, either a
        // text or a button.
        stateWidth = std::max(stateWidth, row.last->GetWidth());
    }
    for (Row& row : rows) {
        row.name->SetWidth(nameWidth);
        row.version->SetWidth(versionWidth);
        if (row.last->GetWidth() < stateWidth) {
            row.last->SetWidth(stateWidth);
        }
    }
}

// A list wider or taller than its bounds scrolls, its bars taking room beside the content.
void FitScrollArea(CJWindow* container) {
    // The bars are enabled even for a list that fits; the early return only skips the resizing.
    container->EnableScrollBars(true);
    int width = container->GetWidth();
    int height = container->GetHeight();
    if (width <= kMaxListWidth && height <= kMaxListHeight) {
        return;
    }
    // The extent is set to the full content size before the container is cut to its bounds. For
    // 600 by 200 the height becomes 215 for the horizontal bar and the size 500 by 215. For 400 by
    // 350 the width becomes 415 and the size 415 by 300. For 600 by 290 the height grows to 305,
    // so a vertical bar is also added and the size becomes 500 by 300.
    container->SetScrollExtent(width, height);
    if (width > kMaxListWidth) {
        height += kScrollBarSize;
    }
    if (height > kMaxListHeight) {
        width += kScrollBarSize;
        height = kMaxListHeight;
    }
    container->SetSize(std::min(width, kMaxListWidth), height);
}

// The downloaded list, read from the whole download.
std::unique_ptr<CDownloadableModuleList> ReadDownload(CFileStream& download) {
    auto list = std::make_unique<CDownloadableModuleList>();
    // A negative size is taken as 0, so a stream that reports no size gives an empty buffer.
    std::string bytes(static_cast<size_t>(std::max(0, download.GetSize())), '\0');
    (void)download.Seek(0);
    // The bytes are read from the start, whatever position the transfer's writes left behind. An
    // empty stream skips the read and hands the reader a size of 0.
    if (!bytes.empty()) {
        (void)download.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    (void)ReadDownloadableModuleList(bytes.data(), bytes.size(), list.get());
    return list;
}

// The rows of the downloaded list (null offline) and the installed modules.
std::vector<ModuleRow> ClassifyInstalledModules(CDownloadableModuleList* downloaded) {
    CResourceFolderList<CModuleInfo>& installed = GetModuleInfoList();
    std::vector<const char*> names;
    for (int i = 0; i < installed.GetCount(); ++i) {
        names.push_back(installed.GetName(i));
    }
    // The lambda captures the installed list by reference. ClassifyModules calls it only during
    // this call, and the name pointers point into that same list.
    return ClassifyModules(downloaded, names, [&installed](int i) { return installed.GetItem(i); });
}

// Places the rows in the container, each below the one before, and hands over the module and the
// button (if any) of every row below the header; the first such button, if any.
CJButton* PlaceRows(CJWindow* container, std::vector<Row>& rows, std::vector<CModuleInfo*>& rowModules,
                    std::vector<CJButton*>& rowButtons) {
    CJButton* firstButton = nullptr;
    CJWindow* previousName = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        // The name cell of each row anchors the next row: row 0 goes at the top left, and every
        // later row goes below the previous row's name.
        previousName = container->AddChild(std::move(row.name), i == 0 ? ::Place::TopLeft : ::Place::Below,
                                           previousName, kDefaultGap, kDefaultGap, PlaceFlags::None);
        // The version and the state are each placed to the right of the child added just before
        // them.
        container->AddChild(std::move(row.version), ::Place::RightOfPrevious, nullptr, kDefaultGap, kDefaultGap,
                            PlaceFlags::None);
        container->AddChild(std::move(row.last), ::Place::RightOfPrevious, nullptr, kDefaultGap, kDefaultGap,
                            PlaceFlags::None);
        // The header is skipped, so rowModules[k] and rowButtons[k] belong to the k-th ModuleRow.
        // Online, that is the k-th module of the downloaded list for each k below its count, and
        // Notify relies on this order.
        if (i > 0) {
            rowModules.push_back(row.module);
            rowButtons.push_back(row.button);
            // This keeps the first non-null button, because rows without a button push null.
            firstButton = firstButton != nullptr ? firstButton : row.button;
        }
    }
    return firstButton;
}

}  // namespace

const char* GetVersionCheckUrl() { return kVersionCheckUrl.GetText().GetText(); }

CVersionCheckDialog::CVersionCheckDialog(CJWindow* parent, bool online)
    : CJDialog(parent, kTitle.GetText()), download(std::make_unique<CFileStream>()), online(online) {
    // The close button is added before any list exists; ShowModuleList takes it out and adds it
    // again below the list.
    closeButton = AddChild(std::make_unique<CJButton>(this, kClose.GetText()), ::Place::TopLeft, nullptr, kDefaultGap,
                           kDefaultGap, PlaceFlags::None);
    SetDefaultButton(closeButton);
    SetCancelButton(closeButton);
    // Offline, the list is built at once and no transfer or wait dialog is made.
    if (!online) {
        ShowModuleList();
        return;
    }
    (void)download->Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    // Passing false sends the request through MakeRedirectUrl. The reply is capped at the module
    // list's limit, and while another transfer is running GetAsync starts nothing.
    GetWinInetClient().GetAsync(GetVersionCheckUrl(), download.get(), false, nullptr, kModuleListReplyLimit);
    // The wait dialog calls ShowModuleList only for a transfer that succeeded; on failure it shows
    // the unable-to-obtain text instead.
    auto wait = std::make_unique<CWebWaitDialog>(
        kGettingVersionInfo.GetText(), kPleaseWait.GetText(), this,
        std::make_unique<CJMethodCallback<CVersionCheckDialog>>(this, &CVersionCheckDialog::ShowModuleList),
        kUnableToObtain.GetText());
    // Without a parent yet, the wait dialog opens inside this dialog, and Update moves it out once
    // a parent exists.
    CJWindow* host = GetParent() != nullptr ? GetParent() : this;
    // The watch lets Update and the destructor tell whether the wait dialog still exists.
    waitDialog.Set(host->OpenModal(std::move(wait), ::Place::Centered));
}

// A transfer still writing to the download stream is ended before the stream goes, and a wait
// dialog standing over the parent goes with this dialog, whose list it would show.
CVersionCheckDialog::~CVersionCheckDialog() {
    if (waitDialog) {
        (void)waitDialog.Get()->Close();
    }
    // The transfer is cancelled only while it still runs and its reply was never read; once
    // ShowModuleList has run, the download has been consumed.
    if (online && !listShown) {
        CWinInetClient& client = GetWinInetClient();
        if (!client.Poll()) {
            client.Cancel();
        }
    }
    // The stream goes only after the cancel, so the client writes nothing more into it.
    download.reset();
    list.reset();
}

void CVersionCheckDialog::Update(float seconds) {
    // Made before it had a place (as the opener makes it), this dialog opened the wait dialog inside
    // itself, where it is cut to this dialog's small frame: it goes over the parent once there is one.
    if (waitDialog && waitDialog.Get()->GetParent() == this && GetParent() != nullptr) {
        // RemoveChild hands the wait dialog's ownership back, and OpenModal takes it again.
        OpenModal(RemoveChild(waitDialog.Get()), ::Place::Centered);
    }
    // The wait dialog has gone, and so has its failure box, which stands in front until closed.
    if (online && !listShown && !waitDialog && GetWinInetClient().Poll() && GetParent() != nullptr &&
        GetParent()->GetFrontChild() == this) {
        (void)Close();
        // A failed or cancelled transfer never calls ShowModuleList, so without this step the
        // dialog would stay with only its Close button once the failure box is dismissed.
        return;
    }
    CJDialog::Update(seconds);
}

void CVersionCheckDialog::Notify(CJWindow* child, WindowNotice code) {
    if (code == WindowNotice::Invoked && child != nullptr) {
        if (child == closeButton) {
            (void)Close();
            return;
        }
        // A row button's position in rowButtons is its module's index in the downloaded list, as
        // PlaceRows ordered them.
        const auto found = std::find(rowButtons.begin(), rowButtons.end(), child);
        if (found != rowButtons.end() && list != nullptr) {
            const auto index = static_cast<uint32_t>(found - rowButtons.begin());
            // Only rows from the first loop of ClassifyModules can hold a button, so a found index
            // lies within the list's count.
            if (index < list->GetCount()) {
                // A null address is passed on as empty text. The shell opens the redirect address
                // with the archive's address encoded into it.
                const char* url = list->GetModule(index).downloadUrl;
                (void)OpenWithShell(GetWinInetClient().MakeRedirectUrl(url != nullptr ? url : "").GetText());
            }
            // The function returns even when the index check fails, so a row button's notice never
            // reaches the base class.
            return;
        }
    }
    CJFrameWindow::Notify(child, code);
}

void CVersionCheckDialog::ShowModuleList() {
    // This is set first, so that the destructor no longer cancels the transfer.
    listShown = true;
    if (online) {
        // The download is read once and freed. Offline the list stays null, and the rows show the
        // installed modules only.
        list = ReadDownload(*download);
        download.reset();
    }
    // The close button is taken out so that it can be added again last, below the list and the
    // logo. The pointer stays valid because the window itself is kept.
    std::unique_ptr<CJWindow> keptCloseButton = RemoveChild(closeButton);

    auto ownedContainer = std::make_unique<CJWindow>(this, "");
    CJWindow* container = ownedContainer.get();
    // The row modules point into list or into the installed list, so list is kept as a member for
    // as long as rowModules may be read.
    std::vector<Row> rows = MakeRows(container, ClassifyInstalledModules(list.get()), online);
    SizeColumns(rows);
    CJButton* firstButton = PlaceRows(container, rows, rowModules, rowButtons);
    // This runs after all the rows are placed, so it measures the whole content.
    FitScrollArea(container);
    listWindow = container;
    AddChild(std::move(ownedContainer), ::Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);

    auto* distributedBy = AddChild(std::make_unique<CJStaticText>(this, GetDistributedByText()),
                                   ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    // A centred text wider than the dialog would start left of the margin, so its left edge is
    // moved to the margin.
    if (distributedBy->GetRect().left < GetMargin()) {
        distributedBy->MoveTo(GetMargin(), distributedBy->GetRect().top);
    }
    CSequenceResourceList& sequences = GetSequenceList();
    const int logo = sequences.Find("Affiliate Logo", -1);
    // A negative index means there is no logo sequence, and the logo is then left out.
    if (logo >= 0) {
        AddChild(std::make_unique<CSequenceWindow>(this, sequences.GetSequence(logo), ""),
                 ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    }
    AddChild(std::move(keptCloseButton), ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap,
             PlaceFlags::None);

    // Focus goes to the first update or add-on button, or to Close when there is none.
    CJWindow* active = firstButton != nullptr ? static_cast<CJWindow*>(firstButton) : closeButton;
    // The button is activated through its own parent: the container for a row button, this dialog
    // for Close.
    active->GetParent()->ActivateChild(active);
    SetDefaultButton(active);
    // The dialog's size changed with the list, so it is centred again in front of its parent.
    CentreInFrontOfParent(this);
}

void CVersionCheckOpener::Invoke() {
    // The version check is built, and starts its download, before ReplaceWith puts it in the place
    // of host, the dialog the opener was made for.
    host->ReplaceWith(std::make_unique<CVersionCheckDialog>(host, true), Place::Centered);
}
