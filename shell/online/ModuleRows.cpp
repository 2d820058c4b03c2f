// The version check's rows as data.
#include "shell/online/ModuleRows.h"

#include <algorithm>

#include "engine/core/FileUtilities.h"
#include "engine/core/TextHelpers.h"
#include "shell/online/ModuleInfo.h"

namespace {

// Only the file-name parts are compared, ignoring case, so a name stored with a folder path
// matches the same bare name from the server. A null name is compared as empty text.
bool IsSameModule(const char* a, const char* b) {
    return CompareNoCase(GetFileNamePart(a != nullptr ? a : ""), GetFileNamePart(b != nullptr ? b : "")) == 0;
}

}  // namespace

std::vector<ModuleRow> ClassifyModules(CDownloadableModuleList* downloaded, std::span<const char* const> installedNames,
                                       const InstalledModuleLoader& loadInstalled) {
    std::vector<ModuleRow> rows;
    // Offline the list is null, so this loop runs zero times and every installed module is handled
    // by the second loop.
    const uint32_t offered = downloaded != nullptr ? downloaded->GetCount() : 0;
    for (uint32_t i = 0; i < offered; ++i) {
        CModuleVersionInfo& server = downloaded->GetModule(i);
        const auto found = std::ranges::find_if(
            installedNames, [&server](const char* name) { return IsSameModule(name, server.moduleName); });
        // A name that matches but whose file fails to load gives null here, so that module is
        // offered as an add-on just like one that is not installed.
        CModuleInfo* installed =
            found != installedNames.end() ? loadInstalled(static_cast<int>(found - installedNames.begin())) : nullptr;
        if (installed == nullptr) {
            rows.push_back({&server.moduleInfo, nullptr, ModuleState::AddOnAvailable});
        } else if (installed->buildNumber < server.moduleInfo.buildNumber) {
            // Only a strictly larger server build offers an update. For example, installed build 3
            // against server build 4 gives UpdateAvailable, while 4 against 4, or 4 against 3,
            // falls to Current and shows the installed description.
            rows.push_back({&server.moduleInfo, installed, ModuleState::UpdateAvailable});
        } else {
            rows.push_back({installed, installed, ModuleState::Current});
        }
    }
    for (size_t i = 0; i < installedNames.size(); ++i) {
        bool listed = false;
        // Each installed name is checked against every server name, so the work grows with
        // installed times offered.
        for (uint32_t j = 0; j < offered && !listed; ++j) {
            listed = IsSameModule(downloaded->GetModule(j).moduleName, installedNames[i]);
        }
        CModuleInfo* module = listed ? nullptr : loadInstalled(static_cast<int>(i));
        if (module != nullptr) {  // listed already, or its file does not load
            rows.push_back(
                {module, module, downloaded != nullptr ? ModuleState::PreInitialRelease : ModuleState::None});
        }
    }
    return rows;
}
