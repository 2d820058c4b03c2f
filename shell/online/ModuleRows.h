// The version check's decision, without windows: which module each row of the list shows, whose
// version it shows and the state it shows, from the downloaded list and the installed modules.
#pragma once

#include <functional>
#include <span>
#include <vector>

class CDownloadableModuleList;
class CModuleInfo;

// What a row says about its module: the two that can be fetched show a button, the others a text
// (none offline).
enum class ModuleState { Current, UpdateAvailable, AddOnAvailable, PreInitialRelease, None };

// One row: the module whose display name it shows, the installed module whose version it shows
// (none for an add-on) and its state.
struct ModuleRow {
    CModuleInfo* module = nullptr;
    const CModuleInfo* installed = nullptr;
    ModuleState state = ModuleState::None;

    bool operator==(const ModuleRow&) const = default;
};

// Loads the i-th installed module on first use; null when its file does not load.
using InstalledModuleLoader = std::function<CModuleInfo*(int)>;

// The rows under the header. Online (with a downloaded list) the i-th row belongs to the list's
// i-th module, then come the installed modules the list does not hold; offline the installed
// modules alone. Modules are the same when the file-name parts of their names match, ignoring
// case; an installed module is loaded only when its row needs it.
std::vector<ModuleRow> ClassifyModules(CDownloadableModuleList* downloaded, std::span<const char* const> installedNames,
                                       const InstalledModuleLoader& loadInstalled);
