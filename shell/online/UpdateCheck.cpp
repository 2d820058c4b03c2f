// Starting the update check.
#include "shell/online/UpdateCheck.h"

#include <memory>

#include "engine/core/LocalizedString.h"
#include "game/Stats.h"
#include "shell/online/ConnectDialog.h"
#include "shell/online/VersionCheck.h"

namespace {

const CLocalizedString kConnectTitle("Connect to the Internet", "update check");
const CLocalizedString kConnectText("You need to be connected to the Internet to check for Caromble updates.",
                                    "update check");

}  // namespace

void OpenUpdateCheck(CJDialog* inPlaceOf) {
    if (CStats* stats = GetStats()) {
        // This runs before any dialog opens, so the counter is set even if the connection is never
        // made.
        stats->programLaunchesSinceVersionCheck = kLaunchesBetweenUpdateReminders;
    }
    auto ownedConnect = std::make_unique<CConnectDialog>(nullptr, kConnectTitle, kConnectText, nullptr);
    auto* connect = ownedConnect.get();
    // The opener holds the raw pointer while the unique_ptr still owns the dialog. Ownership
    // passes to inPlaceOf on the next line, and connect stays valid for as long as that sub-dialog
    // lives.
    connect->SetCompletion(std::make_unique<CVersionCheckOpener>(connect));
    inPlaceOf->OpenSubDialog(std::move(ownedConnect), Place::Centered);
}
